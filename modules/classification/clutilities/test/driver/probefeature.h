#ifndef PROBEFEATURE_H
#define PROBEFEATURE_H

// A tiny quantizing feature class that lets the driver's tests run before the library has a class
// of its own: the voxel count and mean intensity inside the mask and the quantifier's bin count.

#include "vexoabstractglobalimagefeature.h"

namespace featuretestdriver
{
  class ProbeFeature : public vexo::AbstractGlobalImageFeature
  {
  public:
    using Self = ProbeFeature;
    using Superclass = vexo::AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    static constexpr unsigned int DefaultBins = 16;

    ProbeFeature();

    vexo::FeatureValueList CalculateFeatures(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask) override;
    void CalculateFeaturesUsingParameters(const vexo::Image::Pointer &image,
                                          const vexo::Image::Pointer &mask,
                                          const vexo::Image::Pointer &maskNoNAN,
                                          vexo::FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    std::string GetCurrentFeatureEncoding() override;
    void AddArguments(vexoCommandLineParser &parser) override;

  private:
    /** The values with the quantifier as it was last initialised. */
    vexo::FeatureValueList CalculateWithQuantifier(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask);
  };
} // namespace featuretestdriver

#endif
