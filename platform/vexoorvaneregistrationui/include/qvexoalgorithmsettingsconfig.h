#ifndef QVEXOALGORITHMSETTINGSCONFIG_H
#define QVEXOALGORITHMSETTINGSCONFIG_H

#include <QWidget>

#include "orvregistrationalgorithmbase.h"

class QTableWidget;

/** The settings of a loaded algorithm, read-only: one row per setting (name, value) in the table
 *  "m_Settings": the algorithm, the image dimension it registers, and what its facets report
 *  (iterations, resolution levels, whether it can be stopped). It keeps no reference to the
 *  algorithm: the texts are read when the algorithm is set. */
class QvexoAlgorithmSettingsConfig : public QWidget
{
  Q_OBJECT

public:
  explicit QvexoAlgorithmSettingsConfig(QWidget *parent = nullptr);

  /** Shows the settings of `algorithm`; null empties the table. */
  void setAlgorithm(orv::algorithm::RegistrationAlgorithmBase *algorithm);

private:
  QTableWidget *m_Settings;
};

#endif
