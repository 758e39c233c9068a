#ifndef VEXOVOXELSHAPEMEASURES_H
#define VEXOVOXELSHAPEMEASURES_H

// Measurements of a mask on its voxel grid, used by the volumetric shape feature class. Internal to
// the feature library: compiled for the eight scalar pixel types in 2-D and 3-D.

#include <itkImage.h>

#include <array>
#include <string>
#include <vector>

#include "vexocoreimage.h"
#include "vexofeaturevaluelist.h"

namespace vexo
{
  /** Texts of the measurements' errors. */
  constexpr const char *VoxelVolumeNoMaskText = "Voxel volume: no mask given";
  constexpr const char *VoxelVolumeMaskSizeText = "Voxel volume: the mask must have the image's size; mask size ";
  constexpr const char *VoxelShapeNoImageText = "Voxel shape measures: no image given";
  constexpr const char *VoxelShapeImageSizeText = "Voxel shape measures: the image must have the mask's size; image size ";
  constexpr const char *VoxelShapeMaskSizeText = ", mask size ";

  /** Names of the two voxel-volume entries, in the order they are appended. */
  constexpr std::array<const char *, 2> VoxelVolumeFeatureNames = {"Voxel Volume", "Volume (voxel based)"};
  /** Names of the five voxel shape entries, in the order they are appended. */
  constexpr std::array<const char *, 5> VoxelShapeFeatureNames = {"Maximum 3D diameter", "Surface (voxel based)",
                                                                  "Centre of mass shift",
                                                                  "Centre of mass shift (uncorrected)",
                                                                  "Bounding Box Volume"};

  /** The largest distance between two of `points`, which holds `dimension` coordinates per point one
   *  point after the other; 0 for fewer than two points. */
  double LargestPointDistance(const std::vector<double> &points, unsigned int dimension);

  /** The largest distance between the centres of two border voxels of `mask` (inside voxels, of a
   *  value other than 0, with a neighbour of the 3^D block outside the mask or the image); 0 for an
   *  empty mask. Positions are physical: origin, spacing and direction of the mask. */
  template <typename TPixel, unsigned int VDimension>
  double CalculateMaximumDiameter(const itk::Image<TPixel, VDimension> *mask);

  /**
   * Appends `prefix` + "Voxel Volume" (the product of the image's spacings) and `prefix` + "Volume
   * (voxel based)" (the number of mask voxels of value 1 after conversion to int, times each spacing
   * in axis order) to `featureList`. Only the value 1 counts: a mask marked with 255 has volume 0.
   * Throws vexo::Exception for a missing mask or a mask of another size, and ITK's exception when
   * image and mask do not occupy the same physical space; nothing is appended then.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateVoxelVolume(const itk::Image<TPixel, VDimension> *image,
                            Image::Pointer mask,
                            FeatureValueList &featureList,
                            std::string prefix);

  /**
   * Appends five shape measures of `mask` (every voxel whose value is not 0, NaN included) to
   * `featureList`, each named `prefix` + its name:
   * - "Maximum 3D diameter": CalculateMaximumDiameter;
   * - "Surface (voxel based)": the area of the voxel faces between the mask and its surroundings
   *   (edge lengths in 2-D);
   * - "Centre of mass shift": the distance between the centre of the inside voxels whose `image`
   *   value is not NaN and their centre weighted by that value; "(uncorrected)" takes the geometric
   *   centre over all inside voxels;
   * - "Bounding Box Volume": the product of the extents between the outermost voxel centres and the
   *   spacings, NaN for an empty mask.
   * Positions are physical (origin, spacing and direction of the mask); face areas and the bounding
   * box use the spacing alone. Throws vexo::Exception, with nothing appended, for a missing image or
   * an image whose size differs from the mask's (vexo::AccessByItkException for another dimension).
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateVoxelShapeMeasures(const itk::Image<TPixel, VDimension> *mask,
                                   Image::Pointer image,
                                   FeatureValueList &featureList,
                                   std::string prefix);
} // namespace vexo

#endif
