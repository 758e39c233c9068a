#ifndef VEXOTRANSFORMATIONOPERATION_H
#define VEXOTRANSFORMATIONOPERATION_H

#include <utility>
#include <vector>

#include "vexocoreimage.h"

namespace vexo
{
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

  // ---- End of wavelets ------------------------------------------------------------------------------

  /** Image transformations: every function returns new images and leaves its input unchanged. */
  class TransformationOperation
  {
  public:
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
