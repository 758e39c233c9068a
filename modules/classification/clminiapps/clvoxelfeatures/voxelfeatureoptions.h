#ifndef voxelfeatureoptions_h
#define voxelfeatureoptions_h

#include <map>
#include <string>
#include <vector>

/** Option names of VexoCLVoxelFeatures, as given on the command line after "--". */
namespace VoxelFeatureOption
{
  constexpr const char* Image = "image";
  constexpr const char* Output = "output";
  constexpr const char* Extension = "extension";
  constexpr const char* Gaussian = "gaussian";
  constexpr const char* DifferenceOfGaussian = "difference-of-gaussian";
  constexpr const char* LaplacianOfGaussian = "laplace-of-gauss";
  constexpr const char* HessianOfGaussian = "hessian-of-gauss";
  constexpr const char* LocalHistogram = "local-histogram";
  constexpr const char* BinnedLocalHistogram = "local-histogram2";
  constexpr const char* LocalStatistic = "local-statistic";
} // namespace VoxelFeatureOption

/** Largest radius of "local-statistic". */
constexpr int MaximumLocalStatisticSize = 32767;

/** The option's text split at the separator, each piece read as a number in the "C" locale (leading
 * blanks skipped, trailing text ignored, 0 for a piece without a number). A trailing separator adds
 * no value; an empty text gives none. */
std::vector<double> SplitOptionValues(std::string text, char separator);

/** A number as it appears in output file names: general notation with 6 significant digits. */
std::string DoubleText(double value);
std::string IntText(int value);

/** The problems with the values of the feature options given (option name to its text), one
 * message each; empty when every value can be computed. Options with too few values are not
 * problems here: the program skips them. */
std::vector<std::string> CheckFeatureOptionValues(const std::map<std::string, std::string>& optionTexts);

#endif
