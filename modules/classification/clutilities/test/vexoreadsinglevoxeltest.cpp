/*
 * Checks reading a single voxel into a double, using images whose elements count up from 1 so that
 * the value read reveals the memory position it came from. The tests fill an image through a write
 * accessor, then read by index from the image or from a given data item. Another element type or
 * an image that is not three-dimensional must end in an exception. The last test checks how the
 * component type known at run time selects the C++ element type.
 */
#include "vexoreadsinglevoxel.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <typeinfo>
#include <vector>

#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexopixeltypetraits.h"

namespace
{
  /** An image of T counting up from 1 in memory order. */
  template <typename T>
  vexo::Image::Pointer Counting(const vexo::PixelType &type, std::vector<unsigned int> dims)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(type, static_cast<unsigned int>(dims.size()), dims.data());
    // The write access ends when this function returns, so callers do not read while it is still
    // held.
    vexo::ImageWriteAccessor write(image);
    T *data = static_cast<T *>(write.GetData());
    // The division counts components, not voxels: a 2 x 1 x 1 image with three unsigned chars per
    // voxel holds 1 to 6. T has to match the component type.
    std::iota(data, data + image->GetByteSize() / sizeof(T), T(1));
    return image;
  }

  // In a 4 x 3 x 2 image (x, y, z) is element (3 z + y) 4 + x, holding that number plus 1.
  TEST(ReadSingleVoxel, ReadsTheVoxelByIndexIntoTheVariable)
  {
    const auto image = Counting<short>(vexo::ScalarPixelTypeOf<short>(), {4, 3, 2});
    double value = 0.0;
    // (3 * 1 + 2) * 4 + 3 = 23, the last element, which holds 24.
    EXPECT_EQ(vexo::ReadSingleVoxel<short>(image->GetPixelType(0), image, nullptr, 3, 2, 1, value), 24.0);
    EXPECT_EQ(value, 24.0);
    EXPECT_EQ(vexo::ReadSingleVoxel<short>(image->GetPixelType(0), image, nullptr, 1, 0, 1, value), 14.0);
    // The accessor is released again.
    EXPECT_EQ(image->GetReadAccessCount(), 0);
  }

  // A given data item is read instead of volume 0; components are interleaved per voxel.
  TEST(ReadSingleVoxel, ReadsAGivenVolumeAndComponent)
  {
    const auto series = Counting<float>(vexo::ScalarPixelTypeOf<float>(), {2, 2, 2, 3});
    double value = 0.0;
    // Each volume has 8 elements, so volume 2 holds 17 to 24 and its last voxel is 24. Volume 0
    // would give 8 at the same index.
    const auto third = series->GetVolumeData(2, 0);
    EXPECT_EQ(vexo::ReadSingleVoxel<float>(series->GetPixelType(0), series, third.GetPointer(), 1, 1, 1, value), 24.0);

    const vexo::PixelType rgb(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::VECTOR, 1, 3, "unsigned_char", "");
    const auto colours = Counting<unsigned char>(rgb, {2, 1, 1});
    // Voxel 1 starts at element 3, and component 2 is element 5, holding 6.
    EXPECT_EQ(vexo::ReadSingleVoxel<unsigned char>(rgb, colours, nullptr, 1, 0, 0, value, 2), 6.0);
  }

  TEST(ReadSingleVoxel, RefusesAnotherElementTypeOrDimension)
  {
    const auto image = Counting<short>(vexo::ScalarPixelTypeOf<short>(), {2, 2, 2});
    double value = 0.0;
    try
    {
      // The pixel type passed is the image's own, so only the template argument disagrees.
      vexo::ReadSingleVoxel<int>(image->GetPixelType(0), image, nullptr, 0, 0, 0, value);
      FAIL() << "no exception for another element type";
    }
    catch (const vexo::Exception &e)
    {
      // rfind from position 0 yields 0 only if the description starts with this text; what follows
      // it is left open.
      EXPECT_EQ(std::string(e.GetDescription()).rfind(vexo::PixelAccessorPixelTypeMismatch, 0), 0u);
    }
    const auto flat = Counting<short>(vexo::ScalarPixelTypeOf<short>(), {2, 2});
    // The element type is right here, which leaves the missing third axis as the reason for the
    // exception.
    EXPECT_THROW(vexo::ReadSingleVoxel<short>(flat->GetPixelType(0), flat, nullptr, 0, 0, 0, value), vexo::Exception);
  }

  TEST(ReadSingleVoxel, ElementTypeFollowsTheComponentType)
  {
    const auto name = [](itk::IOComponentEnum component) {
      const vexo::PixelType type(component, itk::IOPixelEnum::SCALAR, 1, 1, "", "");
      // The lambda is instantiated for every possible element type, so it returns a string in each
      // case. Only the type of the argument is used, not its value.
      return vexo::WithVoxelElementType(type, [](auto element) { return std::string(typeid(element).name()); });
    };
    EXPECT_EQ(name(itk::IOComponentEnum::CHAR), typeid(char).name());
    EXPECT_EQ(name(itk::IOComponentEnum::UCHAR), typeid(unsigned char).name());
    EXPECT_EQ(name(itk::IOComponentEnum::SHORT), typeid(short).name());
    EXPECT_EQ(name(itk::IOComponentEnum::USHORT), typeid(unsigned short).name());
    EXPECT_EQ(name(itk::IOComponentEnum::INT), typeid(int).name());
    EXPECT_EQ(name(itk::IOComponentEnum::UINT), typeid(unsigned int).name());
    EXPECT_EQ(name(itk::IOComponentEnum::LONG), typeid(long).name());
    EXPECT_EQ(name(itk::IOComponentEnum::ULONG), typeid(unsigned long).name());
    EXPECT_EQ(name(itk::IOComponentEnum::FLOAT), typeid(float).name());
    EXPECT_EQ(name(itk::IOComponentEnum::DOUBLE), typeid(double).name());
    // A long long component is expected to be handled as double, not as an integer type.
    EXPECT_EQ(name(itk::IOComponentEnum::LONGLONG), typeid(double).name());
  }
} // namespace
