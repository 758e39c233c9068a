#ifndef QVEXOALGORITHMBROWSERVIEW_H
#define QVEXOALGORITHMBROWSERVIEW_H

#include <vector>

#include "orvdeployment.h"
#include "qvexoabstractview.h"

class QTreeWidget;
class QLabel;
class QvexoAlgorithmProfileViewer;

/** The algorithm browser ("org.vexo.views.orvane.algorithm.browser"): the deployed registration
 *  algorithms found in vexo::GetAlgorithmFolders() when the view is opened, one row each (the
 *  tree "m_AlgorithmList": name, library file), and the profile of the picked one. Picking a row
 *  publishes a vexo::ORVAlgorithmInfoSelection of it; clearing the pick publishes an empty one. */
class QvexoAlgorithmBrowserView : public QvexoAbstractView
{
  Q_OBJECT

public:
  QvexoAlgorithmBrowserView();
  ~QvexoAlgorithmBrowserView() override;

  void SetFocus() override;

protected:
  void CreateQtPartControl(QWidget *parent) override;

private:
  void OnPickChanged();

  QTreeWidget *m_AlgorithmList = nullptr;
  QLabel *m_Folders = nullptr;
  QvexoAlgorithmProfileViewer *m_Profile = nullptr;
  std::vector<orv::deployment::DLLInfo::ConstPointer> m_Infos;
};

#endif
