#ifndef SAMPLINGOPTIONS_H
#define SAMPLINGOPTIONS_H

// The way of sampling that the command line of VexoCLRandomSampling chooses, with its values
// checked before anything is loaded.

#include <stdexcept>
#include <string>
#include <vector>

#include "samplingparser.h"
#include "vexocommandlineparser.h"
#include "vexorandomimagesampler.h"

namespace vexo
{
  namespace sampling
  {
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
