/*
 * Checks that Convert2Dto3DImageFilter turns a 2-D image into a 3-D image of one slice, passes a
 * 3-D image on unchanged and throws for 1-D and 4-D input. Numbered builds an input whose voxel
 * values are their own positions in the buffer, so a shifted or reordered copy fails the byte
 * comparison. Convert runs the filter, and ExpectSameVoxelsAndGrid compares pixel type, bytes,
 * origin and spacing of input and output.
 */
#include "vexoconvert2dto3dimagefilter.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
  const vexo::PixelType ShortPixels = vexo::MakePixelType(itk::IOComponentEnum::SHORT, itk::IOPixelEnum::SCALAR, 1);

  /** An image of short voxels 0, 1, 2, ... with spacing (0.5, 2, ...) and origin (10, 20, ...). */
  vexo::Image::Pointer Numbered(std::vector<unsigned int> sizes)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(ShortPixels, static_cast<unsigned int>(sizes.size()), sizes.data());
    vexo::BaseGeometry *geometry = image->GetGeometry(0);
    vexo::Vector3D spacing;
    // Below three dimensions the z spacing is 1 and the z origin 0, which is also what the
    // one-slice output is expected to carry.
    spacing[0] = 0.5, spacing[1] = 2.0, spacing[2] = sizes.size() > 2 ? 3.0 : 1.0;
    geometry->SetSpacing(spacing);
    vexo::Point3D origin;
    origin[0] = 10, origin[1] = 20, origin[2] = sizes.size() > 2 ? 30 : 0;
    geometry->SetOrigin(origin);
    vexo::ImageWriteAccessor write(image);
    auto *voxels = static_cast<short *>(write.GetData());
    // The count per volume leaves out the time steps: for {2, 2, 2, 2} the 8 voxels of a volume
    // are doubled to number all 16.
    for (std::uint64_t v = 0; v < image->GetNumberOfVoxelsPerVolume() * (sizes.size() > 3 ? sizes[3] : 1); ++v)
      voxels[v] = static_cast<short>(v);
    return image;
  }

  vexo::Image::Pointer Convert(const vexo::Image *input)
  {
    auto filter = vexo::Convert2Dto3DImageFilter::New();
    filter->SetInput(input);
    filter->Update();
    return filter->GetOutput();
  }

  void ExpectSameVoxelsAndGrid(const vexo::Image *input, const vexo::Image *output)
  {
    EXPECT_EQ(output->GetPixelType(0), input->GetPixelType(0));
    // This has to be an ASSERT: memcmp below reads the input's byte count from both buffers and
    // would run past the end of a shorter output.
    ASSERT_EQ(output->GetByteSize(), input->GetByteSize());
    vexo::ImageReadAccessor a(input), b(output);
    EXPECT_EQ(std::memcmp(a.GetData(), b.GetData(), input->GetByteSize()), 0);
    EXPECT_EQ(output->GetGeometry(0)->GetOrigin(), input->GetGeometry(0)->GetOrigin());
    EXPECT_EQ(output->GetGeometry(0)->GetSpacing(), input->GetGeometry(0)->GetSpacing());
  }

  TEST(Convert2Dto3DImageFilterTest, MakesA2DImageOneSliceOfThreeDimensions)
  {
    const vexo::Image::Pointer input = Numbered({4, 3});
    const vexo::Image::Pointer output = Convert(input);
    ASSERT_EQ(output->GetDimension(), 3u);
    EXPECT_EQ(output->GetDimension(0), 4u);
    EXPECT_EQ(output->GetDimension(1), 3u);
    EXPECT_EQ(output->GetDimension(2), 1u);
    EXPECT_EQ(output->GetGeometry(0)->GetSpacing()[2], 1.0);
    ExpectSameVoxelsAndGrid(input, output);
  }

  TEST(Convert2Dto3DImageFilterTest, PassesA3DImageUnchanged)
  {
    const vexo::Image::Pointer input = Numbered({2, 3, 4});
    const vexo::Image::Pointer output = Convert(input);
    ASSERT_EQ(output->GetDimension(), 3u);
    EXPECT_EQ(output->GetDimension(2), 4u);
    ExpectSameVoxelsAndGrid(input, output);
  }

  TEST(Convert2Dto3DImageFilterTest, RefusesOtherDimensions)
  {
    for (const std::vector<unsigned int> &sizes : {std::vector<unsigned int>{5}, std::vector<unsigned int>{2, 2, 2, 2}})
    {
      auto filter = vexo::Convert2Dto3DImageFilter::New();
      filter->SetInput(Numbered(sizes));
      EXPECT_THROW(filter->Update(), vexo::Exception) << sizes.size();
    }
  }
} // namespace
