#ifndef VEXOGIFVOLUMETRICDENSITYSTATISTICS_H
#define VEXOGIFVOLUMETRICDENSITYSTATISTICS_H

#include "vexoabstractglobalimagefeature.h"

#include <array>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines. */
  constexpr const char *VolumetricDensityStartText = "Start calculating volumetric density features ....";
  constexpr const char *VolumetricDensityFinishedText = "Finished calculating volumetric density features....";

  /** Names of the ten entries that follow the three intensity entries ("Volume integrated
   *  intensity", "Volume Moran's I index", "Volume Geary's C measure"), in the order they are
   *  appended. */
  constexpr std::array<const char *, 10> VolumetricDensityShapeFeatureNames = {
    "Volume density axis-aligned bounding box",
    "Surface density axis-aligned bounding box",
    "Volume density oriented minimum bounding box",
    "Surface density oriented minimum bounding box",
    "Volume density approx. enclosing ellipsoid",
    "Surface density approx. enclosing ellipsoid",
    "Volume density approx. minimum volume enclosing ellipsoid",
    "Surface density approx. minimum volume enclosing ellipsoid",
    "Volume density convex hull",
    "Surface density convex hull"};

  /**
   * Morphological density of the region of a mask in a 3-D image, 13 values:
   * - the mean intensity of the voxels whose mask value, converted to unsigned short, is not 0, times
   *   the mesh volume; Moran's I and Geary's C of their intensities with inverse-distance weights
   *   over every pair of them (on ITK's multithreader; the values do not depend on the thread count);
   * - volume and surface of the marching-cubes surface of the mask at 0.5 (in mm) against those of
   *   the axis-aligned bounding box of the voxels of mask value above 0, the oriented minimum
   *   bounding box and the convex hull of the mesh, the ellipsoid of the principal axes of the
   *   voxels of mask value above 0 whose intensity is not NaN (semi-axes twice the root of each
   *   variance) and the minimum-volume enclosing ellipsoid of the mesh points.
   * Each 3-D calculation writes the line "Initialize Q " to standard output. A mask without surface
   * gives NaN for all 13. A 2-D image gives no values and writes nothing. Image and mask must have one
   * size and one of the dispatch's pixel types; this is checked before anything is computed or
   * written.
   */
  class GIFVolumetricDensityStatistics : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFVolumetricDensityStatistics;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFVolumetricDensityStatistics"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFVolumetricDensityStatistics();
    GIFVolumetricDensityStatistics(const GIFVolumetricDensityStatistics &other);
    GIFVolumetricDensityStatistics(GIFVolumetricDensityStatistics &&other);
    ~GIFVolumetricDensityStatistics() override;

    std::vector<std::string> GetClassHierarchy() const override;

    /** The 13 values for a 3-D image, an empty list below 3 dimensions. */
    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters; the inputs are checked before the first
     *  log line. The second mask is not used. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    void AddArguments(vexoCommandLineParser &parser) override;
  };
} // namespace vexo

#endif
