#ifndef voxelfeatureoptions_h
#define voxelfeatureoptions_h

#include <cstdint>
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

/** ITK's recursive Gaussian filters, behind the Laplacian and the Hessian, need this many voxels
 * along every axis. */
constexpr unsigned int MinimumRecursiveGaussianSize = 4;

/** Bins of "local-histogram". */
constexpr int LocalHistogramBins = 11;

/** Memory an output image takes besides its voxels, at least (objects, geometry). */
constexpr std::uint64_t OutputImageOverhead = 4096;

/** The option's text split at the separator, each piece read as a number in the "C" locale:
 * leading blanks skipped, trailing text ignored ("1,5" gives 1). A trailing separator adds no
 * value; an empty text gives none. Throws vexo::Exception for a piece that does not start with a
 * finite number: an empty piece, "abc", "nan", "inf" or a number out of range such as 1e999. */
std::vector<double> SplitOptionValues(std::string text, char separator);

/** A number as it appears in output file names: general notation with 6 significant digits. */
std::string DoubleText(double value);
std::string IntText(int value);

/** The problems with the values of the feature options given (option name to its text), one
 * message each, naming the option; empty when every value can be computed. Options with too few
 * values are not problems here: the program skips them. */
std::vector<std::string> CheckFeatureOptionValues(const std::map<std::string, std::string>& optionTexts);

/** The problems of options whose values are valid with the input image of `sizes` voxels and
 * `pixelBytes` bytes a voxel, on a machine of `memoryBytes` bytes: the recursive Gaussian's size
 * rule and local histograms whose outputs (voxels and OutputImageOverhead each) would not fit into
 * memory. Expects values that CheckFeatureOptionValues accepted. */
std::vector<std::string> CheckFeatureOptionsForImage(const std::map<std::string, std::string>& optionTexts,
                                                     const std::vector<unsigned int>& sizes,
                                                     std::uint64_t pixelBytes,
                                                     std::uint64_t memoryBytes);

/** The radius "local-statistic" computes with for a requested radius on an image of `sizes`
 * voxels: at most the largest in-plane extent less one, whose window already reaches every voxel
 * of the slice from every voxel. Beyond it only the count of repeated edge voxels grows, at a cost
 * that grows with the square of the radius. */
int LocalStatisticRadius(int requested, const std::vector<unsigned int>& sizes);

/** The files one feature option writes, in the order written, for an image of `dimension`
 * dimensions; none when the option has too few values. Expects values that
 * CheckFeatureOptionValues accepted. */
std::vector<std::string> OutputFileNames(const std::string& option,
                                         const std::string& text,
                                         const std::string& prefix,
                                         const std::string& extension,
                                         unsigned int dimension);

#endif
