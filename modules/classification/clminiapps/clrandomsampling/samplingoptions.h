#ifndef SAMPLINGOPTIONS_H
#define SAMPLINGOPTIONS_H

// The options of VexoCLRandomSampling: the way of sampling that the command line chooses, its
// values checked before anything is loaded, and the program's own usage messages.

#include <stdexcept>
#include <string>
#include <vector>

#include "vexocommandlineparser.h"
#include "vexorandomimagesampler.h"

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

    /** The text cut at `separator` and read as vexo::cl::splitDouble reads it. */
    std::vector<double> splitRates(const std::string &text, char separator);

    /** The text cut as splitRates cuts it, each piece read as an unsigned 32-bit count: leading
     *  blanks skipped, the text after the number ignored ("7abc" gives 7). vexo::Exception for an
     *  empty or blank piece, a piece without a leading number, a negative count (which a stream would
     *  wrap to near 2^32) and a count beyond 32 bits. */
    std::vector<unsigned int> splitCounts(const std::string &text, char separator);

    /** One of the program's usage messages; the program shows it with the help text. */
    class SamplingUsageError : public std::runtime_error
    {
    public:
      using std::runtime_error::runtime_error;
    };

    struct SamplingSettings
    {
      RandomImageSamplerMode mode = SINGLE_RATE;
      double rate = 0.0;
      std::vector<double> rates;
      unsigned int count = 0;
      std::vector<unsigned int> counts;
    };

    /** The one way of sampling of `parsed` with its values. SamplingUsageError when none or several
     *  ways are given, or a list of the wrong length; std::invalid_argument naming the option for a
     *  value that splitRates or splitCounts refuses. Rates are not bounded: 0 or below keeps nothing,
     *  above 1 everything. */
    SamplingSettings ReadSamplingSettings(const ParameterMap &parsed);

    /** Sets the sampler's mode and the values of that mode. */
    void ConfigureSampler(RandomImageSampler &sampler, const SamplingSettings &settings);
  } // namespace sampling
} // namespace vexo

#endif
