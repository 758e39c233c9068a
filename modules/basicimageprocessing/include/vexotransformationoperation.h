#ifndef VEXOTRANSFORMATIONOPERATION_H
#define VEXOTRANSFORMATIONOPERATION_H

#include <vector>

#include "vexocoreimage.h"
#include "vexogeometry.h"
#include "vexoimagemappinghelper.h"

namespace vexo
{
  /** Where the resampled grid lies. Any other value acts as OriginAligned. */
  enum GridInterpolationPositionType : int
  {
    /** Each requested spacing is refitted so that a whole number of voxels spans the input's extent. */
    SameSize = 0,
    /** The requested spacings as they are; the origin is kept. */
    OriginAligned = 1,
    /** The requested spacings as they are; the new extent is centred on the old one. */
    CenterAligned = 2
  };

  /** Texts of the transformations' errors; a value follows the pyramid's and the grid's. */
  constexpr const char *PyramidLevelsText = "MultiResolution: at most 32 levels, asked for ";
  constexpr const char *ResampleGridSizeText = "ResampleImage: the new grid has no whole voxel on axis ";
  constexpr const char *ResampleGridTooLargeText = "ResampleImage: the new grid does not fit in memory: voxels per axis ";

  /** Image transformations on toolkit images: 2-D and 3-D images of the eight scalar pixel types
   *  (vexo::AccessByItkException otherwise). Each function returns new images and leaves its input
   *  unchanged; an empty handle is a vexo::Exception. */
  class TransformationOperation
  {
  public:
    /** ITK's recursive-Gaussian Laplacian at `sigma` (physical units). The result has the input's
     *  pixel type, or double with `asDouble`; in an integer type a response is truncated toward zero
     *  and one beyond the type's range becomes its extreme (negative responses give 0 in an unsigned
     *  type). ITK throws for sigma <= 0 and for fewer than four voxels along an axis. */
    static Image::Pointer LaplacianOfGaussian(Image::Pointer &image, double sigma, bool asDouble);

    /** ITK's recursive multi-resolution pyramid with `numberOfLevels` levels and its default
     *  schedule: element k is shrunk by 2^(levels-1-k) along every axis, so the last one keeps the
     *  input's grid. 0 levels give an empty vector; more than 32 are a vexo::Exception. Pixel type
     *  as in LaplacianOfGaussian. */
    static std::vector<Image::Pointer> MultiResolution(Image::Pointer &image, unsigned int numberOfLevels, bool asDouble);

    /** The image on a new grid with `spacing` on each axis (0, a negative value or NaN keeps the
     *  axis's spacing) placed by `position`, mapped through an identity registration with
     *  `interpolator`, 0 outside the input. The voxel count of an axis is ceil(old extent / new
     *  spacing), and with SameSize the spacing is extent / floor(extent / spacing), at least one
     *  voxel; both quotients first snap to a whole number within 1e-9 relative, so that rounding
     *  in the spacings adds no voxel. `asDouble` maps a double copy of the image; `round` rounds
     *  the mapped values half away from zero into a new image of the mapped pixel type. A grid
     *  without a whole voxel on an axis, or too large to address, is a vexo::Exception. */
    static Image::Pointer ResampleImage(Image::Pointer &image,
                                        Vector3D spacing,
                                        ImageMappingInterpolator::Type interpolator,
                                        GridInterpolationPositionType position,
                                        bool asDouble,
                                        bool round);

    /** A mask on the grid that ResampleImage chooses: with NearestNeighbour the mapped labels as
     *  they are; with any other interpolator the mask is mapped as double and thresholded, so that
     *  a value of 0.5 or more becomes 1 and any other 0, in a double image. */
    static Image::Pointer ResampleMask(Image::Pointer &image,
                                       Vector3D spacing,
                                       ImageMappingInterpolator::Type interpolator,
                                       GridInterpolationPositionType position);
  };
} // namespace vexo

#endif
