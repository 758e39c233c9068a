#ifndef VEXOTRANSFORMATIONOPERATION_H
#define VEXOTRANSFORMATIONOPERATION_H

#include <utility>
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

  /** The numbering that the resampling tools' options and the transformation view's lists share:
   *  1 B-spline, 2 nearest neighbour, 3 windowed sinc (Hamming), 4 windowed sinc (Welch), any other
   *  number linear. */
  inline ImageMappingInterpolator::Type InterpolatorByNumber(int number)
  {
    switch (number)
    {
      case 1:
        return ImageMappingInterpolator::BSpline3;
      case 2:
        return ImageMappingInterpolator::NearestNeighbour;
      case 3:
        return ImageMappingInterpolator::WSincHamming;
      case 4:
        return ImageMappingInterpolator::WSincWelch;
      default:
        return ImageMappingInterpolator::Linear;
    }
  }

  /** The same for the grid: 1 centre aligned, 2 same size, any other number origin aligned. */
  inline GridInterpolationPositionType GridPositionByNumber(int number)
  {
    switch (number)
    {
      case 1:
        return CenterAligned;
      case 2:
        return SameSize;
      default:
        return OriginAligned;
    }
  }

  /** Texts of the transformations' errors; a value follows the pyramid's and the grid's. */
  constexpr const char *PyramidLevelsText = "MultiResolution: at most 32 levels, asked for ";
  constexpr const char *ResampleGridSizeText = "ResampleImage: the new grid has no whole voxel on axis ";
  constexpr const char *ResampleGridTooLargeText = "ResampleImage: the new grid does not fit in memory: voxels per axis ";

  // ---- Wavelets -------------------------------------------------------------------------------------

  /** The radial profile of the isotropic wavelet bank. Any value outside 0 to 2 selects Shannon. */
  enum WaveletType : int
  {
    Held = 0,
    Vow = 1,
    Simoncelli = 2,
    Shannon = 3
  };

  /** How the image is extended to an FFT-friendly size. Any value outside 0 to 2 acts as
   *  ZeroFluxNeumann (the nearest edge voxel). */
  enum BorderCondition : int
  {
    Constant = 0,
    Periodic = 1,
    ZeroFluxNeumann = 2
  };

  /** Texts of the wavelet decomposition's count errors (itk::ExceptionObject descriptions); the
   *  too-many-levels text is the prefix, the 0-based level whose halving fails, and the suffix. */
  constexpr const char *WaveletNoBandsText =
    "HighPassSubands must be greater than zero. At least one high band must exist.";
  constexpr const char *WaveletNoLevelsText = "Levels must be greater than zero.";
  constexpr const char *WaveletTooManyLevelsPrefix = "Failure at level: ";
  constexpr const char *WaveletTooManyLevelsSuffix =
    " in forward wavelet, going to negative image size. Too many levels for input image size.";
  constexpr const char *WaveletTooManyOutputsText =
    "Levels x HighPassSubBands + 1 outputs do not fit in an unsigned 32-bit count.";

  /** (level, band) of output `linearIndex` of a decomposition with `levels` levels and `bands`
   *  high-pass bands per level: (i / B, i mod B + 1) for a band, (L - 1, 0) for the low-pass output
   *  i = L * B. Unsigned 32-bit arithmetic; i > L * B throws itk::ExceptionObject. */
  std::pair<unsigned int, unsigned int> WaveletOutputIndexToLevelBand(unsigned int linearIndex,
                                                                      unsigned int levels,
                                                                      unsigned int bands);

  /** A lower bound of the bytes that the results of WaveletForward with `levels` and `bands` hold
   *  together on `image`: the images of level l have at least the input's extents halved l times
   *  (padding only adds voxels), of doubles, each with a kilobyte of bookkeeping. Callers refuse
   *  counts beyond the machine's memory with it before anything is allocated. */
  long double WaveletForwardResultBytes(const Image &image, unsigned int levels, unsigned int bands);

  // ---- End of wavelets ------------------------------------------------------------------------------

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

    /** Isotropic wavelet decomposition of a 2-D or 3-D image of the eight scalar pixel types, in the
     *  frequency domain. The image is padded to extents whose prime factors are 2 and 3, by `condition`;
     *  each of the `numberOfLevels` levels gives `numberOfBands` high-pass images, and one low-pass
     *  image follows: entry l * B + (b - 1) is level l (0 finest) band b, entry L * B the low-pass.
     *  Every result is double; level l has the padded extents halved l times (floor), spacing
     *  input spacing x 2^l (2^L for the low-pass), the input's direction, and as origin the physical
     *  point of the padded image's first voxel.
     *
     *  Throws vexo::Exception for an empty handle, vexo::AccessByItkException for another dimension
     *  or pixel type, and itk::ExceptionObject, before any work, for no bands, no levels, more levels
     *  than halving the padded extents allows (2^L must not exceed the smallest), or L * B + 1 beyond
     *  32 bits. */
    static std::vector<Image::Pointer> WaveletForward(Image::Pointer &image,
                                                      unsigned int numberOfLevels,
                                                      unsigned int numberOfBands,
                                                      BorderCondition condition,
                                                      WaveletType wavelet);
  };
} // namespace vexo

#endif
