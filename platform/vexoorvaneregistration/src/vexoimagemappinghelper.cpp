/*
 * Maps an image through a registration onto the grid of a result geometry. The arguments are
 * checked first, then the inverse kernel decides the path: 2-D images use a planar cut of its
 * matrix and offset, 3-D images use its transform directly, and kernels without a usable transform
 * are asked point by point. AccessByItk supplies the typed view of the input, and MakeGrid turns
 * the geometry into an ITK grid of the same dimension. The wrapper overload only unpacks its
 * registration and calls the other one.
 */
#include "vexoimagemappinghelper.h"

#include <itkAffineTransform.h>

#include <cmath>
#include <type_traits>

#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagemappingkernel.h"
#include "orvtransformregistration.h"

namespace vexo
{
  namespace
  {
    /** The result grid on the geometry's first D axes. A 2-D grid keeps the in-plane rotation only
     *  when the third axis is untouched by it, as the 2-D view of an image does. */
    template <unsigned int D>
    typename itk::ImageBase<D>::Pointer MakeGrid(const BaseGeometry *geometry)
    {
      // Bounds come as a lower and an upper value per axis, in index units: entries 0 and 1 belong
      // to the first axis, 2 and 3 to the second.
      const BaseGeometry::BoundsArrayType &bounds = geometry->GetBounds();
      const Vector3D spacing = geometry->GetSpacing();
      const BaseGeometry::MatrixType matrix = geometry->GetIndexToWorldTransform()->GetMatrix();
      Point3D firstIndex;
      firstIndex.Fill(0.0);

      typename itk::ImageBase<D>::SizeType size;
      typename itk::ImageBase<D>::SpacingType gridSpacing;
      for (unsigned int axis = 0; axis < D; ++axis)
      {
        // The extent is the number of voxels: bounds of 2 and 10 give a size of 8.
        const double extent = bounds[2 * axis + 1] - bounds[2 * axis];
        // The range test is written as a negation so that NaN, which fails every comparison, is
        // refused too. A fractional extent such as 7.5 is refused because it is no whole number of
        // voxels.
        if (!(extent >= 1.0 && extent <= 4294967295.0) || extent != std::floor(extent))
          vexoThrow() << MappingGridSizeText << axis << " (" << extent << ")";
        size[axis] = static_cast<itk::SizeValueType>(extent);
        gridSpacing[axis] = spacing[axis];
        // A lower bound other than zero moves the origin: with bounds 2 to 10 the grid starts at
        // the world position of index 2. Axes beyond D stay at index 0.
        firstIndex[axis] = bounds[2 * axis];
      }
      const Point3D firstPoint = geometry->IndexToWorld(firstIndex);

      typename itk::ImageBase<D>::PointType origin;
      typename itk::ImageBase<D>::DirectionType direction;
      direction.SetIdentity();
      // The comparison with zero is exact. A 2-D grid from a geometry with any tilt out of the
      // plane falls back to the identity direction, while a 3-D grid takes the matrix as it is.
      const bool directionApplies =
        D != 2 || (matrix[0][2] == 0.0 && matrix[1][2] == 0.0 && matrix[2][0] == 0.0 && matrix[2][1] == 0.0);
      for (unsigned int r = 0; r < D; ++r)
      {
        origin[r] = firstPoint[r];
        // The matrix columns carry the spacing, which ITK keeps separately, so it is divided out:
        // an entry of 2.0 in a column with spacing 2.0 becomes 1.0.
        for (unsigned int c = 0; directionApplies && c < D; ++c)
          direction[r][c] = matrix[r][c] / spacing[c];
      }

      auto grid = itk::ImageBase<D>::New();
      grid->SetRegions(typename itk::ImageBase<D>::RegionType(size));
      grid->SetSpacing(gridSpacing);
      grid->SetOrigin(origin);
      grid->SetDirection(direction);
      return grid;
    }

    using TransformKernel = orv::core::RegistrationKernel<3, 3>;

    /** The 2-D view of a matrix-and-offset kernel that does not mix the third axis into the first
     *  two: its upper-left block and first two offsets. */
    itk::Transform<double, 2, 2>::ConstPointer PlanarTransform(const TransformKernel *kernel)
    {
      TransformKernel::MatrixType matrix;
      TransformKernel::OutputVectorType offset;
      // The kernel is null here when the registration's inverse kernel is of another class, so
      // such a registration cannot map 2-D images.
      if (kernel == nullptr || !kernel->getAffineMatrixAndOffset(matrix, offset))
        vexoThrow() << Mapping2DTransformText;
      // A rotation about the third axis passes and one about the first is refused. The third
      // diagonal entry and the third offset are not looked at and have no effect on the 2-D
      // result.
      if (matrix[0][2] != 0.0 || matrix[1][2] != 0.0 || matrix[2][0] != 0.0 || matrix[2][1] != 0.0)
        vexoThrow() << Mapping2DTransformText;
      auto planar = itk::AffineTransform<double, 2>::New();
      itk::AffineTransform<double, 2>::MatrixType planarMatrix;
      itk::AffineTransform<double, 2>::OutputVectorType planarOffset;
      for (unsigned int r = 0; r < 2; ++r)
      {
        for (unsigned int c = 0; c < 2; ++c)
          planarMatrix[r][c] = matrix[r][c];
        planarOffset[r] = offset[r];
      }
      // SetMatrix recomputes the offset from the transform's centre and translation, so the offset
      // has to be set after it.
      planar->SetMatrix(planarMatrix);
      planar->SetOffset(planarOffset);
      return planar.GetPointer();
    }
  } // namespace

  Image::Pointer ImageMappingHelper::map(const Image *input,
                                         const orv::core::RegistrationBase *registration,
                                         bool throwOnOutOfInputAreaError,
                                         const double &paddingValue,
                                         const BaseGeometry *resultGeometry,
                                         bool throwOnMappingError,
                                         const double &errorValue,
                                         ImageMappingInterpolator::Type interpolatorType)
  {
    if (input == nullptr || registration == nullptr || resultGeometry == nullptr)
      vexoThrow() << MappingMissingArgumentText;
    // A request for this check is refused outright, so the caller learns that it does not happen.
    if (throwOnOutOfInputAreaError)
      vexoThrow() << MappingOutOfAreaCheckText;
    // This range test relies on NearestNeighbour being the first enumerator and WSincWelch the
    // last; a new one outside that range would be refused here.
    if (interpolatorType < ImageMappingInterpolator::NearestNeighbour || interpolatorType > ImageMappingInterpolator::WSincWelch)
      vexoThrow() << MappingUnknownInterpolatorText << static_cast<int>(interpolatorType);
    // Input of either dimension needs a 3-D registration; 2-D images use its planar part.
    const auto *registration3D = dynamic_cast<const orv::algorithm::Registration3D *>(registration);
    if (registration3D == nullptr)
      vexoThrow() << MappingRegistrationClassText << registration->GetNameOfClass() << " (" << registration->getMovingDimensions()
                  << "-D moving, " << registration->getTargetDimensions() << "-D target space)";

    // A kernel around a transform without a null vector maps every point: ITK's resample filter
    // reads the transform itself. Other kernels are asked point by point.
    const auto *kernel = dynamic_cast<const TransformKernel *>(registration3D->getInverseKernel());
    // The transform has to be prepared before getTransformModel is read below.
    if (kernel != nullptr && !kernel->checkAndPrepareTransform())
      vexoThrow() << MappingNoTransformText;
    // Null here means that 3-D input takes the point-by-point path.
    const TransformKernel::TransformType *transform = kernel != nullptr && !kernel->usesNullVector() ? kernel->getTransformModel() : nullptr;

    Image::Pointer result;
    AccessByItk(input, [&](auto *view) {
      using ImageType = std::remove_pointer_t<decltype(view)>;
      constexpr unsigned int D = ImageType::ImageDimension;
      // Only a length of exactly 2 is refused for BSpline3; an axis of 1 or 3 voxels passes this
      // test.
      if (interpolatorType == ImageMappingInterpolator::BSpline3)
        for (unsigned int axis = 0; axis < D; ++axis)
          if (view->GetLargestPossibleRegion().GetSize()[axis] == 2)
            vexoThrow() << MappingBSplineSizeText << axis;
      const auto grid = MakeGrid<D>(resultGeometry);
      // The choice on D is made at compile time, since a 3-D transform does not fit the 2-D
      // instance. errorValue and throwOnMappingError matter in the last branch only, because the
      // other two go through a transform that maps every point.
      if constexpr (D == 2)
        result = MapImageToGrid<typename ImageType::PixelType, D>(view, PlanarTransform(kernel), paddingValue, grid, interpolatorType);
      else if (transform != nullptr)
        result = MapImageToGrid<typename ImageType::PixelType, D>(view, transform, paddingValue, grid, interpolatorType);
      else
        result = MapImageThroughRegistration<typename ImageType::PixelType>(
          view, registration3D, paddingValue, errorValue, throwOnMappingError, grid, interpolatorType);
    });
    return result;
  }

  Image::Pointer ImageMappingHelper::map(const Image *input,
                                         const ORVRegistrationWrapper *registration,
                                         bool throwOnOutOfInputAreaError,
                                         const double &paddingValue,
                                         const BaseGeometry *resultGeometry,
                                         bool throwOnMappingError,
                                         const double &errorValue,
                                         ImageMappingInterpolator::Type interpolatorType)
  {
    if (registration == nullptr)
      vexoThrow() << MappingMissingArgumentText;
    // A wrapper that holds no registration passes null on, which the other overload refuses with
    // the same text as a null wrapper.
    return map(input, registration->GetRegistration(), throwOnOutOfInputAreaError, paddingValue, resultGeometry,
               throwOnMappingError, errorValue, interpolatorType);
  }
} // namespace vexo
