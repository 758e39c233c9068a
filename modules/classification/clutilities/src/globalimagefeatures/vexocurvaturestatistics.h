#ifndef VEXOCURVATURESTATISTICS_H
#define VEXOCURVATURESTATISTICS_H

// The statistics of one kind of surface curvature. Internal to the feature library.

#include <string>

#include "vexofeaturevaluelist.h"

class vtkDataArray;

namespace vexo
{
  /**
   * Appends the 11 statistics of component 0 of `values` (one tuple per mesh point; null counts as
   * no tuple) to `featureList`, each named `prefix` + statistic + `kind` + " Curvature": minimum and
   * maximum (1.7976931348623157e308 and its negative without values; NaN values never replace
   * them), then mean, standard deviation and skewness of all values, of the values above 0 and of the
   * values below 0 (population moments; a group without values gives NaN, one without spread NaN
   * skewness). A variance that rounds below 0 counts as 0.
   */
  void ComputeCurvatureStatistics(vtkDataArray *values,
                                  const std::string &kind,
                                  const std::string &prefix,
                                  FeatureValueList &featureList);
} // namespace vexo

#endif
