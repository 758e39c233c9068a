/*
 * Runs the Laplacian of Gaussian, the image pyramid and the resampling of images and masks. Each
 * entry point checks the image handle first. Typed work goes through AccessByItk, which calls a
 * generic lambda with a view of the image, and the Execute function inside it leaves its output in
 * a local variable captured by reference. Resampling instead computes a target grid on a cloned
 * geometry and maps the image onto it with an identity registration. ResampleMask builds on
 * ResampleImage and adds a threshold where interpolation can produce fractions.
 */
#include "vexotransformationoperation.h"

#include <cmath>
#include <limits>

#include "vexoarithmeticoperation.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagehandlecheck.h"
#include "vexotransformationkernels.h"

namespace vexo
{
  namespace
  {
    /** Most pyramid levels: ITK shifts 1 by levels - 1 in 32 bits for the first shrink factor. */
    constexpr unsigned int MaximumPyramidLevels = 32;
    /** Quotients this close to a whole number (relative) count as that number in the grid. */
    constexpr double GridSnapTolerance = 1e-9;

    /** The image under read access: the dispatch's views of it are read only. */
    const Image *ForReading(const Image::Pointer &image) { return image.GetPointer(); }

    /** x, or the whole number within the snap tolerance of it. */
    double SnapToWhole(double x)
    {
      // Rounding noise would otherwise cost or add a voxel: 0.3 / 0.1 gives 2.9999999999999996,
      // which floor would turn into 2. NaN and infinity fail the comparison and come back
      // unchanged.
      const double whole = std::round(x);
      return std::fabs(x - whole) <= GridSnapTolerance * std::fabs(x) ? whole : x;
    }

    /** Puts the new grid on `geometry` (a copy of the image's): spacing, origin and bounds of all
     *  three axes. Checks the D axes that the mapping reads: each needs a whole voxel, and the grid
     *  must be addressable with `bytesPerVoxel`. */
    void ComputeResampleGrid(BaseGeometry &geometry,
                             const Image &image,
                             const Vector3D &requested,
                             GridInterpolationPositionType position,
                             std::size_t bytesPerVoxel)
    {
      const BaseGeometry::BoundsArrayType oldBounds = geometry.GetBounds();
      const Vector3D oldSpacing = geometry.GetSpacing();
      BaseGeometry::BoundsArrayType bounds{};
      Vector3D spacing;
      // Kept in double so that the product of the extents cannot wrap around before it is compared
      // with 2^64.
      double bytes = static_cast<double>(bytesPerVoxel);
      for (unsigned int axis = 0; axis < 3; ++axis)
      {
        const double o = oldSpacing[axis];
        const double m = oldBounds[2 * axis + 1];
        const double s = requested[axis];
        // A requested spacing that is zero, negative or NaN keeps the old spacing of the axis.
        double p = o;
        if (s > 0.0)
        {
          p = s;
          if (position == SameSize)
          {
            // SameSize stretches the spacing until whole voxels fill the old extent: 10 voxels of
            // 1.0 with 3.0 requested give floor(3.33) = 3 voxels of 3.33. An axis the image lacks
            // counts as one voxel.
            const double voxels = axis < image.GetDimension() ? image.GetDimension(static_cast<int>(axis)) : 1.0;
            const double extent = voxels * o;
            const double count = std::floor(SnapToWhole(extent / s));
            // A request larger than the extent gives count 0; the axis then becomes one voxel as
            // wide as the extent.
            p = extent / (count >= 1.0 ? count : 1.0);
          }
        }
        // Rounded up, so that a partly filled last voxel is kept: 10 voxels of 1.0 at spacing 3.0
        // become 4.
        const double q = std::ceil(SnapToWhole(o * m / p));
        if (axis < image.GetDimension())
        {
          // Written as a negation so that a NaN count is refused too.
          if (!(q >= 1.0))
            vexoThrow() << ResampleGridSizeText << axis << " (spacing " << p << ")";
          bytes *= q;
          if (!(q <= std::numeric_limits<unsigned int>::max() && bytes < 18446744073709551616.0))
            vexoThrow() << ResampleGridTooLargeText << axis << " is " << q;
        }
        spacing[axis] = p;
        bounds[2 * axis] = 0.0;
        bounds[2 * axis + 1] = q;
      }

      Point3D origin = geometry.GetOrigin();
      // Half the change in extent comes off the old origin: growing from 10 to 12 moves it by -1.
      // The other positions leave the origin alone.
      if (position == CenterAligned)
        for (unsigned int axis = 0; axis < 3; ++axis)
          origin[axis] -= 0.5 * (spacing[axis] * bounds[2 * axis + 1] - oldBounds[2 * axis + 1] * oldSpacing[axis]);
      geometry.SetSpacing(spacing, false);
      geometry.SetOrigin(origin);
      geometry.SetBounds(bounds);
    }
  } // namespace

  Image::Pointer TransformationOperation::LaplacianOfGaussian(Image::Pointer &image, double sigma, bool asDouble)
  {
    CheckImageHandle(image, "vexo::TransformationOperation::LaplacianOfGaussian");
    Image::Pointer result;
    AccessByItk(ForReading(image), [&](auto *view) { ExecuteLaplacianOfGaussian(view, sigma, asDouble, result); });
    return result;
  }

  std::vector<Image::Pointer> TransformationOperation::MultiResolution(Image::Pointer &image,
                                                                       unsigned int numberOfLevels,
                                                                       bool asDouble)
  {
    CheckImageHandle(image, "vexo::TransformationOperation::MultiResolution");
    // Refused before any pixel access, so a bad count costs no computation.
    if (numberOfLevels > MaximumPyramidLevels)
      vexoThrow() << PyramidLevelsText << numberOfLevels;
    std::vector<Image::Pointer> result;
    AccessByItk(ForReading(image),
                [&](auto *view) { ExecuteMultiResolution(view, numberOfLevels, asDouble, result); });
    return result;
  }

  Image::Pointer TransformationOperation::ResampleImage(Image::Pointer &image,
                                                        Vector3D spacing,
                                                        ImageMappingInterpolator::Type interpolator,
                                                        GridInterpolationPositionType position,
                                                        bool asDouble,
                                                        bool round)
  {
    CheckImageHandle(image, "vexo::TransformationOperation::ResampleImage");
    // The double copy is a new image: the caller's keeps its pixel type.
    Image::Pointer mapped = image;
    if (asDouble)
    {
      mapped = nullptr;
      AccessByItk(ForReading(image), [&](auto *view) { ExecuteCastToDouble(view, mapped); });
    }

    // Time step 0 supplies the geometry. The grid is written to the clone, so the caller's image
    // keeps its own.
    itk::LightObject::Pointer clone = image->GetGeometry(0)->Clone();
    BaseGeometry::Pointer geometry = dynamic_cast<BaseGeometry *>(clone.GetPointer());
    // The pixel size is taken from the mapped image, not the input, because the cast can make the
    // voxels larger.
    ComputeResampleGrid(*geometry, *image, spacing, position, mapped->GetPixelType(0).GetSize());

    Image::Pointer result;
    {
      const ORVRegistrationWrapper::Pointer registration = GenerateIdentityRegistration3D();
      // The identity registration moves nothing, so only the sampling grid changes.
      result = ImageMappingHelper::map(mapped, registration, false, 0.0, geometry, false, 0.0, interpolator);
    }
    if (!round)
      return result;
    Image::Pointer rounded;
    AccessByItk(ForReading(result), [&](auto *view) { ExecuteRoundToPixelType(view, rounded); });
    return rounded;
  }

  Image::Pointer TransformationOperation::ResampleMask(Image::Pointer &image,
                                                       Vector3D spacing,
                                                       ImageMappingInterpolator::Type interpolator,
                                                       GridInterpolationPositionType position)
  {
    CheckImageHandle(image, "vexo::TransformationOperation::ResampleMask");
    // Nearest neighbour copies existing mask values, so it needs neither the detour through double
    // nor the threshold.
    if (interpolator == ImageMappingInterpolator::NearestNeighbour)
      return ResampleImage(image, spacing, interpolator, position, false, false);
    // Other interpolators mix neighbouring values; the fractions stay in double and unrounded so
    // that the threshold can decide on them.
    Image::Pointer resampled = ResampleImage(image, spacing, interpolator, position, true, false);
    Image::Pointer result;
    AccessByItk(ForReading(resampled), [&](auto *view) { ExecuteThresholdMask(view, result); });
    return result;
  }
} // namespace vexo
