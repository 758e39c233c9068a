#include "voxelfeatureoptions.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

#include "itklocalstatisticfilter.h"
#include "voxelfeaturecomputations.h"

// The option check must accept exactly the radii the filter accepts.
static_assert(MaximumLocalStatisticSize == itk::LocalStatisticFilter<itk::Image<float, 2>, itk::Image<float, 2>>::MaximumSize);

std::vector<double> SplitOptionValues(std::string text, char separator)
{
  std::vector<double> values;
  std::istringstream stream(text);
  std::string piece;
  while (std::getline(stream, piece, separator))
  {
    std::istringstream number(piece);
    number.imbue(std::locale::classic());
    double value = 0.0;
    number >> value;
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
  auto valuesOf = [&](const char* option) {
    const auto it = optionTexts.find(option);
    return it == optionTexts.end() ? std::vector<double>() : SplitOptionValues(it->second, ';');
  };

  for (const char* option : {VoxelFeatureOption::Gaussian, VoxelFeatureOption::DifferenceOfGaussian,
                             VoxelFeatureOption::LaplacianOfGaussian})
  {
    for (double v : valuesOf(option))
    {
      if (!(v >= 0.0))
      {
        invalid(option, v, "a variance must be 0 or more");
      }
    }
  }
  for (double v : valuesOf(VoxelFeatureOption::HessianOfGaussian))
  {
    if (!(v > 0.0))
    {
      invalid(VoxelFeatureOption::HessianOfGaussian, v, "a variance must be greater than 0");
    }
  }
  for (double v : valuesOf(VoxelFeatureOption::LocalStatistic))
  {
    const double size = std::trunc(v);
    if (!(size >= 0.0 && size <= MaximumLocalStatisticSize))
    {
      invalid(VoxelFeatureOption::LocalStatistic, v,
              "a radius must lie between 0 and " + std::to_string(MaximumLocalStatisticSize));
    }
  }
  const std::vector<double> binned = valuesOf(VoxelFeatureOption::BinnedLocalHistogram);
  if (binned.size() >= 3)
  {
    const double bins = BinnedHistogramBinCount(binned[2]);
    if (!(bins >= 1.0 && bins <= std::numeric_limits<int>::max()))
    {
      invalid(VoxelFeatureOption::BinnedLocalHistogram, binned[2],
              "the bin count, rounded to the nearest integer, must be at least 1");
    }
  }
  return problems;
}
