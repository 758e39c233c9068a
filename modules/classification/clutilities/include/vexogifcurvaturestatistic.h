#ifndef VEXOGIFCURVATURESTATISTIC_H
#define VEXOGIFCURVATURESTATISTIC_H

#include "vexoabstractglobalimagefeature.h"

#include <array>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines. */
  constexpr const char *CurvatureStartText = "Start calculating volumetric features ....";
  constexpr const char *CurvatureFinishedText = "Finished calculating volumetric features....";

  /** The curvature kinds, in the order they are reported. */
  constexpr std::array<const char *, 4> CurvatureKinds = {"Mean", "Gaussian", "Minimum", "Maximum"};
  /** The statistics of each kind, in the order they are appended; each name is the class's prefix,
   *  the statistic, the kind and " Curvature". */
  constexpr std::array<const char *, 11> CurvatureStatisticNames = {
    "Minimum ",
    "Maximum ",
    "Mean ",
    "Standard Deviation ",
    "Skewness ",
    "Mean Positive ",
    "Standard Deviation Positive ",
    "Skewness Positive ",
    "Mean Negative ",
    "Standard Deviation Negative ",
    "Skewness Negative "};
  constexpr const char *CurvatureNameSuffix = " Curvature";

  /**
   * How the surface of the region of a mask bends: the mean, Gaussian, minimum and maximum curvature
   * at every point of the marching-cubes surface of the mask at 0.5 (in the mask's spacing: a mask
   * scaled up by 2 halves every curvature), each summarised by 11 statistics: minimum, maximum, and
   * mean, standard deviation and skewness (population moments) of all values, of the positive and of
   * the negative ones. 44 values; a mask without surface gives NaN moments. The image's voxels are
   * not read: any pixel type passes, and an image below 3 dimensions gives no values. The mask must
   * have the image's size.
   */
  class GIFCurvatureStatistic : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFCurvatureStatistic;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFCurvatureStatistic"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFCurvatureStatistic();
    GIFCurvatureStatistic(const GIFCurvatureStatistic &other);
    GIFCurvatureStatistic(GIFCurvatureStatistic &&other);
    ~GIFCurvatureStatistic() override;

    std::vector<std::string> GetClassHierarchy() const override;

    /** The 44 values for an image of 3 or more dimensions, an empty list below. */
    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters; the mask's size is checked before the
     *  first log line. The second mask is not used. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    void AddArguments(vexoCommandLineParser &parser) override;
  };
} // namespace vexo

#endif
