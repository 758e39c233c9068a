#include "vexoimagepixelaccessor.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "vexopixeltypetraits.h"

namespace
{
  /** An image of `type` with the given axis sizes whose element i (component-wise) holds i. */
  template <typename T>
  vexo::Image::Pointer MakeImage(const vexo::PixelType &type, std::vector<unsigned int> sizes)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(type, static_cast<unsigned int>(sizes.size()), sizes.data());
    const std::uint64_t volumeElements = image->GetNumberOfVoxelsPerVolume() * type.GetNumberOfComponents();
    const std::uint64_t timeSteps = sizes.size() > 3 ? sizes[3] : 1;
    std::vector<T> values(volumeElements * timeSteps);
    std::iota(values.begin(), values.end(), T(0));
    for (std::uint64_t t = 0; t < timeSteps; ++t)
      image->CopyVolumeFromBuffer(values.data() + t * volumeElements, static_cast<int>(t));
    return image;
  }

  template <typename TPixel>
  std::string CheckMessage(const vexo::Image::Pointer &image, const vexo::ImageDataItem *item = nullptr)
  {
    try
    {
      vexo::ImagePixelReadAccessor<TPixel, 3> accessor(image.GetPointer(), item, 4);
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_STREQ(error.GetLocation(), "unknown");
      return error.GetDescription();
    }
    return "accepted";
  }

  TEST(ImagePixelAccessor, ReadsVoxelComponentsByIndex)
  {
    // 4x3x2 unsigned short image holding its own voxel offsets: (x, y, z) holds x + 4y + 12z.
    auto scalar = MakeImage<unsigned short>(vexo::ScalarPixelTypeOf<unsigned short>(), {4, 3, 2});
    {
      vexo::ImagePixelReadAccessor<unsigned short, 3> accessor(scalar.GetPointer(), nullptr, 4);
      EXPECT_EQ(scalar->GetReadAccessCount(), 1);
      EXPECT_EQ(accessor.GetPixelComponentByIndex({{0, 0, 0}}, 0), 0);
      EXPECT_EQ(accessor.GetPixelComponentByIndex({{3, 0, 0}}, 0), 3);
      EXPECT_EQ(accessor.GetPixelComponentByIndex({{1, 2, 0}}, 0), 9);
      EXPECT_EQ(accessor.GetPixelComponentByIndex({{3, 2, 1}}, 0), 23);
    }
    EXPECT_EQ(scalar->GetReadAccessCount(), 0);

    // Vectors of three floats: component 2 of voxel (1, 2, 1) is element 3 * (1 + 8 + 12) + 2 = 65.
    const vexo::PixelType vectorType(itk::IOComponentEnum::FLOAT, itk::IOPixelEnum::VECTOR, sizeof(float), 3, "float", "");
    auto vectors = MakeImage<float>(vectorType, {4, 3, 2});
    vexo::ImagePixelReadAccessor<float, 3> accessor(vectors.GetPointer());
    EXPECT_EQ(accessor.GetPixelComponentByIndex({{1, 2, 1}}, 2), 65.0f);
    EXPECT_EQ(accessor.GetPixelComponentByIndex({{1, 2, 1}}, 0), 63.0f);
  }

  TEST(ImagePixelAccessor, AGivenDataItemIsAddressed)
  {
    // Volume 1 of a 2x2x2x2 long image starts at element 8; voxel (1, 1, 1) of it is element 15.
    auto series = MakeImage<long>(vexo::ScalarPixelTypeOf<long>(), {2, 2, 2, 2});
    auto volume = series->GetVolumeData(1);
    vexo::ImagePixelReadAccessor<long, 3> accessor(series.GetPointer(), volume.GetPointer());
    EXPECT_EQ(accessor.GetPixelComponentByIndex({{1, 1, 1}}, 0), 15);
    EXPECT_EQ(accessor.GetPixelComponentByIndex({{0, 0, 0}}, 0), 8);
  }

  TEST(ImagePixelAccessor, RefusesOtherDimensions)
  {
    auto flat = MakeImage<short>(vexo::ScalarPixelTypeOf<short>(), {3, 3});
    // Without an item the accessor takes the image's channel 0, so the item's dimension is named.
    EXPECT_EQ(CheckMessage<short>(flat),
              "Invalid ImageAccessor: The Dimensions of ImageAccessor and ImageDataItem are not equal."
              " m_ImageDataItem->GetDimension(): 2 , VDimension: 3");

    auto series = MakeImage<short>(vexo::ScalarPixelTypeOf<short>(), {2, 2, 2, 2});
    EXPECT_EQ(CheckMessage<short>(series, series->GetChannelData(0).GetPointer()),
              "Invalid ImageAccessor: The Dimensions of ImageAccessor and ImageDataItem are not equal."
              " m_ImageDataItem->GetDimension(): 4 , VDimension: 3");
    // A 3-D volume of the 4-D image passes: only the item is looked at.
    EXPECT_EQ(CheckMessage<short>(series, series->GetVolumeData(0).GetPointer()), "accepted");

    // An image without channel data is checked by its own dimension.
    auto empty = vexo::Image::New();
    EXPECT_EQ(CheckMessage<short>(empty),
              "Invalid ImageAccessor: The Dimensions of ImageAccessor and Image are not equal."
              " They have to be equal if an entire image is requested. image->GetDimension(): 0 , VDimension: 3");
    EXPECT_EQ(flat->GetReadAccessCount(), 0);
  }

  TEST(ImagePixelAccessor, RefusesOtherComponentTypes)
  {
    const std::string prefix = "Invalid ImageAccessor: PixelTypes of Image and ImageAccessor are not equal. image->GetPixelType(): ";
    auto unsignedShorts = MakeImage<unsigned short>(vexo::ScalarPixelTypeOf<unsigned short>(), {2, 2, 2});
    EXPECT_EQ(CheckMessage<unsigned short>(unsignedShorts), "accepted");
    const std::string message = CheckMessage<short>(unsignedShorts);
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    EXPECT_NE(message.find("\n m_ImageDataItem->GetDimension(): 3 , VDimension: 3 , TPixel: "), std::string::npos)
      << message;
    EXPECT_EQ(message.substr(message.size() - 25), " , NumberOfComponents: 1\n");
    EXPECT_EQ(unsignedShorts->GetReadAccessCount(), 0); // no access was taken

    // int and long differ although both are whole numbers.
    auto ints = MakeImage<int>(vexo::ScalarPixelTypeOf<int>(), {2, 2, 2});
    EXPECT_EQ(CheckMessage<long>(ints).substr(0, prefix.size()), prefix);
    auto longs = MakeImage<long>(vexo::ScalarPixelTypeOf<long>(), {2, 2, 2});
    EXPECT_EQ(CheckMessage<int>(longs).substr(0, prefix.size()), prefix);
    EXPECT_EQ(CheckMessage<unsigned long>(MakeImage<unsigned long>(vexo::ScalarPixelTypeOf<unsigned long>(), {2, 2, 2})),
              "accepted");
  }
} // namespace
