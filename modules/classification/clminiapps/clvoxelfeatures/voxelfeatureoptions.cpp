/*
 * Parses the option texts of the voxel features, checks them and derives the output file names
 * from them. Each text is parsed anew wherever it is needed, and SplitOptionValues is the single
 * place that decides what counts as a number. CheckFeatureOptionValues has to run first: it turns
 * unreadable texts into messages, whereas the image check and the naming let the exception through
 * and convert bin counts without a range test. The file names must follow the order in which the
 * program computes its results, because the two are matched by position.
 */
#include "voxelfeatureoptions.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

#include "itklocalstatisticfilter.h"
#include "vexoexception.h"
#include "voxelfeaturecomputations.h"

// The option check must accept exactly the radii the filter accepts.
static_assert(MaximumLocalStatisticSize == itk::LocalStatisticFilter<itk::Image<float, 2>, itk::Image<float, 2>>::MaximumSize);

// Cuts the text at each separator and reads one number from the start of each piece. An empty text
// has no piece and gives an empty list, which is not an error.
std::vector<double> SplitOptionValues(std::string text, char separator)
{
  std::vector<double> values;
  std::istringstream stream(text);
  std::string piece;
  // Counts from 1 for the message. After a trailing separator getline finds nothing left and ends
  // the loop, while two separators in a row give an empty piece, which is refused.
  for (std::size_t entry = 1; std::getline(stream, piece, separator); ++entry)
  {
    std::istringstream number(piece);
    // Fixes the decimal point: under a global locale with a decimal comma, "0.6" would otherwise
    // not be read as 0.6.
    number.imbue(std::locale::classic());
    double value = 0.0;
    number >> value;
    // Extraction fails for "nan", "inf" and out-of-range numbers as for text.
    if (number.fail() || !std::isfinite(value))
      vexoThrow() << "entry " << entry << " (\"" << piece << "\") is not a number";
    values.push_back(value);
  }
  return values;
}

std::string DoubleText(double value)
{
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << value;
  return text.str();
}

// The classic locale has no digit grouping, so 1000 never turns into "1,000" inside a file name.
std::string IntText(int value)
{
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << value;
  return text.str();
}

std::vector<std::string> CheckFeatureOptionValues(const std::map<std::string, std::string>& optionTexts)
{
  std::vector<std::string> problems;
  auto invalid = [&](const std::string& option, double value, const std::string& rule) {
    problems.push_back("Invalid value " + DoubleText(value) + " for \"" + option + "\": " + rule);
  };
  std::map<std::string, std::vector<double>> values;
  for (const auto& [option, text] : optionTexts)
  {
    try
    {
      // When this throws, the option's list stays empty, so the range checks below add no second
      // message for it.
      values[option] = SplitOptionValues(text, ';');
    }
    catch (const vexo::Exception& error)
    {
      problems.push_back("Invalid value \"" + text + "\" for \"" + option + "\": " + error.GetDescription());
    }
  }

  // These three accept a variance of 0; the Hessian below does not.
  for (const char* option : {VoxelFeatureOption::Gaussian, VoxelFeatureOption::DifferenceOfGaussian,
                             VoxelFeatureOption::LaplacianOfGaussian})
  {
    for (double v : values[option])
    {
      if (!(v >= 0.0))
      {
        invalid(option, v, "a variance must be 0 or more");
      }
    }
  }
  for (double v : values[VoxelFeatureOption::HessianOfGaussian])
  {
    if (!(v > 0.0))
    {
      invalid(VoxelFeatureOption::HessianOfGaussian, v, "a variance must be greater than 0");
    }
  }
  for (double v : values[VoxelFeatureOption::LocalStatistic])
  {
    // Tests the value as the program will use it: -0.5 is cut to 0 and passes, -1.5 is cut to -1
    // and does not.
    const double size = std::trunc(v);
    if (!(size >= 0.0 && size <= MaximumLocalStatisticSize))
    {
      invalid(VoxelFeatureOption::LocalStatistic, v,
              "a radius must lie between 0 and " + std::to_string(MaximumLocalStatisticSize));
    }
  }
  const std::vector<double>& binned = values[VoxelFeatureOption::BinnedLocalHistogram];
  if (binned.size() >= 3)
  {
    // Kept as a double until the range is known. A count of 3e9 is above the largest int,
    // 2147483647, and converting it first would be undefined.
    const double bins = BinnedHistogramBinCount(binned[2]);
    if (!(bins >= 1.0 && bins <= std::numeric_limits<int>::max()))
    {
      invalid(VoxelFeatureOption::BinnedLocalHistogram, binned[2],
              "the bin count, rounded to the nearest integer, must be at least 1");
    }
  }
  return problems;
}

namespace
{
  // Treats an option that was not given like one with an empty list. Throws on a piece that is no
  // number.
  std::vector<double> ValuesOf(const std::map<std::string, std::string>& optionTexts, const char* option)
  {
    const auto it = optionTexts.find(option);
    return it == optionTexts.end() ? std::vector<double>() : SplitOptionValues(it->second, ';');
  }

  /** Bins of a local-histogram option with these values; 0 when it has too few values to run. */
  std::uint64_t HistogramBins(const std::string& option, const std::vector<double>& values)
  {
    if (option == VoxelFeatureOption::LocalHistogram)
      return values.size() >= 2 ? LocalHistogramBins : 0;
    // The conversion needs a rounded count that is not negative, which CheckFeatureOptionValues
    // ensures.
    return values.size() >= 3 ? static_cast<std::uint64_t>(BinnedHistogramBinCount(values[2])) : 0;
  }
} // namespace

std::vector<std::string> CheckFeatureOptionsForImage(const std::map<std::string, std::string>& optionTexts,
                                                     const std::vector<unsigned int>& sizes,
                                                     std::uint64_t pixelBytes,
                                                     std::uint64_t memoryBytes)
{
  std::vector<std::string> problems;
  std::string sizeText;
  std::uint64_t voxels = 1;
  bool small = false;
  for (unsigned int size : sizes)
  {
    sizeText += (sizeText.empty() ? "" : " x ") + std::to_string(size);
    voxels *= size;
    // Stays true once one axis is too short, so 8 x 3 is refused because of its second axis.
    small = small || size < MinimumRecursiveGaussianSize;
  }
  for (const char* option : {VoxelFeatureOption::LaplacianOfGaussian, VoxelFeatureOption::HessianOfGaussian})
  {
    if (small && !ValuesOf(optionTexts, option).empty())
    {
      problems.push_back("\"" + std::string(option) + "\" needs at least " + std::to_string(MinimumRecursiveGaussianSize) +
                         " voxels along every axis; the image has " + sizeText);
    }
  }
  for (const char* option : {VoxelFeatureOption::LocalHistogram, VoxelFeatureOption::BinnedLocalHistogram})
  {
    // One output image of the input's size and type per bin, all held until they are written, each
    // with a page of bookkeeping at least.
    const std::uint64_t bins = HistogramBins(option, ValuesOf(optionTexts, option));
    // Computed in floating point because the product can exceed 64 bits: 2147483647 bins of 2000 x
    // 2000 x 2000 two-byte voxels need about 3.4e19 bytes, above the limit of about 1.8e19.
    const long double needed = static_cast<long double>(bins) * (static_cast<long double>(voxels) * pixelBytes + OutputImageOverhead);
    // Each option is compared on its own, not their sum, since the program writes and releases one
    // option's images before computing the next. A need equal to the memory passes, and 0 bins
    // never fail.
    if (needed > memoryBytes)
    {
      std::ostringstream text;
      text.imbue(std::locale::classic());
      // Fixed notation without decimals prints all digits; the default would show 22045056 as
      // 2.20451e+07.
      text << "\"" << option << "\" with " << bins << " bins needs " << std::fixed << std::setprecision(0) << needed
           << " bytes for its outputs, more than the " << memoryBytes << " bytes of memory of this machine";
      problems.push_back(text.str());
    }
  }
  return problems;
}

// Returns the requested radius, cut to the longer of the first two axes minus 1. From the first
// voxel of an axis of 8, radius 7 already reaches the last one, so a larger window would gain no
// voxels.
int LocalStatisticRadius(int requested, const std::vector<unsigned int>& sizes)
{
  // Starting at 1 keeps extent - 1 from wrapping around when there are no sizes or a size is 0.
  unsigned int extent = 1;
  for (std::size_t axis = 0; axis < sizes.size() && axis < 2; ++axis)
    extent = std::max(extent, sizes[axis]);
  // The extent is capped before the cast, so that it fits an int however large the axis is.
  return std::min(requested, static_cast<int>(std::min<unsigned int>(extent - 1, MaximumLocalStatisticSize)));
}

// Lists the names in the order in which the results are saved: the values as typed, and within a
// value the statistics or axes by number. An option with too few values gives an empty list.
std::vector<std::string> OutputFileNames(const std::string& option,
                                         const std::string& text,
                                         const std::string& prefix,
                                         const std::string& extension,
                                         unsigned int dimension)
{
  namespace O = VoxelFeatureOption;
  const std::vector<double> values = SplitOptionValues(text, ';');
  std::vector<std::string> names;
  if (option == O::LocalHistogram || option == O::BinnedLocalHistogram)
  {
    const std::string tag = option == O::LocalHistogram ? "-lh" : "-lh2";
    const std::uint64_t bins = HistogramBins(option, values);
    for (std::uint64_t i = 0; i < bins; ++i)
      names.push_back(prefix + tag + IntText(static_cast<int>(i)) + extension);
  }
  else if (option == O::LocalStatistic)
  {
    // The name carries the requested radius cut toward zero, not the one limited to the image. So
    // 2 and 2.9 give the same names.
    for (double value : values)
      for (int j = 0; j < itk::LocalStatisticFilter<itk::Image<float, 2>, itk::Image<float, 2>>::NumberOfStatistics; ++j)
        names.push_back(prefix + "-lstat" + IntText(static_cast<int>(value)) + "_" + IntText(j) + extension);
  }
  else if (option == O::HessianOfGaussian)
  {
    // The axis index runs fastest, so the files of one value stay together, as the program saves
    // them value by value.
    for (double value : values)
      for (unsigned int k = 0; k < dimension; ++k)
        names.push_back(prefix + "-hog" + IntText(static_cast<int>(k)) + "-" + DoubleText(value) + extension);
  }
  else
  {
    const std::string tag = option == O::Gaussian ? "-gaussian-" : option == O::DifferenceOfGaussian ? "-dog-" : "-log-";
    for (double value : values)
      names.push_back(prefix + tag + DoubleText(value) + extension);
  }
  return names;
}
