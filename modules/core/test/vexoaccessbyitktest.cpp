/*
 * Tests the dispatch from an untyped toolkit image to a typed ITK view, the cast built for ITK
 * images, and the scalar conversion ToPixelValue. The helpers run a generic callback through
 * AccessByItk and record which instance was called, or return the error text. Access counts are
 * checked along the way to show that views do not outlive the call.
 */
#include "vexobridgetesthelpers.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagecast.h"
#include "vexoimagebridgeinstances.h"
#include "vexopixeltypetraits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>

using vexotest::MakeRampImage;

namespace
{
  struct Visit
  {
    std::string type;
    unsigned int dimension;
    int calls = 0;
  };

  Visit Dispatch(vexo::Image *image)
  {
    Visit visit;
    // The callback is generic, so the static type of `typed` carries the chosen pixel type and
    // dimension; counting the calls exposes a skipped or repeated dispatch.
    vexo::AccessByItk(image, [&](auto *typed) {
      using ImageType = std::remove_pointer_t<decltype(typed)>;
      visit.type = typeid(typename ImageType::PixelType).name();
      visit.dimension = ImageType::ImageDimension;
      ++visit.calls;
    });
    return visit;
  }

  template <typename T>
  void ExpectDispatchTo(std::vector<unsigned int> dims)
  {
    SCOPED_TRACE(typeid(T).name());
    auto image = MakeRampImage<T>(dims);
    const Visit visit = Dispatch(image.GetPointer());
    EXPECT_EQ(visit.calls, 1);
    EXPECT_EQ(visit.type, typeid(T).name());
    EXPECT_EQ(visit.dimension, dims.size());
    // A count of 0 after the call shows that the writable view was released before AccessByItk
    // returned.
    EXPECT_EQ(image->GetWriteAccessCount(), 0);
  }

  // Returns the dispatch error's text, having checked that the callback never ran. Any other
  // exception type escapes and fails the test.
  std::string DispatchError(vexo::Image *image)
  {
    int calls = 0;
    try
    {
      vexo::AccessByItk(image, [&](auto *) { ++calls; });
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_EQ(calls, 0);
      return e.what();
    }
    return "no exception";
  }
} // namespace

TEST(AccessByItk, RunsTheMatchingInstanceForAllSixteenCombinations)
{
  for (const auto &dims : {std::vector<unsigned int>{3, 2}, std::vector<unsigned int>{3, 2, 2}})
  {
    ExpectDispatchTo<int>(dims);
    ExpectDispatchTo<unsigned int>(dims);
    ExpectDispatchTo<short>(dims);
    ExpectDispatchTo<unsigned short>(dims);
    ExpectDispatchTo<char>(dims);
    ExpectDispatchTo<unsigned char>(dims);
    ExpectDispatchTo<double>(dims);
    ExpectDispatchTo<float>(dims);
  }
}

TEST(AccessByItk, UnsupportedImagesFailWithTheDispatchTexts)
{
  // Dimensions are checked before the pixel type, even for a supported type.
  EXPECT_EQ(DispatchError(MakeRampImage<float>({2, 2, 2, 2})), "Dimension 4 is not in (2)(3)");
  EXPECT_EQ(DispatchError(MakeRampImage<float>({5})), "Dimension 1 is not in (2)(3)");
  // Both the dimension and the pixel type are unsupported here, and only the dimension is
  // reported.
  EXPECT_EQ(DispatchError(MakeRampImage<long>({2, 2, 2, 2})), "Dimension 4 is not in (2)(3)");
  // The text is compared literally, including the uneven spaces inside the type list.
  EXPECT_EQ(DispatchError(MakeRampImage<long>({2, 2})),
            "Pixel type scalar (long) is not in (int)( unsigned int)( short)( unsigned short)( char)( unsigned char)(double)( float)");
  EXPECT_EQ(DispatchError(MakeRampImage<unsigned long>({2, 2, 2})),
            "Pixel type scalar (unsigned_long) is not in (int)( unsigned int)( short)( unsigned short)( char)( unsigned char)(double)( float)");

  try
  {
    // Catching by the base class shows that callers can handle dispatch errors as
    // std::runtime_error, with the message unchanged.
    throw vexo::AccessByItkException("text");
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "text");
  }
}

TEST(AccessByItk, ExceptionsOfTheComputationPassThroughAndReleaseTheView)
{
  auto image = MakeRampImage<unsigned short>({2, 2, 2});
  // A std::logic_error from the callback must arrive with its own type, not wrapped in a dispatch
  // error, and unwinding must still end the write access.
  EXPECT_THROW(vexo::AccessByItk(image.GetPointer(), [](auto *) { throw std::logic_error("inside"); }), std::logic_error);
  EXPECT_EQ(image->GetWriteAccessCount(), 0);

  // A const image is viewed under read access.
  const vexo::Image *constImage = image.GetPointer();
  // The count has to be read inside the callback, while the view is still alive.
  vexo::AccessByItk(constImage, [&](auto *) { EXPECT_EQ(image->GetReadAccessCount(), 1); });
}

TEST(CastToItkImage, ConvertsValuesOnTheSameGrid)
{
  auto image = MakeRampImage<short>({3, 2, 2});
  image->GetGeometry(0)->SetSpacing(vexo::Vector3D(0.5));
  itk::Image<double, 3>::Pointer cast;
  vexo::CastToItkImage(image.GetPointer(), cast);
  ASSERT_TRUE(cast);
  EXPECT_EQ(cast->GetSpacing()[2], 0.5);
  itk::Index<3> index = {{2, 1, 1}};
  // In a 3x2x2 image, index (2, 1, 1) has the offset 2 + 1*3 + 1*6 = 11, the last voxel, and the
  // ramp is expected to hold that value there.
  EXPECT_EQ(cast->GetPixel(index), 11.0);
  EXPECT_EQ(image->GetWriteAccessCount() + image->GetReadAccessCount(), 0);

  // The pointer's type fixes the target dimension, so a 3-D image cannot be cast into it.
  itk::Image<double, 2>::Pointer wrongDimension;
  EXPECT_THROW(vexo::CastToItkImage(image.GetPointer(), wrongDimension), vexo::AccessByItkException);
}

TEST(CastToItkImage, DefinesTheFloatingPointConversionsCppLeavesUndefined)
{
  // Floating-point values an integer type cannot hold go to its extreme, NaN to 0; integer
  // sources stay modular; a finite double beyond float's range becomes float's extreme.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  auto doubles = vexotest::MakeImageFromValues<double>({6, 1}, {300.7, -1.5, nan, 12.9, 1e300, -inf});
  itk::Image<unsigned char, 2>::Pointer uchars;
  vexo::CastToItkImage(doubles.GetPointer(), uchars);
  // In order: 300.7 exceeds 255, -1.5 lies below 0, NaN gives 0, 12.9 loses its fraction, and the
  // last two go to the upper and lower extremes.
  const std::vector<unsigned char> expectedUChar = {255, 0, 0, 12, 255, 0};
  itk::Image<float, 2>::Pointer floats;
  vexo::CastToItkImage(doubles.GetPointer(), floats);
  for (int x = 0; x < 6; ++x)
    EXPECT_EQ(uchars->GetPixel({{x, 0}}), expectedUChar[x]) << x;
  EXPECT_EQ(floats->GetPixel({{0, 0}}), 300.7f);
  // NaN compares unequal even to itself, so it needs isnan rather than EXPECT_EQ.
  EXPECT_TRUE(std::isnan(floats->GetPixel({{2, 0}})));
  EXPECT_EQ(floats->GetPixel({{4, 0}}), std::numeric_limits<float>::max());
  // The cast keeps an infinity infinite, whereas ToPixelValue<float> would return the lowest
  // finite float for it.
  EXPECT_EQ(floats->GetPixel({{5, 0}}), -std::numeric_limits<float>::infinity());

  // Integer sources wrap instead of clamping: 256 modulo 256 is 0, and -1 modulo 65536 is 65535.
  auto ints = vexotest::MakeImageFromValues<int>({2, 1}, {256, -1});
  itk::Image<unsigned char, 2>::Pointer wrapped;
  vexo::CastToItkImage(ints.GetPointer(), wrapped);
  EXPECT_EQ(wrapped->GetPixel({{0, 0}}), 0);
  itk::Image<unsigned short, 2>::Pointer unsignedShorts;
  vexo::CastToItkImage(ints.GetPointer(), unsignedShorts);
  EXPECT_EQ(unsignedShorts->GetPixel({{1, 0}}), 65535);
}

TEST(ToPixelValue, TruncatesAndClampsToTheType)
{
  EXPECT_EQ(vexo::ToPixelValue<short>(10.9), 10);      // toward zero
  EXPECT_EQ(vexo::ToPixelValue<short>(-10.7), -10);    // toward zero, not down
  EXPECT_EQ(vexo::ToPixelValue<short>(1e6), 32767);    // beyond the type: its extreme
  // The lowest unsigned value is 0, so any negative input meets the lower bound.
  EXPECT_EQ(vexo::ToPixelValue<unsigned char>(-3.0), 0);
  EXPECT_EQ(vexo::ToPixelValue<unsigned int>(5e9), 4294967295u);
  EXPECT_EQ(vexo::ToPixelValue<int>(std::nan("")), 0); // no integer holds NaN
  EXPECT_EQ(vexo::ToPixelValue<float>(1e300), std::numeric_limits<float>::max());
  // A floating-point target can hold NaN, so it is passed on before the range comparisons.
  EXPECT_TRUE(std::isnan(vexo::ToPixelValue<float>(std::nan(""))));
  EXPECT_EQ(vexo::ToPixelValue<double>(-1e300), -1e300);
}
