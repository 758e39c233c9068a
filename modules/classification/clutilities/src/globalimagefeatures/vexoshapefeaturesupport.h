#ifndef VEXOSHAPEFEATURESUPPORT_H
#define VEXOSHAPEFEATURESUPPORT_H

// What the shape feature classes share: their input checks, the surface mesh of a mask, the walk
// over the mask's voxels and the principal-axis variances of voxel positions. Internal to the
// feature library.

#include <vtkSmartPointer.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vexocoreimage.h"
#include "vexofeatureregion.h"

class vtkPolyData;

namespace vexo
{
  /** What follows a class's feature-class name in its input errors. */
  constexpr const char *ShapeFeatureNoImageText = ": no image given";
  constexpr const char *ShapeFeatureNoMaskText = ": no mask given";
  constexpr const char *ShapeFeatureMaskSizeText = ": the mask must have the image's size; mask size ";

  /** Throws vexo::Exception ("<className>: no image given", "... no mask given") unless both images
   *  are given. */
  void CheckShapeFeatureImagesGiven(const std::string &className, const Image *image, const Image *mask);

  /**
   * The checks that the volumetric and density classes make before any mesh or output, for an image
   * of at least three dimensions: the image is three-dimensional (AccessByItkException with the
   * dispatch's dimension message otherwise), the mask has its size (vexo::Exception "<className>:
   * the mask must have the image's size; mask size ..."), and the pixel types of image and mask are
   * among the dispatch's eight (AccessByItkException with its pixel-type message).
   */
  void CheckShapeFeatureInputs(const std::string &className, const Image *image, const Image *mask);

  /** Throws vexo::Exception "<className>: the mask must have the image's size; ..." unless `mask`
   *  has the dimension and sizes of `image`, whatever that dimension. */
  void CheckShapeFeatureMaskSize(const std::string &className, const Image *image, const Image *mask);

  /** How far beyond the mask the shape classes read: the one layer of 0 around it that closes the
   *  surface mesh. */
  constexpr unsigned int ShapeFeatureReach = 1;

  /**
   * The 0.5 iso-surface of volume 0, channel 0 of `mask` by marching cubes, in the physical units
   * of the mask's spacing and origin (its direction is not applied: every measure taken from the
   * mesh is rotation-invariant). The mask is padded with one layer of 0 first, so that a region
   * touching the border of the image still gives a closed surface.
   */
  vtkSmartPointer<vtkPolyData> MaskSurface(const Image *mask);

  /** The same surface for the mask of `region`, placed on the grid of the whole mask (its origin and
   *  spacing, the region's first voxel at its index): the same points as the surface of the whole
   *  mask. */
  vtkSmartPointer<vtkPolyData> MaskSurface(const FeatureRegion &region);

  /** Volume and area of a closed triangle mesh; both 0 for a mesh without triangles. */
  void MeshVolumeAndSurface(vtkPolyData *mesh, double &volume, double &surface);

  /** The positions of the voxels that a mask selects, as index times spacing (origin and direction
   *  not applied), three coordinates per voxel in memory order. */
  struct MaskVoxelPositions
  {
    /** Voxels of mask value above 0 whose image value is not NaN. */
    std::vector<double> valid;
    /** Every voxel of mask value above 0; filled only when asked for. */
    std::vector<double> all;
    /** Lowest and highest index along each axis over the voxels of mask value above 0; the mask's
     *  sizes and 0 when there is none. */
    std::array<std::int64_t, 3> lowest{};
    std::array<std::int64_t, 3> highest{};
  };

  /**
   * Walks volume 0, channel 0 of a three-dimensional image and of its mask (of the same sizes)
   * voxel by voxel, reading component 0 of each as a double through one read accessor per image
   * with the element type WithVoxelElementType picks. A NaN mask value is not above 0. Spacings are
   * the mask's. Throws vexo::Exception when either image is not three-dimensional.
   */
  MaskVoxelPositions CollectMaskVoxelPositions(const Image *image, const Image *mask, bool keepAll);

  /** The same for the image and mask of `region`, with indices counted in the whole image: the
   *  positions are those of the whole image's walk, in the same order. */
  MaskVoxelPositions CollectMaskVoxelPositions(const FeatureRegion &region, bool keepAll);

  /**
   * The variances of `positions` (three coordinates per point) along their principal axes, largest
   * first: the eigenvalues of their sample covariance matrix (divisor n - 1), as VTK's PCA engine
   * finds them, with values below 0 raised to 0. A single point gives 0, 0, 0; no point gives NaN.
   */
  std::array<double, 3> PrincipalAxisVariances(const std::vector<double> &positions);
} // namespace vexo

#endif
