/*
 * Checks how an IntensityQuantifier divides an intensity range into equal bins. The range comes
 * from given limits, a whole image or a masked region, and the initializers derive either the bin
 * width from a bin count or the count from a width. Two tables drive them, one with valid input
 * and one with input that must throw, mostly on a small shared image and mask. A failed
 * initialization must keep the earlier fields, so those tests first set a known state. Further
 * tests cover conversions between intensity and bin, pixel types, NaN voxels and copying.
 */
#include "vexointensityquantifier.h"

#include <cmath>
#include <functional>
#include <limits>
#include <typeinfo>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexopixeltypetraits.h"

namespace
{
  // Builds an image from a flat list in which x runs fastest: in a 3x2 image values[4] is voxel
  // (1, 1). The list must not be longer than the product of dims, because the copy into the buffer
  // is unchecked.
  template <class T>
  vexo::Image::Pointer MakeImage(std::vector<unsigned int> dims, const std::vector<T> &values)
  {
    auto image = vexo::Image::New();
    // The layout has to be set before the accessor is created, since it fixes the buffer's size
    // and pixel type. Taking the pixel type from T is what makes the cast of the data pointer
    // below valid.
    image->InitializeLayout(vexo::ScalarPixelTypeOf<T>(), static_cast<unsigned int>(dims.size()), dims.data());
    vexo::ImageWriteAccessor access(image);
    std::copy(values.begin(), values.end(), static_cast<T *>(access.GetData()));
    return image;
  }

  // 3x2 image and an int mask: the voxels 0, 50 and 100 are inside (mask 1, 2, 255); 10, 255 (mask 0)
  // and 7 (mask -1) are outside. Image range 0..255, masked range 0..100.
  vexo::Image::Pointer TestImage() { return MakeImage<unsigned char>({3, 2}, {0, 10, 50, 100, 255, 7}); }
  vexo::Image::Pointer TestMask() { return MakeImage<int>({3, 2}, {1, 0, 2, 255, 0, -1}); }

  // initialize gets the quantifier, the image and the mask, and a row ignores what it does not
  // need. That lets one table hold initializers with different parameter lists. The last four
  // members are the expected fields.
  struct InitializerCase
  {
    const char *name;
    std::function<void(vexo::IntensityQuantifier &, vexo::Image::Pointer, vexo::Image::Pointer)> initialize;
    unsigned int bins;
    double binsize;
    double minimum;
    double maximum;
  };

  using Q = vexo::IntensityQuantifier;
  // With a bin count, the range stays as given and the width is (maximum - minimum) / bins. With a
  // bin size and an upper limit, the count is rounded up and the maximum becomes minimum + bins x
  // binsize, so it may lie above the given limit or the image's largest value, but the last bin is
  // never cut short.
  const InitializerCase initializerCases[] = {
    // count rule: (10 - 0) / 4
    {"MinimumMaximum", [](Q &q, auto, auto) { q.InitializeByMinimumMaximum(0, 10, 4); }, 4, 2.5, 0, 10},
    // maximum = -5 + 10 x 0.5
    {"BinsizeAndBins", [](Q &q, auto, auto) { q.InitializeByBinsizeAndBins(-5, 10, 0.5); }, 10, 0.5, -5, 0},
    // ceil(100 / 30) = 4 bins, maximum 4 x 30 = 120, not clipped to 100
    {"BinsizeAndMaximum", [](Q &q, auto, auto) { q.InitializeByBinsizeAndMaximum(0, 100, 30); }, 4, 30, 0, 120},
    // image range 0..255, 255 / 5 = 51
    {"Image", [](Q &q, auto i, auto) { q.InitializeByImage(i, 5); }, 5, 51, 0, 255},
    // given minimum, image maximum: (255 - 50) / 10
    {"ImageAndMinimum", [](Q &q, auto i, auto) { q.InitializeByImageAndMinimum(i, 50, 10); }, 10, 20.5, 50, 255},
    // image minimum, given maximum: 100 / 4
    {"ImageAndMaximum", [](Q &q, auto i, auto) { q.InitializeByImageAndMaximum(i, 100, 4); }, 4, 25, 0, 100},
    // ceil(255 / 100) = 3 bins up to 300
    {"ImageAndBinsize", [](Q &q, auto i, auto) { q.InitializeByImageAndBinsize(i, 100); }, 3, 100, 0, 300},
    // (255 - 55) / 50 = 4 exactly: the upper end is kept
    {"ImageAndBinsizeAndMinimum", [](Q &q, auto i, auto) { q.InitializeByImageAndBinsizeAndMinimum(i, 55, 50); }, 4, 50, 55, 255},
    // 90 / 30 = 3
    {"ImageAndBinsizeAndMaximum", [](Q &q, auto i, auto) { q.InitializeByImageAndBinsizeAndMaximum(i, 90, 30); }, 3, 30, 0, 90},
    // masked range 0..100: 100 / 4
    {"ImageRegion", [](Q &q, auto i, auto m) { q.InitializeByImageRegion(i, m, 4); }, 4, 25, 0, 100},
    // (100 - 20) / 8
    {"ImageRegionAndMinimum", [](Q &q, auto i, auto m) { q.InitializeByImageRegionAndMinimum(i, m, 20, 8); }, 8, 10, 20, 100},
    // 60 / 3
    {"ImageRegionAndMaximum", [](Q &q, auto i, auto m) { q.InitializeByImageRegionAndMaximum(i, m, 60, 3); }, 3, 20, 0, 60},
    // 100 / 10 = 10 exactly: maximum stays 100
    {"ImageRegionAndBinsize", [](Q &q, auto i, auto m) { q.InitializeByImageRegionAndBinsize(i, m, 10); }, 10, 10, 0, 100},
    // ceil((100 - 30) / 20) = ceil(3.5) = 4, maximum 30 + 80
    {"ImageRegionAndBinsizeAndMinimum", [](Q &q, auto i, auto m) { q.InitializeByImageRegionAndBinsizeAndMinimum(i, m, 30, 20); }, 4, 20, 30, 110},
    // ceil(101 / 25) = 5, maximum 125
    {"ImageRegionAndBinsizeAndMaximum", [](Q &q, auto i, auto m) { q.InitializeByImageRegionAndBinsizeAndMaximum(i, m, 101, 25); }, 5, 25, 0, 125},
  };

  class IntensityQuantifierInitializerTest : public ::testing::TestWithParam<InitializerCase>
  {
  };

  TEST_P(IntensityQuantifierInitializerTest, SetsAllFields)
  {
    const auto &c = GetParam();
    auto quantifier = vexo::IntensityQuantifier::New();
    c.initialize(*quantifier, TestImage(), TestMask());
    // The quantifier is new, so the flag can only have been set by the initializer of this row.
    EXPECT_TRUE(quantifier->GetInitialized());
    EXPECT_EQ(quantifier->GetBins(), c.bins);
    EXPECT_DOUBLE_EQ(quantifier->GetBinsize(), c.binsize);
    EXPECT_DOUBLE_EQ(quantifier->GetMinimum(), c.minimum);
    EXPECT_DOUBLE_EQ(quantifier->GetMaximum(), c.maximum);
  }

  // The row's name becomes part of the test name, so names must be unique and made of letters,
  // digits or underscores.
  INSTANTIATE_TEST_SUITE_P(AllInitializers, IntensityQuantifierInitializerTest, ::testing::ValuesIn(initializerCases),
                           [](const auto &info) { return std::string(info.param.name); });

  TEST(IntensityQuantifier, ConversionsOfFourBinsOverZeroToTen)
  {
    auto quantifier = vexo::IntensityQuantifier::New();
    quantifier->InitializeByMinimumMaximum(0, 10, 4);
    // bins [0,2.5) [2.5,5) [5,7.5) [7.5,10]; below and NaN go to bin 0, at or above 10 to bin 3
    const struct
    {
      double intensity;
      unsigned int bin;
    } cases[] = {{-1, 0}, {0, 0}, {2.4999, 0}, {2.5, 1}, {7.5, 3}, {9.99, 3}, {10, 3}, {1000, 3}, {std::nan(""), 0}};
    // A lower edge belongs to its own bin: 7.5 / 2.5 = 3. The upper end would give 10 / 2.5 = 4,
    // one past the last index, and is therefore limited to 3. NaN needs a rule of its own, because
    // C++ does not define its conversion to an integer.
    for (const auto &c : cases)
      EXPECT_EQ(quantifier->IntensityToIndex(c.intensity), c.bin) << c.intensity;
    EXPECT_DOUBLE_EQ(quantifier->IndexToMinimumIntensity(1), 2.5);
    // The mean is the middle of the bin, (0 + 0.5) x 2.5 = 1.25, and not an average of voxels. The
    // maximum of bin 3 is (3 + 1) x 2.5 = 10, the end of the range.
    EXPECT_DOUBLE_EQ(quantifier->IndexToMeanIntensity(0), 1.25);
    EXPECT_DOUBLE_EQ(quantifier->IndexToMaximumIntensity(3), 10);
  }

  TEST(IntensityQuantifier, SizeRuleRangeHoldsWholeBins)
  {
    auto quantifier = vexo::IntensityQuantifier::New();
    quantifier->InitializeByBinsizeAndMaximum(0, 100, 30);
    // four bins of 30 up to 120: 100 and 120 both fall into the last bin
    EXPECT_EQ(quantifier->IntensityToIndex(100), 3u);
    // 100 / 30 = 3.33 falls into bin 3 by itself, but 120 / 30 = 4 has to be limited to the last
    // index.
    EXPECT_EQ(quantifier->IntensityToIndex(120), 3u);
    // image range 0..100 with bin size 10: 10 bins, 100 is in bin 9
    quantifier->InitializeByImageAndBinsize(MakeImage<short>({2, 1}, {0, 100}), 10);
    // 100 / 10 is exactly 10, so no eleventh bin is added for the maximum, which shares bin 9 with
    // the values from 90 on.
    EXPECT_EQ(quantifier->GetBins(), 10u);
    EXPECT_EQ(quantifier->IntensityToIndex(100), 9u);
  }

  TEST(IntensityQuantifier, ConstantRegionGivesZeroWidthRange)
  {
    // every counted voxel is 7 (the 9 lies outside the mask)
    auto image = MakeImage<int>({3, 1}, {7, 7, 9});
    auto mask = MakeImage<unsigned char>({3, 1}, {1, 1, 0});
    auto quantifier = vexo::IntensityQuantifier::New();
    // The range is 7 to 7 and the width 0 / 16 = 0, so dividing by the width cannot place an
    // intensity. Its position relative to the limits decides: anything above goes to the last bin,
    // 15. The value 7 is both minimum and maximum, and here the minimum wins, giving bin 0.
    quantifier->InitializeByImageRegion(image, mask, 16);
    EXPECT_EQ(quantifier->GetBinsize(), 0.0);
    EXPECT_EQ(quantifier->IntensityToIndex(7), 0u);
    EXPECT_EQ(quantifier->IntensityToIndex(8), 15u);
    EXPECT_EQ(quantifier->IntensityToIndex(6), 0u);
    // the size rule keeps one bin over a constant range: 7 .. 7 + 2
    quantifier->InitializeByImageRegionAndBinsize(image, mask, 2);
    // ceil(0 / 2) would give no bins at all, so the count is raised to 1 and the maximum becomes 7
    // + 1 x 2 = 9.
    EXPECT_EQ(quantifier->GetBins(), 1u);
    EXPECT_EQ(quantifier->GetMaximum(), 9.0);
    EXPECT_EQ(quantifier->IntensityToIndex(7), 0u);
  }

  template <class T>
  class IntensityQuantifierPixelTypeTest : public ::testing::Test
  {
  };
  using PixelTypes = ::testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double>;
  // Runs the same range test once for each of the eight pixel types. The small whole numbers used
  // there are exact in all of them, so the expected results do not depend on the type.
  TYPED_TEST_SUITE(IntensityQuantifierPixelTypeTest, PixelTypes);

  TYPED_TEST(IntensityQuantifierPixelTypeTest, FindsRangeInTwoAndThreeDimensions)
  {
    using T = TypeParam;
    // values 1..5 give a range of 4 over 4 bins; the masked voxels 2 and 3 give 2..3
    const std::vector<T> values = {T(5), T(1), T(3), T(2)};
    // The second row is inside, which holds the values 3 and 2.
    auto mask2 = MakeImage<unsigned char>({2, 2}, {0, 0, 1, 1});
    auto quantifier = vexo::IntensityQuantifier::New();
    quantifier->InitializeByImage(MakeImage<T>({2, 2}, values), 4);
    EXPECT_DOUBLE_EQ(quantifier->GetBinsize(), 1.0);
    quantifier->InitializeByImageRegion(MakeImage<T>({2, 2}, values), mask2, 2);
    EXPECT_DOUBLE_EQ(quantifier->GetMinimum(), 2.0);
    EXPECT_DOUBLE_EQ(quantifier->GetMaximum(), 3.0);
    // The mask has a pixel type of its own, independent of the image's. Of 2, 0, -4 and 9 only the
    // first and last are above zero.
    auto mask3 = MakeImage<short>({2, 1, 2}, {2, 0, -4, 9});
    quantifier->InitializeByImageRegion(MakeImage<T>({2, 1, 2}, values), mask3, 2);
    EXPECT_DOUBLE_EQ(quantifier->GetMinimum(), 2.0); // voxels 5 and 2 are inside
    EXPECT_DOUBLE_EQ(quantifier->GetMaximum(), 5.0);
  }

  TEST(IntensityQuantifier, NaNVoxelsNeverChangeTheRange)
  {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto quantifier = vexo::IntensityQuantifier::New();
    // NaN stands at both ends on purpose. Every ordering comparison with NaN is false, so a range
    // started from the first voxel would be NaN and never recover.
    quantifier->InitializeByImage(MakeImage<double>({2, 1, 2}, {nan, -1.5, 2.5, nan}), 4);
    EXPECT_DOUBLE_EQ(quantifier->GetMinimum(), -1.5);
    EXPECT_DOUBLE_EQ(quantifier->GetMaximum(), 2.5);
    // Only one number is left, so it is both ends of the range.
    quantifier->InitializeByImage(MakeImage<float>({2, 1}, {float(nan), 3.f}), 1);
    EXPECT_DOUBLE_EQ(quantifier->GetMinimum(), 3.0);
  }

  // Here initialize gets only the quantifier, as each row supplies its own broken input. The
  // message is a part that the exception's text must contain.
  struct FailureCase
  {
    const char *name;
    std::function<void(vexo::IntensityQuantifier &)> initialize;
    const char *message;
  };

  // Negative labels count as outside, so a mask of 0, -1 and -7 is as good as empty. The
  // transposed mask and the 3x2x1 mask both have six voxels like the image, which means that
  // comparing voxel counts would accept them; dimension and extents must match. In the last row
  // 1e300 / 1e-300 overflows to infinity, which no unsigned bin count can hold.
  const FailureCase failureCases[] = {
    {"NoVoxelAboveZero", [](Q &q) { q.InitializeByImageRegion(TestImage(), MakeImage<int>({3, 2}, {0, -1, 0, 0, -7, 0}), 4); },
     vexo::QuantifierEmptyMaskMessage},
    {"MaskSmallerThanImage", [](Q &q) { q.InitializeByImageRegion(TestImage(), MakeImage<int>({2, 2}, {1, 1, 1, 1}), 4); },
     vexo::QuantifierMaskSizeMessage},
    {"MaskTransposed", [](Q &q) { q.InitializeByImageRegionAndBinsize(TestImage(), MakeImage<int>({2, 3}, {1, 1, 1, 1, 1, 1}), 4); },
     vexo::QuantifierMaskSizeMessage},
    {"MaskOfOtherDimension", [](Q &q) { q.InitializeByImageRegion(TestImage(), MakeImage<int>({3, 2, 1}, {1, 1, 1, 1, 1, 1}), 4); },
     vexo::QuantifierMaskSizeMessage},
    {"ZeroBins", [](Q &q) { q.InitializeByMinimumMaximum(0, 10, 0); }, vexo::QuantifierBinsMessage},
    {"ZeroBinsFromImage", [](Q &q) { q.InitializeByImage(TestImage(), 0); }, vexo::QuantifierBinsMessage},
    {"ZeroBinsWithBinsize", [](Q &q) { q.InitializeByBinsizeAndBins(0, 0, 1); }, vexo::QuantifierBinsMessage},
    {"ZeroBinsize", [](Q &q) { q.InitializeByBinsizeAndMaximum(0, 10, 0); }, vexo::QuantifierBinsizeMessage},
    {"NegativeBinsize", [](Q &q) { q.InitializeByImageAndBinsize(TestImage(), -1); }, vexo::QuantifierBinsizeMessage},
    {"InfiniteBinsize", [](Q &q) { q.InitializeByBinsizeAndBins(0, 4, std::numeric_limits<double>::infinity()); }, vexo::QuantifierBinsizeMessage},
    {"NaNBinsize", [](Q &q) { q.InitializeByImageRegionAndBinsize(TestImage(), TestMask(), std::nan("")); }, vexo::QuantifierBinsizeMessage},
    {"MinimumAboveMaximum", [](Q &q) { q.InitializeByMinimumMaximum(10, 0, 4); }, vexo::QuantifierRangeMessage},
    // the masked maximum is 100
    {"MinimumAboveMaskedMaximum", [](Q &q) { q.InitializeByImageRegionAndBinsizeAndMinimum(TestImage(), TestMask(), 150, 5); },
     vexo::QuantifierRangeMessage},
    {"MinimumAboveImageMaximum", [](Q &q) { q.InitializeByImageAndMinimum(TestImage(), 300, 4); }, vexo::QuantifierRangeMessage},
    {"TooManyBins", [](Q &q) { q.InitializeByBinsizeAndMaximum(0, 1e300, 1e-300); }, vexo::QuantifierTooManyBinsMessage},
  };

  class IntensityQuantifierFailureTest : public ::testing::TestWithParam<FailureCase>
  {
  };

  TEST_P(IntensityQuantifierFailureTest, ThrowsAndKeepsPreviousState)
  {
    const auto &c = GetParam();
    auto quantifier = vexo::IntensityQuantifier::New();
    // This state has no default values, so a quantifier that was reset by the failure can be told
    // from one left alone. Its width is (9 - 1) / 2 = 4.
    quantifier->InitializeByMinimumMaximum(1, 9, 2);
    try
    {
      c.initialize(*quantifier);
      // FAIL returns from the test, so the checks of the old state run only after an exception.
      FAIL() << "no exception";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
    }
    // An initializer has to finish its checks before it stores anything; otherwise a bin count
    // from the failed call could be paired with the old range.
    EXPECT_EQ(quantifier->GetBins(), 2u);
    EXPECT_EQ(quantifier->GetMinimum(), 1.0);
    EXPECT_EQ(quantifier->GetMaximum(), 9.0);
    EXPECT_EQ(quantifier->GetBinsize(), 4.0);
  }

  INSTANTIATE_TEST_SUITE_P(Invalid, IntensityQuantifierFailureTest, ::testing::ValuesIn(failureCases),
                           [](const auto &info) { return std::string(info.param.name); });

  TEST(IntensityQuantifier, UnsupportedImageRaisesDispatchError)
  {
    auto quantifier = vexo::IntensityQuantifier::New();
    quantifier->InitializeByMinimumMaximum(1, 9, 2);
    // The pixel type is supported and only the fourth dimension is not. The error therefore comes
    // from the dispatch over dimensions and has its own exception type and text.
    auto image4d = MakeImage<short>({1, 1, 1, 2}, {1, 2});
    try
    {
      quantifier->InitializeByImage(image4d, 4);
      FAIL() << "no exception";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_STREQ(e.what(), "Dimension 4 is not in (2)(3)");
    }
    // A failed dispatch keeps the earlier fields as well.
    EXPECT_EQ(quantifier->GetBins(), 2u);
    EXPECT_EQ(quantifier->GetMaximum(), 9.0);
  }

  TEST(IntensityQuantifier, CloneStartsFreshWhileCopyKeepsValues)
  {
    auto quantifier = vexo::IntensityQuantifier::New();
    quantifier->InitializeByMinimumMaximum(-2, 6, 8);
    auto clone = quantifier->Clone();
    ASSERT_TRUE(clone.IsNotNull());
    // Clone gives a new object in its default state and takes over no settings. Code that needs
    // the same bins has to use the copy constructor, as below.
    EXPECT_FALSE(clone->GetInitialized());
    EXPECT_EQ(clone->GetBins(), 0u);
    EXPECT_EQ(clone->GetMinimum(), 0.0);
    EXPECT_EQ(clone->GetMaximum(), 0.0);
    EXPECT_EQ(clone->GetBinsize(), 0.0);

    vexo::IntensityQuantifier::Pointer copy = new vexo::IntensityQuantifier(*quantifier);
    // An ITK object starts with a reference count of 1 and the smart pointer adds another.
    // Dropping the first leaves the pointer as sole owner; without this call the copy would leak,
    // and calling it before the pointer holds the object would delete it.
    copy->UnRegister();
    EXPECT_TRUE(copy->GetInitialized());
    EXPECT_EQ(copy->GetBins(), 8u);
    EXPECT_EQ(copy->GetMinimum(), -2.0);
    EXPECT_EQ(copy->GetMaximum(), 6.0);
    // The copied width still fits the copied range: (6 + 2) / 8 = 1.
    EXPECT_EQ(copy->GetBinsize(), 1.0);
  }

  TEST(IntensityQuantifier, DataObjectAnswers)
  {
    auto quantifier = vexo::IntensityQuantifier::New();
    EXPECT_STREQ(quantifier->GetNameOfClass(), "IntensityQuantifier");
    EXPECT_TRUE(quantifier->RequestedRegionIsOutsideOfTheBufferedRegion());
    EXPECT_FALSE(quantifier->VerifyRequestedRegion());
    // The two answers are compared with each other, so the test holds whichever value an unset
    // quantifier reports.
    EXPECT_EQ(quantifier->IsEmpty(), !quantifier->IsInitialized());
    const auto hierarchy = quantifier->GetClassHierarchy();
    // This must be an ASSERT, which stops the test: front and back are undefined on an empty list.
    ASSERT_GE(hierarchy.size(), 4u);
    EXPECT_EQ(hierarchy.front(), "IntensityQuantifier");
    EXPECT_EQ(hierarchy.back(), typeid(itk::LightObject).name());
  }
} // namespace
