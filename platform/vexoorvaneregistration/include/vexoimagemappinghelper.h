#ifndef VEXOIMAGEMAPPINGHELPER_H
#define VEXOIMAGEMAPPINGHELPER_H

#include "orvregistrationbase.h"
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

  /** Followed by the registration's class and dimensions. */
  constexpr const char *MappingRegistrationClassText =
    "ImageMappingHelper::map: only a 3-D registration (orv::core::Registration<3,3>) can be mapped with, not ";
  constexpr const char *MappingNoTransformText =
    "ImageMappingHelper::map: the registration's inverse kernel has no transform to map with";
  /** Followed by the result voxel's index. */
  constexpr const char *MappingPointFailureText = "ImageMappingHelper::map: the registration maps no point for the result voxel ";

  namespace ImageMappingHelper
  {
    /** Resamples `input` (2-D or 3-D, one of the eight scalar pixel types) onto the grid of
     *  `resultGeometry` through `registration`, an orv::core::Registration<3,3>: each result voxel
     *  takes the input at the point into which the registration's inverse kernel carries the voxel's
     *  point (mapTargetPoint). The interpolator is `interpolatorType`. The result has the input's
     *  dimension and pixel type (values beyond the type's range are clamped, as ITK's resample filter
     *  does) and lies on the geometry's first D axes: its extent in index units gives the sizes, and
     *  its origin, spacing and direction the rest.
     *
     *  A result voxel whose point falls outside the input gets `paddingValue`; one whose point the
     *  registration cannot map gets `errorValue` (both converted to the pixel type), or, with
     *  `throwOnMappingError`, the call throws vexo::Exception. A kernel around a transform that maps
     *  every point goes through ITK's resample filter.
     *
     *  `throwOnOutOfInputAreaError` true is refused (vexo::Exception), as are a registration of
     *  another class (named in the message), an inverse kernel whose transform is missing, an unknown
     *  interpolator, a missing argument, a non-whole extent and, for the B-spline, an axis of two
     *  voxels (ITK's mirror boundary reads outside such an image); an unsupported image throws
     *  vexo::AccessByItkException. A 2-D image needs a matrix-and-offset inverse kernel that keeps
     *  the third axis apart: its upper-left 2 x 2 block and first two offsets are used. */
    Image::Pointer map(const Image *input,
                       const orv::core::RegistrationBase *registration,
                       bool throwOnOutOfInputAreaError,
                       const double &paddingValue,
                       const BaseGeometry *resultGeometry,
                       bool throwOnMappingError,
                       const double &errorValue,
                       ImageMappingInterpolator::Type interpolatorType);

    /** The same through the registration that `registration` holds. */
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
