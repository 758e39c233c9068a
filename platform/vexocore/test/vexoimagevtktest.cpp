/*
 * Checks the VTK copy that an image makes of one of its volumes: sizes, spacing, origin, scalar
 * type, component count and voxel values. The images are filled with 1, 2, 3 and so on in memory
 * order, so an expected value also tells which voxel, time step, channel or component it came
 * from. The copy is then read back as a flat list of doubles in VTK's own order and compared with
 * the numbers worked out by hand.
 */
#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexogeometry.h"
#include "vexoimageaccessor.h"

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkMatrix3x3.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
  // More than one component makes a VECTOR pixel, otherwise a SCALAR one.
  vexo::PixelType Scalar(itk::IOComponentEnum component, std::size_t components = 1)
  {
    return vexo::MakePixelType(component, components > 1 ? itk::IOPixelEnum::VECTOR : itk::IOPixelEnum::SCALAR,
                               components);
  }

  // T must be the C++ type of the component in `type`: the buffer is cast to it and its byte size
  // divided by sizeof(T) gives the count of values to fill, over all components, time steps and
  // channels.
  template <typename T>
  vexo::Image::Pointer MakeImage(std::vector<unsigned int> dims, vexo::PixelType type, unsigned int channels = 1)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(type, static_cast<unsigned int>(dims.size()), dims.data(), channels);
    vexo::ImageWriteAccessor write(image);
    T *data = static_cast<T *>(write.GetData());
    std::iota(data, data + image->GetByteSize() / sizeof(T), T(1));
    return image;
  }

  template <typename T>
  std::vector<double> Values(vtkImageData *data)
  {
    vtkDataArray *scalars = data->GetPointData()->GetScalars();
    std::vector<double> values;
    // The values are counted per component, so the index is split into tuple and component: with 3
    // components, value 4 is component 1 of tuple 1.
    for (vtkIdType i = 0; i < scalars->GetNumberOfValues(); ++i)
      values.push_back(scalars->GetComponent(i / scalars->GetNumberOfComponents(), i % scalars->GetNumberOfComponents()));
    return values;
  }
} // namespace

TEST(VexoImageVtk, CopiesTheVoxelsWithSizesSpacingAndOriginButNoDirection)
{
  auto image = MakeImage<unsigned short>({3, 2, 2}, Scalar(itk::IOComponentEnum::USHORT));
  // A rotation about z: the view is the grid in index axes, so only spacing and origin carry over.
  auto transform = vexo::BaseGeometry::TransformType::New();
  // The expected spacing is the length of each column: (0, 0.5, 0) gives 0.5, (-2, 0, 0) gives 2
  // and (0, 0, 3) gives 3. The sign and the swapped axes must not show up.
  vexo::BaseGeometry::MatrixType matrix;
  matrix.Fill(0.0);
  matrix(1, 0) = 0.5;
  matrix(0, 1) = -2.0;
  matrix(2, 2) = 3.0;
  transform->SetMatrix(matrix);
  vexo::BaseGeometry::TransformType::OutputVectorType offset;
  offset[0] = 1.0;
  offset[1] = -2.0;
  offset[2] = 4.0;
  transform->SetOffset(offset);
  image->GetGeometry(0)->SetIndexToWorldTransform(transform);

  const vtkSmartPointer<vtkImageData> view = image->GetVtkImageData();
  int dims[3];
  view->GetDimensions(dims);
  EXPECT_EQ(std::vector<int>(dims, dims + 3), (std::vector<int>{3, 2, 2}));
  EXPECT_EQ(std::vector<double>(view->GetSpacing(), view->GetSpacing() + 3), (std::vector<double>{0.5, 2.0, 3.0}));
  EXPECT_EQ(std::vector<double>(view->GetOrigin(), view->GetOrigin() + 3), (std::vector<double>{1.0, -2.0, 4.0}));
  EXPECT_TRUE(view->GetDirectionMatrix()->IsIdentity());
  EXPECT_EQ(view->GetScalarType(), VTK_UNSIGNED_SHORT);
  std::vector<double> expected(12);
  std::iota(expected.begin(), expected.end(), 1.0);
  EXPECT_EQ(Values<unsigned short>(view), expected);

  // A copy: later writes into the image leave the view as it was.
  {
    vexo::ImageWriteAccessor write(image);
    static_cast<unsigned short *>(write.GetData())[0] = 77;
  }
  EXPECT_EQ(view->GetScalarComponentAsDouble(0, 0, 0, 0), 1.0);
}

TEST(VexoImageVtk, PicksTheVolumeChannelAndComponentsAndAddsASliceTo2D)
{
  // 2 x 2 x 1 voxels, 2 time steps, 2 channels: channel 1 starts after the 8 voxels of channel 0.
  auto series = MakeImage<float>({2, 2, 1, 2}, Scalar(itk::IOComponentEnum::FLOAT), 2);
  // A time step has 4 voxels and a channel 8, so step 1 of channel 1 starts after 8 + 4 values, at
  // 13.
  EXPECT_EQ(Values<float>(series->GetVtkImageData(1, 1)), (std::vector<double>{13, 14, 15, 16}));
  EXPECT_EQ(Values<float>(series->GetVtkImageData(0, 0)), (std::vector<double>{1, 2, 3, 4}));
  // Time step and channel count from 0, so 2 is the first index out of range for both.
  EXPECT_THROW(series->GetVtkImageData(2, 0), vexo::Exception);
  EXPECT_THROW(series->GetVtkImageData(0, 2), vexo::Exception);

  auto flat = MakeImage<signed char>({4, 3}, Scalar(itk::IOComponentEnum::CHAR));
  const auto flatView = flat->GetVtkImageData();
  int dims[3];
  flatView->GetDimensions(dims);
  EXPECT_EQ(std::vector<int>(dims, dims + 3), (std::vector<int>{4, 3, 1}));
  // VTK keeps VTK_CHAR and VTK_SIGNED_CHAR apart, so the signed type is asked for by name.
  EXPECT_EQ(flatView->GetScalarType(), VTK_SIGNED_CHAR);

  auto vectors = MakeImage<double>({2, 1, 1}, Scalar(itk::IOComponentEnum::DOUBLE, 3));
  const auto vectorView = vectors->GetVtkImageData();
  EXPECT_EQ(vectorView->GetNumberOfScalarComponents(), 3);
  // Components lie next to each other: voxel 0 holds 1, 2, 3 and voxel 1 holds 4, 5, 6.
  EXPECT_EQ(Values<double>(vectorView), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}
