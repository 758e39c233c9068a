#ifndef VEXOIMAGEMAPPINGHELPER_H
#define VEXOIMAGEMAPPINGHELPER_H

#include "vexocoreimage.h"
#include "vexogeometry.h"
#include "vexoorvregistrationwrapper.h"

namespace vexo
{
  namespace ImageMappingInterpolator
  {
    /** The interpolation of a mapping. UserDefined is listed for completeness and is refused. The
     *  underlying int lets a caller pass any number, which the mapping then refuses. */
    enum Type : int
    {
      UserDefined = 0,
      NearestNeighbour = 1,
      Linear = 2,
      BSpline3 = 3,
      WSincHamming = 4,
      WSincWelch = 5
    };
  } // namespace ImageMappingInterpolator

  /** Texts of the mapping's errors; the interpolator, extent and B-spline texts are followed by
   *  the offending value or axis. */
  constexpr const char *MappingUnknownInterpolatorText = "ImageMappingHelper::map: unknown interpolator ";
  constexpr const char *MappingGridSizeText = "ImageMappingHelper::map: the result geometry's extent is not a whole number of voxels on axis ";
  constexpr const char *MappingMissingArgumentText = "ImageMappingHelper::map: no image, registration or result geometry given";
  constexpr const char *MappingOutOfAreaCheckText =
    "ImageMappingHelper::map: the check for result voxels outside the input is not available";
  constexpr const char *MappingBSplineSizeText =
    "ImageMappingHelper::map: B-spline interpolation needs 1 or at least 3 voxels along an axis, not 2, on axis ";
  constexpr const char *Mapping2DTransformText =
    "ImageMappingHelper::map: a 2-D image needs a matrix-and-offset registration that keeps the third axis apart";

  namespace ImageMappingHelper
  {
    /** Resamples `input` (2-D or 3-D, one of the eight scalar pixel types) onto the grid of
     *  `resultGeometry` through `registration`, with ITK's resample filter and the interpolator
     *  `interpolatorType`. The result has the input's dimension and pixel type (values beyond the
     *  type's range are clamped by ITK) and lies on the geometry's first D axes: its extent in index
     *  units gives the sizes, and its origin, spacing and direction the rest. A result voxel whose
     *  point falls outside the input gets `paddingValue` (converted to the pixel type).
     *
     *  A transform cannot fail to map a point, so `throwOnMappingError` and `errorValue` never come
     *  into play. `throwOnOutOfInputAreaError` true is refused (vexo::Exception), as are an unknown
     *  interpolator, a missing argument, a non-whole extent and, for the B-spline, an axis of
     *  two voxels (ITK's mirror boundary reads outside such an image); an unsupported image throws
     *  vexo::AccessByItkException. For a 2-D image the transform's upper-left 2 x 2 block and the
     *  first two offsets are used. */
    Image::Pointer map(const Image *input,
                       const ORVRegistrationWrapper *registration,
                       bool throwOnOutOfInputAreaError,
                       const double &paddingValue,
                       const BaseGeometry *resultGeometry,
                       bool throwOnMappingError,
                       const double &errorValue,
                       ImageMappingInterpolator::Type interpolatorType);
  } // namespace ImageMappingHelper
} // namespace vexo

#endif
