/*
 * Turns the parsed command line into one checked set of sampling values and hands it to the
 * sampler. ReadSamplingSettings first makes sure that exactly one way of sampling is present, then
 * has its text split at semicolons and checks the length of the list; ConfigureSampler is called
 * afterwards with the result. A wrong choice or length is a SamplingUsageError, while an
 * unreadable value leaves as an error naming the option. Nothing is kept between calls, as the
 * settings carry all values.
 */
#include "samplingoptions.h"

#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>

#include "vexoexception.h"
#include "vexoprogramframe.h"
#include "vexosplitparametertovector.h"

namespace vexo
{
  namespace sampling
  {
    namespace
    {
      /** The values of the option `name`, split by `split`; a refused value names the option. */
      template <typename TSplit>
      auto SplitOption(const ParameterMap &parsed, const char *name, TSplit split)
      {
        const std::string text = ReadValue<std::string>(parsed, name);
        try
        {
          return split(text, ';');
        }
        catch (const std::exception &error)
        {
          // This throws std::invalid_argument and does not return, so no result is needed after
          // the catch.
          ThrowInvalidOption(name, text, error.what());
        }
      }
    } // namespace

    std::vector<double> splitRates(const std::string &text, char separator) { return cl::splitDouble(text, separator); }

    std::vector<unsigned int> splitCounts(const std::string &text, char separator)
    {
      // The pieces as splitRates cuts them; each contributes its first word.
      const std::vector<std::string> words = cl::splitString(text, separator);
      std::vector<unsigned int> counts;
      counts.reserve(words.size());
      for (std::size_t k = 0; k < words.size(); ++k)
      {
        // Reading into a signed 64-bit value keeps "-5" as -5, where an unsigned target would wrap
        // it into a large count that looks valid.
        std::istringstream reader(words[k]);
        // The classic locale has no digit grouping, so the result does not depend on the global
        // locale.
        reader.imbue(std::locale::classic());
        long long value = 0;
        reader >> value;
        const auto entry = [&] { return "Entry " + std::to_string(k + 1) + " (\"" + words[k] + "\") in the list \"" + text + "\" "; };
        // A failed extraction leaves 0 when nothing was read and the type's limit on overflow.
        if (reader.fail() && value == 0)
          vexoThrow() << entry() << "does not start with a number";
        // A negative overflow leaves the lowest long long together with the fail state, so it is
        // reported here as negative and not below as too large.
        if (value < 0)
          vexoThrow() << entry() << "is negative: a count cannot be negative";
        // Both ways of being too large meet here: 4294967296 is read but exceeds the limit, while
        // a number beyond 64 bits sets the fail state.
        if (reader.fail() || value > static_cast<long long>(std::numeric_limits<std::uint32_t>::max()))
          vexoThrow() << entry() << "is beyond 32 bits: a count is at most " << std::numeric_limits<std::uint32_t>::max();
        counts.push_back(static_cast<unsigned int>(value));
      }
      return counts;
    }

    SamplingSettings ReadSamplingSettings(const ParameterMap &parsed)
    {
      // Presence is counted, not content: an option given with an empty text counts as one way and
      // is refused later for the length of its list.
      int ways = 0;
      for (const char *option : {SingleRateOption, ClassRateOption, SingleNumberOption, ClassNumberOption})
        ways += parsed.count(option) > 0 ? 1 : 0;
      if (ways == 0)
        throw SamplingUsageError(NoSamplingText);
      if (ways > 1)
        throw SamplingUsageError(SeveralSamplingsText);

      SamplingSettings settings;
      if (parsed.count(SingleRateOption))
      {
        settings.mode = SINGLE_RATE;
        const std::vector<double> rates = SplitOption(parsed, SingleRateOption, splitRates);
        // An empty text gives an empty list, so this check also protects the call of front below.
        if (rates.size() != 1)
          throw SamplingUsageError(SingleRateText);
        settings.rate = rates.front();
      }
      else if (parsed.count(ClassRateOption))
      {
        settings.mode = CLASS_RATE;
        settings.rates = SplitOption(parsed, ClassRateOption, splitRates);
        if (settings.rates.size() < 2)
          throw SamplingUsageError(ClassRateText);
      }
      else if (parsed.count(SingleNumberOption))
      {
        settings.mode = SINGLE_NUMBER;
        const std::vector<unsigned int> counts = SplitOption(parsed, SingleNumberOption, splitCounts);
        if (counts.size() != 1)
          throw SamplingUsageError(SingleNumberText);
        settings.count = counts.front();
      }
      else
      {
        // With exactly one way present and the other three ruled out, only the class numbers
        // remain.
        settings.mode = CLASS_NUMBER;
        settings.counts = SplitOption(parsed, ClassNumberOption, splitCounts);
        if (settings.counts.size() < 2)
          throw SamplingUsageError(ClassNumberText);
      }
      return settings;
    }

    void ConfigureSampler(RandomImageSampler &sampler, const SamplingSettings &settings)
    {
      sampler.SetSamplingMode(settings.mode);
      // Only the value belonging to the mode is set, so the sampler's other values stay as they
      // were. The default branch serves SINGLE_RATE.
      switch (settings.mode)
      {
        case CLASS_RATE:
          sampler.SetAcceptanceRateVector(settings.rates);
          break;
        case SINGLE_NUMBER:
          sampler.SetNumberOfSamples(settings.count);
          break;
        case CLASS_NUMBER:
          sampler.SetNumberOfSamplesVector(settings.counts);
          break;
        default:
          sampler.SetAcceptanceRate(settings.rate);
          break;
      }
    }
  } // namespace sampling
} // namespace vexo
