/*
 * Gives the toolkit image its layout and geometry from an ITK image, without touching voxels.
 * Sizes and pixel type go to InitializeLayout first, because the geometry steps read the stored
 * dimensions. Spacing and direction are then corrected and combined into one index-to-world
 * matrix, which passes from the first slice to the slice stack and on to the time geometry.
 * ItkImageToVexoImage and AdoptItkImageMemory call this first and supply the buffer afterwards.
 */
#ifndef VEXOIMAGE_H
#define VEXOIMAGE_H

#include <itkImage.h>
#include <itkVectorImage.h>
#include <itkMatrix.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include "quolog.h"
#include "vexocoreimage.h"
#include "vexoeps.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  /** Texts of the geometry corrections made when an ITK image becomes a toolkit image. */
  constexpr const char *IllegalSpacingPrefix = "Illegal value of itk::Image::GetSpacing()[";
  constexpr const char *IllegalSpacingInfix = "]=";
  constexpr const char *IllegalSpacingInverted = ". Using inverted value ";
  constexpr const char *IllegalSpacingReplaced = ". Using 1.0 instead.";
  constexpr const char *IllegalDirectionPrefix = "Illegal matrix returned by itk::Image::GetDirection():";
  constexpr const char *IllegalDirectionSuffix = " Using identity instead.";
  constexpr const char *InitializeByItkFunction = "vexo::Image::InitializeByItk";

  // A null source returns before anything changes. A non-negative sDim or tDim replaces the slice
  // or time-step count, provided the source has that axis; -1 keeps the source's own.
  template <typename ItkImageType>
  void Image::InitializeByItk(const ItkImageType *itkImage, int channels, int tDim, int sDim)
  {
    if (itkImage == nullptr)
      return;
    constexpr unsigned int D = ItkImageType::ImageDimension;
    using InternalPixelType = typename ItkImageType::InternalPixelType;

    m_Dimension = D;
    const auto size = itkImage->GetLargestPossibleRegion().GetSize();
    // At least four entries, padded with 1: a 256 x 128 image gives 256, 128, 1, 1, that is one
    // slice and one time step.
    std::unique_ptr<unsigned int[]> dimensions(new unsigned int[std::max(D, 4u)]);
    for (unsigned int j = 0; j < std::max(D, 4u); ++j)
      dimensions[j] = j < D ? static_cast<unsigned int>(size[j]) : 1u;
    if (D > 2 && sDim >= 0)
      dimensions[2] = static_cast<unsigned int>(sDim);
    if (D > 3 && tDim >= 0)
      dimensions[3] = static_cast<unsigned int>(tDim);

    // An itk::VectorImage keeps its components in one buffer: the toolkit sees a vector pixel.
    PixelType pixelType = ScalarPixelTypeOf<InternalPixelType>(itkImage->GetNumberOfComponentsPerPixel());
    if constexpr (std::is_same_v<ItkImageType, itk::VectorImage<InternalPixelType, D>>)
      pixelType = PixelType(pixelType.GetComponentType(),
                            itk::IOPixelEnum::VECTOR,
                            pixelType.GetBytesPerComponent(),
                            pixelType.GetNumberOfComponents(),
                            pixelType.GetComponentTypeAsString(),
                            "");
    this->InitializeLayout(pixelType,
                           D,
                           dimensions.get(),
                           static_cast<unsigned int>(channels));
    // InitializeLayout keeps the sizes it was given; entries 2 and 3 are the slice and time-step counts.
    const unsigned int d = this->GetDimension();
    // The matrix is spatial, so the spacing, origin and direction of a fourth axis are left out.
    const unsigned int n = std::min(d, 3u);

    const auto &itkSpacing = itkImage->GetSpacing();
    const auto &itkOrigin = itkImage->GetOrigin();
    const auto &itkDirection = itkImage->GetDirection();
    Vector3D spacing;
    Point3D origin;
    spacing.Fill(1.0);
    origin.Fill(0.0);
    for (unsigned int i = 0; i < n; ++i)
    {
      spacing[i] = itkSpacing[i];
      origin[i] = itkOrigin[i];
    }

    BaseGeometry::MatrixType matrix;
    matrix.SetIdentity();
    bool directionValid = true;
    for (unsigned int i = 0; i < n; ++i)
    {
      double columnSum = 0.0;
      for (unsigned int r = 0; r < n; ++r)
        columnSum += std::abs(itkDirection[r][i]);
      // One column that is zero within eps discards the whole direction. For a 4-D image only the
      // upper 3 x 3 part is summed, so an axis pointing purely along the fourth one gives 0.
      if (eps > columnSum)
        directionValid = false;

      // Only the third axis of a single-slice image has its sign flipped: -2.5 becomes 2.5 there,
      // but 1.0 on another axis or with several slices. Values closer to zero than eps become 1.0
      // everywhere.
      if (spacing[i] < -eps && i == 2 && m_Dimensions[2] == 1)
      {
        quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, InitializeByItkFunction)
          << IllegalSpacingPrefix << i << IllegalSpacingInfix << spacing[i] << IllegalSpacingInverted << -spacing[i];
        spacing[i] = -spacing[i];
      }
      else if (spacing[i] < eps)
      {
        quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, InitializeByItkFunction)
          << IllegalSpacingPrefix << i << IllegalSpacingInfix << spacing[i] << IllegalSpacingReplaced;
        spacing[i] = 1.0;
      }
    }

    if (directionValid)
    {
      // Each column is scaled by its axis's corrected spacing: an identity direction with spacing
      // 0.5, 0.5, 2 gives that diagonal. For a 2-D image the third row and column stay identity.
      for (unsigned int r = 0; r < n; ++r)
        for (unsigned int c = 0; c < n; ++c)
          matrix[r][c] = itkDirection[r][c] * spacing[c];
    }
    else
    {
      itk::Matrix<double, D, D> shownDirection = itkDirection;
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, InitializeByItkFunction)
        << IllegalDirectionPrefix << shownDirection << IllegalDirectionSuffix;
      for (unsigned int r = 0; r < n; ++r)
        for (unsigned int c = 0; c < n; ++c)
          matrix[r][c] = r == c ? spacing[c] : 0.0;
    }

    // Slice 0 needs its origin and matrix before InitializeUniformSlices receives it as the
    // pattern for the stack.
    BaseGeometry *sliceGeometry = this->GetSlicedGeometry(0)->GetSliceGeometry(0);
    sliceGeometry->SetOrigin(origin);
    sliceGeometry->GetIndexToWorldTransform()->SetMatrix(matrix);
    SlicedGeometry3D *slicedGeometry = this->GetSlicedGeometry(0);
    slicedGeometry->InitializeUniformSlices(sliceGeometry, m_Dimensions[2]);
    slicedGeometry->SetSpacing(spacing, false);

    auto timeGeometry = ProportionalTimeGeometry::New();
    timeGeometry->Initialize(slicedGeometry, m_Dimensions[3]);
    this->SetTimeGeometry(timeGeometry);
    this->Initialize();
  }
} // namespace vexo

#endif
