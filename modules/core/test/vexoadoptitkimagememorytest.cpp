/*
 * Checks how an ITK image's pixel memory passes to a toolkit image. Small slices with known pixel
 * values go through vexo::AdoptItkImageMemory, and the tests then compare buffer addresses, read
 * the pixels back and look at the geometry. Several tests drop the ITK image before reading, so
 * the pixels can only come from memory that the toolkit image holds by then.
 */
#include "vexoadoptitkimagememory.h"

#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace
{
  using SliceType = itk::Image<unsigned short, 2>;

  // 3x2 slice holding 0..5, allocated by ITK's own container
  SliceType::Pointer MakeSlice(unsigned short first = 0)
  {
    auto slice = SliceType::New();
    SliceType::RegionType region;
    region.SetSize({{3, 2}});
    slice->SetRegions(region);
    slice->Allocate();
    // Six pixels run from first to first + 5, so a slice made with 10 holds 10..15 and can't be
    // taken for the default 0..5.
    std::iota(slice->GetBufferPointer(), slice->GetBufferPointer() + 6, first);
    SliceType::SpacingType spacing;
    spacing[0] = 0.5;
    spacing[1] = 2.0;
    slice->SetSpacing(spacing);
    return slice;
  }

  // The accessor ends with the call, so the tests use the result for comparing addresses and don't
  // read through it.
  const void *DataOf(const vexo::Image::Pointer &image)
  {
    vexo::ImageReadAccessor access(image);
    return access.GetData();
  }

  // Copies the voxels while the accessor is alive. The cast is unchecked: the image must hold
  // unsigned short.
  std::vector<unsigned short> PixelsOf(const vexo::Image::Pointer &image)
  {
    vexo::ImageReadAccessor access(image);
    const auto *data = static_cast<const unsigned short *>(access.GetData());
    return std::vector<unsigned short>(data, data + image->GetNumberOfVoxelsPerVolume());
  }

  TEST(AdoptItkImageMemory, TakesOverTheBufferWithoutCopy)
  {
    auto slice = MakeSlice();
    const void *buffer = slice->GetBufferPointer();
    vexo::Image::Pointer image = vexo::AdoptItkImageMemory(slice.GetPointer(), nullptr, nullptr, true);
    ASSERT_TRUE(image.IsNotNull());
    EXPECT_EQ(DataOf(image), buffer);
    // ITK's container has given up freeing the block; otherwise dropping the slice below would
    // take the pixels away from the toolkit image.
    EXPECT_FALSE(slice->GetPixelContainer()->GetContainerManageMemory());
    EXPECT_EQ(image->GetDimension(), 2u);
    EXPECT_EQ(image->GetDimension(0), 3u);
    EXPECT_EQ(image->GetGeometry()->GetSpacing()[1], 2.0);
    slice = nullptr; // the toolkit image is now the only owner
    EXPECT_EQ(PixelsOf(image), (std::vector<unsigned short>{0, 1, 2, 3, 4, 5}));
  }

  TEST(AdoptItkImageMemory, SecondCallWithTheSameBufferChangesNothing)
  {
    auto slice = MakeSlice();
    auto image = vexo::Image::New();
    // The image is described from the slice first, so that the adoption that follows meets an
    // image of the matching layout.
    image->InitializeByItk(slice.GetPointer(), 1);
    auto first = vexo::AdoptItkImageMemory(slice.GetPointer(), image.GetPointer(), nullptr, true);
    EXPECT_EQ(first.GetPointer(), image.GetPointer());
    // a second adoption of the same block would free it twice (the sanitizer build checks this)
    auto second = vexo::AdoptItkImageMemory(slice.GetPointer(), image.GetPointer(), nullptr, false);
    EXPECT_EQ(second.GetPointer(), image.GetPointer());
    EXPECT_EQ(DataOf(image), slice->GetBufferPointer());
    slice = nullptr;
    EXPECT_EQ(PixelsOf(image)[5], 5);
  }

  TEST(AdoptItkImageMemory, ImageWithAnotherBufferIsReinitialized)
  {
    // a 1x1 image with its own memory first
    auto image = vexo::Image::New();
    const unsigned int one[] = {1, 1};
    image->InitializeLayout(vexo::ScalarPixelTypeOf<unsigned short>(), 2, one);
    // The result is dropped; the call is there for its read access to the image's own buffer
    // before the adoption replaces it.
    DataOf(image);
    auto slice = MakeSlice(10);
    auto result = vexo::AdoptItkImageMemory(slice.GetPointer(), image.GetPointer(), nullptr, false);
    // The caller's object is refilled, not exchanged, so pointers to it stay good.
    EXPECT_EQ(result.GetPointer(), image.GetPointer());
    EXPECT_EQ(image->GetDimension(0), 3u);
    EXPECT_EQ(DataOf(image), slice->GetBufferPointer());
    slice = nullptr;
    EXPECT_EQ(PixelsOf(image), (std::vector<unsigned short>{10, 11, 12, 13, 14, 15}));
  }

  TEST(AdoptItkImageMemory, GeometryIsCloned)
  {
    auto geometry = vexo::BaseGeometry::New();
    auto origin = geometry->GetOrigin();
    origin[0] = 7;
    geometry->SetOrigin(origin);
    auto slice = MakeSlice();
    auto image = vexo::AdoptItkImageMemory(slice.GetPointer(), nullptr, geometry.GetPointer(), true);
    origin[0] = -3;
    geometry->SetOrigin(origin); // the image keeps its own copy
    EXPECT_EQ(image->GetGeometry()->GetOrigin()[0], 7);
  }

  TEST(AdoptItkImageMemory, BorrowedBufferIsCopied)
  {
    // the ITK image only borrows this vector's memory: ownership cannot pass on
    std::vector<double> pixels = {1.5, 2.5, 3.5, 4.5};
    using DoubleImage = itk::Image<double, 2>;
    auto borrowed = DoubleImage::New();
    DoubleImage::RegionType region;
    region.SetSize({{2, 2}});
    borrowed->SetRegions(region);
    // The last argument, false, tells the container not to free the memory, which remains the
    // vector's.
    borrowed->GetPixelContainer()->SetImportPointer(pixels.data(), pixels.size(), false);
    auto image = vexo::AdoptItkImageMemory(borrowed.GetPointer(), nullptr, nullptr, false);
    EXPECT_NE(DataOf(image), static_cast<const void *>(pixels.data()));
    // Four values fit the existing storage, so this overwrites the borrowed memory itself: a
    // shared buffer would now give 0 instead of 4.5.
    pixels.assign(4, 0.0);
    vexo::ImageReadAccessor access(image);
    EXPECT_EQ(static_cast<const double *>(access.GetData())[3], 4.5);
  }
} // namespace
