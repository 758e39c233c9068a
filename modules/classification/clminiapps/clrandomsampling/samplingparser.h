#ifndef SAMPLINGPARSER_H
#define SAMPLINGPARSER_H

// The command line of VexoCLRandomSampling: its options and its usage messages. Apart from the
// sampling itself, so that the program's tests need not load the feature library.

#include "vexocommandlineparser.h"

namespace vexo
{
  namespace sampling
  {
    constexpr const char *Title = "Random Sampling";
    constexpr const char *Category = "Classification Command Tools";
    constexpr const char *InputOption = "input";
    constexpr const char *OutputOption = "output";
    constexpr const char *SingleRateOption = "single-rate";
    constexpr const char *ClassRateOption = "class-rate";
    constexpr const char *SingleNumberOption = "single-number";
    constexpr const char *ClassNumberOption = "class-number";

    constexpr const char *NoSamplingText = "Please specify the sampling rate or number of voxels to be labeled";
    constexpr const char *SeveralSamplingsText = "Please specify only one way for the sampling rate or number of voxels to be labeled";
    constexpr const char *SingleRateText = "Please specify a single double value for single-rate, for example 0.3.";
    constexpr const char *ClassRateText = "Please specify at least two, semicolon separated values for class-rate, for example '0.3;0.2' .";
    constexpr const char *SingleNumberText = "Please specify a single double value for single-number, for example 100.";
    constexpr const char *ClassNumberText =
      "Please specify at least two, semicolon separated values for class-number, for example '100;200' .";

    /** Title, category and the options in the order of the help text. */
    void SetUpSamplingParser(vexoCommandLineParser &parser);
  } // namespace sampling
} // namespace vexo

#endif
