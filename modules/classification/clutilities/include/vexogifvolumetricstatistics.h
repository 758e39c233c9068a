#ifndef VEXOGIFVOLUMETRICSTATISTICS_H
#define VEXOGIFVOLUMETRICSTATISTICS_H

#include "vexoabstractglobalimagefeature.h"

#include <array>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines. */
  constexpr const char *VolumetricStartText = "Start calculating Volumetric Features::....";
  constexpr const char *VolumetricFinishedText = "Finished calculating volumetric features....";

  /** Names of the entries that follow the seven voxel measurements ("Voxel Volume" to "Bounding Box
   *  Volume"), in the order they are appended. */
  constexpr std::array<const char *, 31> VolumetricMeshAndAxisFeatureNames = {
    "Volume (mesh based)",
    "Surface (mesh based)",
    "Surface to volume ratio (mesh based)",
    "Sphericity (mesh based)",
    "Sphericity (mesh, mesh based)",
    "Asphericity (mesh based)",
    "Asphericity (mesh, mesh based)",
    "Compactness 1 (mesh based)",
    "Compactness 1 old (mesh based)",
    "Compactness 2 (mesh based)",
    "Compactness 1 (mesh, mesh based)",
    "Compactness 2 (mesh, mesh based)",
    "Spherical disproportion (mesh based)",
    "Spherical disproportion (mesh, mesh based)",
    "Surface to volume ratio (voxel based)",
    "Sphericity (voxel based)",
    "Asphericity (voxel based)",
    "Compactness 1 (voxel based)",
    "Compactness 1 old (voxel based)",
    "Compactness 2 (voxel based)",
    "Spherical disproportion (voxel based)",
    "PCA Major axis length",
    "PCA Minor axis length",
    "PCA Least axis length",
    "PCA Elongation",
    "PCA Flatness",
    "PCA Major axis length (uncorrected)",
    "PCA Minor axis length (uncorrected)",
    "PCA Least axis length (uncorrected)",
    "PCA Elongation (uncorrected)",
    "PCA Flatness (uncorrected)"};

  /**
   * Shape of the region of a mask in a 3-D image, 38 values:
   * - the voxel measurements: voxel volume, the volume counted on voxels of mask value 1 only (a mask
   *   marked with another value has voxel-based volume 0), maximum diameter, voxel-face surface,
   *   centre-of-mass shifts and bounding-box volume;
   * - volume and area of the marching-cubes surface of the mask at 0.5 (in mm: the mask's spacing),
   *   and the surface-to-volume ratio, sphericity, asphericity, compactness and spherical
   *   disproportion from mesh and voxel volumes and surfaces;
   * - the principal axes of the voxels of mask value above 0 (index times spacing): 4 times the root
   *   of each variance, elongation and flatness, once without the voxels whose image value is NaN and
   *   once ("(uncorrected)") with them. Without any voxel these are NaN.
   * A 2-D image gives no values. Image and mask must have one size and one of the dispatch's pixel
   * types; this is checked before anything is computed.
   */
  class GIFVolumetricStatistics : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFVolumetricStatistics;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFVolumetricStatistics"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFVolumetricStatistics();
    GIFVolumetricStatistics(const GIFVolumetricStatistics &other);
    GIFVolumetricStatistics(GIFVolumetricStatistics &&other);
    ~GIFVolumetricStatistics() override;

    std::vector<std::string> GetClassHierarchy() const override;

    /** The 38 values for a 3-D image, an empty list below 3 dimensions. */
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
