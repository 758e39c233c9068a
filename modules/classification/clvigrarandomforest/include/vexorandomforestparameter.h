#ifndef VEXORANDOMFORESTPARAMETER_H
#define VEXORANDOMFORESTPARAMETER_H

namespace vexo
{
  /** The training parameters of the forest classifiers, copied from the classifier's properties
   *  whenever they change. */
  struct RandomForestParameter
  {
    /** vigra's stratification code; always 3, no stratification. */
    int Stratification = 0;
    bool SampleWithReplacement = false;
    bool UseRandomSplit = false;
    bool UsePointBasedWeight = false;
    int TreeCount = 0;
    int MinimumSplitNodeSize = 0;
    int MaximumTreeDepth = 0;
    double Precision = 0.0;
    double WeightLambda = 0.0;
    double SamplesPerTree = 0.0;
  };

  /** The property keys of the forest parameters. */
  namespace ForestParameterKeys
  {
    constexpr const char *UsePointBasedWeight = "usepointbasedweight";
    constexpr const char *UseRandomSplit = "userandomsplit";
    constexpr const char *TreeDepth = "treedepth";
    constexpr const char *TreeCount = "treecount";
    constexpr const char *MinimalSplitNodeSize = "minimalsplitnodesize";
    constexpr const char *Precision = "precision";
    constexpr const char *SamplesPerTree = "samplespertree";
    constexpr const char *SampleWithReplacement = "samplewithreplacement";
    constexpr const char *Lambda = "lambda";
  } // namespace ForestParameterKeys
} // namespace vexo

#endif
