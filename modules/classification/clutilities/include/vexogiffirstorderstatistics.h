#ifndef VEXOGIFFIRSTORDERSTATISTICS_H
#define VEXOGIFFIRSTORDERSTATISTICS_H

#include "vexoabstractglobalimagefeature.h"

#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines. */
  constexpr const char *FirstOrderStartText = "Start calculating first order features ....";
  constexpr const char *FirstOrderFinishedText = "Finished calculating first order features....";

  /**
   * First-order intensity statistics of the voxels inside a mask: the class prepares the quantifier
   * and the settings and leaves the statistics to CalculateFirstOrderStatistics.
   *
   * Region step: reach 0 (only mask voxels are read); whole-image value: the image's intensity
   * range behind "Covered Image Intensity Range".
   */
  class GIFFirstOrderStatistics : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFFirstOrderStatistics;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFFirstOrderStatistics"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFFirstOrderStatistics();
    GIFFirstOrderStatistics(const GIFFirstOrderStatistics &other);
    GIFFirstOrderStatistics(GIFFirstOrderStatistics &&other);
    ~GIFFirstOrderStatistics() override;

    std::vector<std::string> GetClassHierarchy() const override;

    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value; computes within `maskNoNAN`. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    std::string GetCurrentFeatureEncoding() override;
    void AddArguments(vexoCommandLineParser &parser) override;

  private:
    /** The statistics with the quantifier as it was last initialised. */
    FeatureValueList CalculateWithQuantifier(const FeatureRegion &region);
  };
} // namespace vexo

#endif
