#ifndef QVEXOALGORITHMPROFILEVIEWER_H
#define QVEXOALGORITHMPROFILEVIEWER_H

#include <QTextBrowser>

#include "orvdeployment.h"

/** Read-only text about a deployed algorithm: its name and the library it comes from. */
class QvexoAlgorithmProfileViewer : public QTextBrowser
{
  Q_OBJECT

public:
  explicit QvexoAlgorithmProfileViewer(QWidget *parent = nullptr);

  /** Shows `info`; null shows that no algorithm is picked. */
  void updateInfo(const orv::deployment::DLLInfo *info);
};

#endif
