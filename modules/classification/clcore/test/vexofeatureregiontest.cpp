#include "vexofeatureregion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "globalimagefeaturetesthelpers.h"
#include "vexoimageaccessor.h"

namespace
{
  using globalimagefeaturetest::MakeVolume;
  using vexo::FeatureRegion;
  using Index = itk::Index<3>;

  /** Switches the region step off for one test and back on at its end. */
  struct WholeImageModeGuard
  {
    explicit WholeImageModeGuard(bool on) { FeatureRegion::SetWholeImageMode(on); }
    ~WholeImageModeGuard() { FeatureRegion::SetWholeImageMode(false); }
  };

  itk::Size<3> Size3(itk::SizeValueType x, itk::SizeValueType y, itk::SizeValueType z)
  {
    itk::Size<3> size;
    size[0] = x;
    size[1] = y;
    size[2] = z;
    return size;
  }

  /** A volume whose voxel (x, y, z) holds 10000 z + 100 y + x, so a crop shows where it came from. */
  vexo::Image::Pointer Positions(const itk::Size<3> &size)
  {
    return MakeVolume<int>(size, [](const Index &i) { return int(10000 * i[2] + 100 * i[1] + i[0]); },
                           itk::Vector<double, 3>(0.5));
  }

  /** A mask that is `value` at the listed voxels and 0 elsewhere. */
  template <typename T>
  vexo::Image::Pointer MaskAt(const itk::Size<3> &size, const std::vector<Index> &inside, T value = T(1))
  {
    return MakeVolume<T>(size, [&](const Index &i) {
      for (const Index &j : inside)
        if (i == j)
          return value;
      return T(0);
    });
  }

  int VoxelOf(const vexo::Image::Pointer &image, const Index &i)
  {
    vexo::ImageReadAccessor read(vexo::Image::ConstPointer(image.GetPointer()));
    const auto *voxels = static_cast<const int *>(read.GetData());
    const auto nx = image->GetDimension(0), ny = image->GetDimension(1);
    return voxels[(i[2] * ny + i[1]) * nx + i[0]];
  }

  void ExpectRegion(const FeatureRegion &region, const Index &start, const itk::Size<3> &size)
  {
    ASSERT_TRUE(region.IsCropped());
    EXPECT_EQ(region.GetRegion().GetIndex(), start);
    EXPECT_EQ(region.GetRegion().GetSize(), size);
  }
} // namespace

TEST(FeatureRegion, IsTheMaskBoundingBoxGrownByTheReachAndClampedToTheImage)
{
  const auto size = Size3(30, 24, 20);
  const auto image = Positions(size);
  const auto mask = MaskAt<unsigned char>(size, {{{5, 6, 4}}, {{8, 7, 17}}});

  // Reach 0: exactly the box from (5, 6, 4) to (8, 7, 17).
  ExpectRegion(FeatureRegion(image, mask, 0), {{5, 6, 4}}, Size3(4, 2, 14));
  // Reach 2 grows it by two voxels on every side.
  ExpectRegion(FeatureRegion(image, mask, 2), {{3, 4, 2}}, Size3(8, 6, 18));
  // Reach 5 is cut at the image's first voxel along x and z and at its last along z.
  ExpectRegion(FeatureRegion(image, mask, 5), {{0, 1, 0}}, Size3(14, 12, 20));
}

TEST(FeatureRegion, CropsKeepTheVoxelsAndTheGeometryOfTheirPlaceInTheWhole)
{
  const auto size = Size3(9, 8, 7);
  const auto image = Positions(size);
  const auto mask = MaskAt<short>(size, {{{2, 3, 4}}, {{4, 3, 5}}}, short(1));
  const FeatureRegion region(image, mask, 1);
  ExpectRegion(region, {{1, 2, 3}}, Size3(5, 3, 4));

  const auto crop = region.GetImage();
  ASSERT_EQ(crop->GetDimension(), 3u);
  EXPECT_EQ(crop->GetPixelType(), image->GetPixelType());
  EXPECT_EQ(region.GetMask()->GetPixelType(), mask->GetPixelType());
  // Voxel (0, 0, 0) of the crop is voxel (1, 2, 3) of the whole; the last is (5, 4, 6).
  EXPECT_EQ(VoxelOf(crop, {{0, 0, 0}}), 30201);
  EXPECT_EQ(VoxelOf(crop, {{4, 2, 3}}), 60405);
  // Same spacing bit for bit; the origin moves to the region's first voxel (origin 10, -20, 30, spacing 0.5).
  EXPECT_EQ(crop->GetGeometry()->GetSpacing(), image->GetGeometry()->GetSpacing());
  EXPECT_EQ(crop->GetGeometry()->GetOrigin()[0], 10.5);
  EXPECT_EQ(crop->GetGeometry()->GetOrigin()[1], -19.0);
  EXPECT_EQ(crop->GetGeometry()->GetOrigin()[2], 31.5);
}

TEST(FeatureRegion, TwoDimensionalImagesAreCroppedInTheirPlane)
{
  // The 2-D case through the ITK bridge: a 12 x 10 float image with a mask touching the right edge.
  using Image2 = itk::Image<float, 2>;
  auto itkImage = Image2::New();
  itkImage->SetRegions(Image2::SizeType{{12, 10}});
  itkImage->Allocate();
  itkImage->FillBuffer(3.0f);
  auto itkMask = Image2::New();
  itkMask->SetRegions(Image2::SizeType{{12, 10}});
  itkMask->Allocate();
  itkMask->FillBuffer(0.0f);
  itkMask->SetPixel({{11, 4}}, 1.0f);
  itkMask->SetPixel({{9, 6}}, 1.0f);
  vexo::Image::Pointer image2, mask2;
  vexo::ItkImageToVexoImage(itkImage.GetPointer(), image2);
  vexo::ItkImageToVexoImage(itkMask.GetPointer(), mask2);

  const FeatureRegion region(image2, mask2, 1);
  ExpectRegion(region, {{8, 3, 0}}, Size3(4, 5, 1));
  EXPECT_EQ(region.GetImage()->GetDimension(), 2u);
  EXPECT_EQ(region.GetMask()->GetDimension(), 2u);
}

TEST(FeatureRegion, EveryValueThatAnInsideTestCouldAcceptIsInTheBox)
{
  // Negative labels, fractions, NaN and -0.0 are not 0 for some cast or test; only +0.0 is 0 for all.
  const auto size = Size3(10, 10, 10);
  const auto image = Positions(size);
  for (const float value : {-1.0f, 0.25f, std::numeric_limits<float>::quiet_NaN(), -0.0f})
  {
    const auto mask = MaskAt<float>(size, {{{3, 3, 3}}, {{4, 4, 4}}}, value);
    ExpectRegion(FeatureRegion(image, mask, 0), {{3, 3, 3}}, Size3(2, 2, 2));
  }
}

TEST(FeatureRegion, InputsThatCannotOrNeedNotBeCroppedStayWhole)
{
  const auto size = Size3(10, 8, 6);
  const auto image = Positions(size);
  struct Case
  {
    const char *what;
    vexo::Image::Pointer mask;
  };
  const Case cases[] = {
    {"no mask", nullptr},
    {"an empty mask", MaskAt<unsigned char>(size, {})},
    {"a mask of another size", MaskAt<unsigned char>(Size3(10, 8, 5), {{{1, 1, 1}}})},
    // The box from (0, 0, 0) to (9, 7, 3) holds two thirds of the image.
    {"a region of more than half the image", MaskAt<unsigned char>(size, {{{0, 0, 0}}, {{9, 7, 3}}})},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const FeatureRegion region(image, c.mask, 0);
    EXPECT_FALSE(region.IsCropped());
    EXPECT_EQ(region.GetImage(), image);
    EXPECT_EQ(region.GetMask(), c.mask);
  }

  const auto small = MaskAt<unsigned char>(size, {{{2, 2, 2}}});
  {
    WholeImageModeGuard whole(true);
    EXPECT_FALSE(FeatureRegion(image, small, 0).IsCropped());
  }
  EXPECT_TRUE(FeatureRegion(image, small, 0).IsCropped());
}

TEST(FeatureRegion, WholeImageRangeSkipsNaNAndKnowsTheStartsOfThePixelType)
{
  const auto size = Size3(4, 3, 2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto image = MakeVolume<float>(size, [&](const Index &i) {
    return i[0] == 1 ? nan : float(i[2] * 12 + i[1] * 4 + i[0]) - 7.5f;
  });
  const auto range = FeatureRegion::WholeImageRange(image);
  EXPECT_EQ(range.minimum, -7.5);
  EXPECT_EQ(range.maximum, 15.5);
  EXPECT_EQ(range.PixelTypeMinimum(), -7.5);

  // No comparable voxel: the double's starts, or the float's when asked as the pixel type does.
  const auto allNaN = MakeVolume<float>(size, [&](const Index &) { return nan; });
  const auto none = FeatureRegion::WholeImageRange(allNaN);
  EXPECT_EQ(none.minimum, std::numeric_limits<double>::max());
  EXPECT_EQ(none.maximum, std::numeric_limits<double>::lowest());
  EXPECT_EQ(none.PixelTypeMinimum(), double(std::numeric_limits<float>::max()));
  EXPECT_EQ(none.PixelTypeMaximum(), double(std::numeric_limits<float>::lowest()));

  // Among equal extremes the first voxel wins, as in one pass: -0.0 before 0.0 stays -0.0.
  const auto zeros = MakeVolume<float>(size, [&](const Index &i) { return i[2] == 0 ? -0.0f : 0.0f; });
  EXPECT_TRUE(std::signbit(FeatureRegion::WholeImageRange(zeros).minimum));
}

TEST(FeatureRegion, KeptValuesFollowEveryWriteToTheImageAndTheMask)
{
  const auto size = Size3(12, 12, 12);
  const auto image = Positions(size);
  const auto mask = MaskAt<unsigned char>(size, {{{4, 4, 4}}});
  EXPECT_EQ(FeatureRegion::WholeImageRange(image).maximum, 111111.0);
  ExpectRegion(FeatureRegion(image, mask, 0), {{4, 4, 4}}, Size3(1, 1, 1));

  // A write through an accessor.
  {
    vexo::ImageWriteAccessor write(image);
    static_cast<int *>(write.GetData())[7] = 500000;
  }
  EXPECT_EQ(FeatureRegion::WholeImageRange(image).maximum, 500000.0);
  {
    vexo::ImageWriteAccessor write(mask);
    static_cast<unsigned char *>(write.GetData())[(6 * 12 + 6) * 12 + 6] = 1;
  }
  ExpectRegion(FeatureRegion(image, mask, 0), {{4, 4, 4}}, Size3(3, 3, 3));

  // A write through a typed ITK view with write access.
  vexo::AccessByItk(image.GetPointer(), [](auto *typed) { typed->GetBufferPointer()[8] = -3; });
  EXPECT_EQ(FeatureRegion::WholeImageRange(image).minimum, -3.0);

  // Memory that the image only references is read again on every call.
  std::vector<int> external(12 * 12 * 12, 5);
  image->ImportBuffer(external.data(), vexo::Image::ReferenceMemory);
  EXPECT_EQ(FeatureRegion::WholeImageRange(image).maximum, 5.0);
  external[100] = 6;
  EXPECT_EQ(FeatureRegion::WholeImageRange(image).maximum, 6.0);
}
