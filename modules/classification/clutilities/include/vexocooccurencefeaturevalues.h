#ifndef VEXOCOOCCURENCEFEATUREVALUES_H
#define VEXOCOOCCURENCEFEATUREVALUES_H

#include "vexofeaturevaluelist.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "vexocooccurencematrixholder.h"

namespace vexo
{
  /** The 31 texture values of one co-occurrence matrix. Grey levels count from 1 (bin index + 1). */
  struct CooccurenceFeatureValues
  {
    double JointMaximum = 0.0;
    double JointAverage = 0.0;
    double JointVariance = 0.0;
    double JointEntropy = 0.0;
    double RowMaximum = 0.0;
    double RowAverage = 0.0;
    double RowVariance = 0.0;
    double RowEntropy = 0.0;
    double FirstRowColumnEntropy = 0.0;
    double SecondRowColumnEntropy = 0.0;
    double DifferenceAverage = 0.0;
    double DifferenceVariance = 0.0;
    double DifferenceEntropy = 0.0;
    double SumAverage = 0.0;
    double SumVariance = 0.0;
    double SumEntropy = 0.0;
    double AngularSecondMoment = 0.0;
    double Contrast = 0.0;
    double Dissimilarity = 0.0;
    double InverseDifference = 0.0;
    double InverseDifferenceNormalized = 0.0;
    double InverseDifferenceMoment = 0.0;
    double InverseDifferenceMomentNormalized = 0.0;
    double InverseVariance = 0.0;
    double Correlation = 0.0;
    double Autocorrelation = 0.0;
    double ClusterTendency = 0.0;
    double ClusterShade = 0.0;
    double ClusterProminence = 0.0;
    double FirstMeasureOfInformationCorrelation = 0.0;
    double SecondMeasureOfInformationCorrelation = 0.0;
  };

  constexpr std::size_t NumberOfCooccurenceFeatureValues = 31;

  /** One reported value: its name and the field that holds it, in the order the values are reported. */
  struct CooccurenceFeatureField
  {
    const char *name;
    double CooccurenceFeatureValues::*field;
  };
  extern const std::array<CooccurenceFeatureField, NumberOfCooccurenceFeatureValues> CooccurenceFeatureFields;

  /** Texts put between the class's prefix and the value names of the three reported records. */
  constexpr const char *CooccurenceOverallPrefix = "Overall ";
  constexpr const char *CooccurenceMeanPrefix = "Mean ";
  constexpr const char *CooccurenceDeviationPrefix = "Std.Dev. ";

  /** Adds the 31 values of the matrix in `holder` (normalised to sum 1; an empty matrix stays all 0)
   *  to the fields of `values`, which the caller zeroes. Values without a finite result (a zero
   *  spread or entropy in a denominator) stay NaN or infinite. The holder is left unchanged. */
  void ComputeCooccurenceFeatureValues(const CooccurenceMatrixHolder &holder, CooccurenceFeatureValues &values);

  /** Sets `mean` and `deviation` to the field-wise mean and population deviation (divisor n) of
   *  `list`; a NaN field counts as 0. The deviation is never negative. An empty list gives NaN. */
  void AggregateCooccurenceFeatureValues(const std::vector<CooccurenceFeatureValues> &list,
                                         CooccurenceFeatureValues &mean,
                                         CooccurenceFeatureValues &deviation);

  /** Appends the 31 values as (namePrefix + name, value), in reporting order. */
  void AppendCooccurenceFeatureValues(const CooccurenceFeatureValues &values,
                                      const std::string &namePrefix,
                                      FeatureValueList &featureList);
} // namespace vexo

#endif
