// vexo::CLUtil: connected components, logical AND, checkerboard masks and probability maps.

#include "vexoclutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "clutiltesthelpers.h"
#include "vexoexception.h"

namespace
{
  using clutiltest::ErrorOf;
  using clutiltest::GridOf;
  using clutiltest::MakeImage;
  using clutiltest::Values;
  using vexo::CLUtil;
  using vexo::Image;

  // As a mask or operand voxel this counts as non-zero while the comparison is done in a floating
  // type; converted to int it counts as zero.
  const double NaN = std::numeric_limits<double>::quiet_NaN();

  /** Equal element by element, NaN equal to NaN. */
  void ExpectSameValues(const std::vector<double> &expected, const std::vector<double> &actual)
  {
    // A fatal failure leaves this helper only, not the calling test. It is needed here because the
    // loop indexes both vectors by the size of expected.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
      // NaN is unequal to itself, so EXPECT_EQ would fail even where both vectors hold it.
      if (std::isnan(expected[i]))
        EXPECT_TRUE(std::isnan(actual[i])) << "voxel " << i;
      else
        EXPECT_EQ(expected[i], actual[i]) << "voxel " << i;
    }
  }
} // namespace

// Two foreground voxels belong together only when they share a face. Voxels touching at an edge or
// a corner stay separate, so a diagonal pair counts as two components. Labels start at 1 and here
// follow buffer order.
TEST(CLUtilConnectedComponents, ComponentsShareFaces)
{
  struct Case
  {
    const char *what;
    Image::Pointer image;
    // Null means that the whole image is used. Otherwise voxels where the mask is 0 are treated as
    // background before components are formed, and the mask's pixel type may differ from the
    // image's.
    Image::Pointer mask;
    unsigned int count;
    std::vector<double> labels;
  };
  // In the split case 3, 7, 3 is one run of non-zero voxels, since differing values do not
  // separate components. The 0 in the mask removes the middle voxel, and the two ends become
  // labels 1 and 2.
  Case cases[] = {
    {"face neighbours", MakeImage<unsigned char, 3>({3, 1, 1}, {1, 1, 0}), nullptr, 1, {1, 1, 0}},
    {"edge neighbours", MakeImage<unsigned char, 3>({2, 2, 1}, {1, 0, 0, 1}), nullptr, 2, {1, 0, 0, 2}},
    {"corner neighbours", MakeImage<short, 3>({2, 2, 2}, {1, 0, 0, 0, 0, 0, 0, 1}), nullptr, 2, {1, 0, 0, 0, 0, 0, 0, 2}},
    {"any non-zero values", MakeImage<float, 3>({3, 1, 1}, {0.5, -2.0, 7}), nullptr, 1, {1, 1, 1}},
    {"no foreground", MakeImage<int, 3>({2, 1, 1}, {0, 0}), nullptr, 0, {0, 0}},
    {"a zero plane in the mask splits one", MakeImage<unsigned char, 3>({3, 1, 1}, {3, 7, 3}),
     MakeImage<unsigned char, 3>({3, 1, 1}, {1, 0, 1}), 2, {1, 0, 2}},
    {"a mask of ones", MakeImage<double, 3>({2, 2, 1}, {1, 0, 0, 1}), MakeImage<double, 3>({2, 2, 1}, {1, 1, 1, 1}), 2, {1, 0, 0, 2}},
    {"a mask of zeros", MakeImage<double, 3>({2, 2, 1}, {1, 0, 0, 1}), MakeImage<char, 3>({2, 2, 1}), 0, {0, 0, 0, 0}},
  };
  for (Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    Image::Pointer out;
    // Unlike the counters of CountVoxel this one is overwritten, not added to: the case without
    // foreground must turn 99 into 0.
    unsigned int count = 99;
    CLUtil::ConnectedComponentsImage(c.image, c.mask, out, count);
    EXPECT_EQ(c.count, count);
    ASSERT_TRUE(clutiltest::HasPixelType<unsigned short>(out));
    EXPECT_EQ(c.labels, (Values<unsigned short, 3>(out)));
  }
}

TEST(CLUtilConnectedComponents, TheLabelImageHasTheInputsGrid)
{
  Image::Pointer image = MakeImage<float, 3>({3, 2, 1}, {1, 0, 1, 1, 0, 1}, clutiltest::UnusualGrid);
  Image::Pointer mask = MakeImage<unsigned char, 3>({3, 2, 1}, {1, 1, 1, 1, 1, 1}, clutiltest::UnusualGrid);
  // The output handle starts with an image that differs in pixel type, dimension and size. The
  // call must reuse that object and give it the input's grid and unsigned short voxels.
  Image::Pointer held = MakeImage<double, 2>({1, 1});
  const Image::Pointer object = held;
  unsigned int count = 0;
  CLUtil::ConnectedComponentsImage(image, mask, held, count);
  EXPECT_EQ(2u, count);
  EXPECT_EQ(object, held);
  EXPECT_EQ(GridOf(image), GridOf(held));
  // The grid is 3 wide and 2 high. Columns x = 0 and x = 2 are foreground, each joined across y
  // (indices 0 and 3, 2 and 5), and the zero column between them keeps them apart.
  EXPECT_EQ((std::vector<double>{1, 0, 2, 1, 0, 2}), (Values<unsigned short, 3>(held)));
}

TEST(CLUtilConnectedComponents, AMaskOfAnotherSizeFailsBeforeAnythingIsWritten)
{
  Image::Pointer image = MakeImage<unsigned char, 3>({3, 1, 1}, {1, 1, 1});
  // Has three voxels like the image but along y instead of x, so only a comparison of the extents
  // detects it. Neither the count nor the output handle may be touched before that check.
  Image::Pointer mask = MakeImage<unsigned char, 3>({1, 3, 1}, {1, 1, 1});
  Image::Pointer out;
  unsigned int count = 99;
  EXPECT_EQ(std::string("vexo::CLUtil::ConnectedComponentsImage") + CLUtil::SizeMismatchText + "1x3x1, image size 3x1x1",
            ErrorOf([&] { CLUtil::ConnectedComponentsImage(image, mask, out, count); }));
  EXPECT_EQ(99u, count);
  EXPECT_TRUE(out.IsNull());
}

// The result takes its pixel type, grid and values from the first image; the second only decides
// which voxels are kept. Swapping the arguments therefore changes the result, even though the set
// of sites where both are non-zero may be the same.
TEST(CLUtilLogicalAnd, KeepsTheFirstImagesValueWhereBothAreNotZero)
{
  struct Case
  {
    const char *what;
    Image::Pointer a;
    Image::Pointer b;
    std::vector<double> expected;
  };
  // The second image is converted to the first one's type before the test against 0. That is why
  // 0.5 drops an int voxel, and why a short 256 drops an unsigned char voxel while 257, which
  // wraps to 1, keeps it.
  const Case cases[] = {
    {"two masks", MakeImage<unsigned char, 3>({2, 2, 1}, {1, 1, 0, 0}), MakeImage<unsigned char, 3>({2, 2, 1}, {1, 0, 1, 0}), {1, 0, 0, 0}},
    {"labels, negative values and NaN", MakeImage<float, 3>({4, 2, 1}, {1, 2, 3, -5, NaN, 4, NaN, 6}),
     MakeImage<unsigned char, 3>({4, 2, 1}, {1, 1, 1, 1, 1, 0, 0, 2}), {1, 2, 3, -5, NaN, 0, 0, 6}},
    // 0.5 and -0.7 are 0 as int, and so is NaN; 1e10 is the largest int; 256 is 0 as unsigned char.
    {"the second image is tested in the first ones type", MakeImage<int, 3>({6, 1, 1}, {5, 5, 5, 5, 5, 5}),
     MakeImage<float, 3>({6, 1, 1}, {0.5, 1.5, -0.7, 0, NaN, 1e10}), {0, 5, 0, 0, 0, 5}},
    {"an integer second image wraps", MakeImage<unsigned char, 3>({2, 1, 1}, {3, 3}), MakeImage<short, 3>({2, 1, 1}, {256, 257}), {0, 3}},
    {"NaN is not 0", MakeImage<double, 3>({2, 1, 1}, {3, 3}), MakeImage<double, 3>({2, 1, 1}, {NaN, 0}), {3, 0}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    Image::Pointer out;
    CLUtil::LogicalAndImages(c.a, c.b, out);
    EXPECT_EQ(c.a->GetPixelType(), out->GetPixelType());
    EXPECT_EQ(GridOf(c.a), GridOf(out));
    std::vector<double> values;
    // Chooses the reader by the result's pixel type. Types not named here fall through to unsigned
    // char, so a case whose first image has another type, such as short, needs its own branch.
    if (clutiltest::HasPixelType<float>(out))
      values = Values<float, 3>(out);
    else if (clutiltest::HasPixelType<double>(out))
      values = Values<double, 3>(out);
    else if (clutiltest::HasPixelType<int>(out))
      values = Values<int, 3>(out);
    else
      values = Values<unsigned char, 3>(out);
    // Plain vector equality would fail on the NaN that is kept from the first image.
    ExpectSameValues(c.expected, values);
  }

  // The first image's handle as the result handle.
  Image::Pointer labels = MakeImage<short, 3>({3, 1, 1}, {4, 5, 6}, clutiltest::UnusualGrid);
  const Image::Pointer object = labels;
  // The result overwrites the first operand in its own object. Voxel 0 is cleared by the 0 in the
  // second image, and 5 and 6 remain.
  CLUtil::LogicalAndImages(labels, MakeImage<short, 3>({3, 1, 1}, {0, 1, 1}), labels);
  EXPECT_EQ(object, labels);
  EXPECT_EQ((std::vector<double>{0, 5, 6}), (Values<short, 3>(labels)));
}

TEST(CLUtilLogicalAnd, AMissingOrMismatchedSecondImageFails)
{
  const Image::Pointer a = MakeImage<unsigned char, 3>({2, 2, 1}, {1, 1, 1, 1});
  // Holds a value of its own, so the checks at the end can tell that both failing calls left the
  // object and its voxel alone.
  Image::Pointer out = MakeImage<unsigned char, 3>({1, 1, 1}, {9});
  const Image::Pointer object = out;
  EXPECT_EQ(std::string("vexo::CLUtil::LogicalAndImages") + CLUtil::NoSecondImageText,
            ErrorOf([&] { CLUtil::LogicalAndImages(a, nullptr, out); }));
  EXPECT_EQ(std::string("vexo::CLUtil::LogicalAndImages") + CLUtil::SizeMismatchText + "4x1x1, image size 2x2x1",
            ErrorOf([&] { CLUtil::LogicalAndImages(a, MakeImage<unsigned char, 3>({4, 1, 1}), out); }));
  EXPECT_EQ(object, out);
  EXPECT_EQ(std::vector<double>{9}, (Values<unsigned char, 3>(out)));
}

// A site is even when x + y + z is even. Those sites keep the input's value and the odd ones
// become 0, so the mask carries the image's own values and type.
TEST(CLUtilCheckerboard, KeepsTheValuesAtEvenSites)
{
  // Buffer index x + 2y + 4z: the even sites of 2x2x2 are (0,0,0), (1,1,0), (1,0,1) and (0,1,1).
  Image::Pointer ones = MakeImage<unsigned char, 3>({2, 2, 2}, std::vector<double>(8, 1.0), clutiltest::UnusualGrid);
  Image::Pointer out;
  CLUtil::CreateCheckerboardMask(ones, out);
  EXPECT_EQ((std::vector<double>{1, 0, 0, 1, 0, 1, 1, 0}), (Values<unsigned char, 3>(out)));
  EXPECT_EQ(GridOf(ones), GridOf(out));

  Image::Pointer single = MakeImage<double, 3>({1, 1, 1}, {-2.5});
  // The handle still holds the 2x2x2 unsigned char result. It now has to take the size and type of
  // the new input.
  CLUtil::CreateCheckerboardMask(single, out);
  EXPECT_EQ(std::vector<double>{-2.5}, (Values<double, 3>(out)));

  // Values, not ones; a 0 at an even site stays 0.
  Image::Pointer row = MakeImage<float, 3>({4, 1, 1}, {0.25, 2, 0, 4});
  CLUtil::CreateCheckerboardMask(row, out);
  EXPECT_EQ((std::vector<double>{0.25, 0, 0, 0}), (Values<float, 3>(out)));
}

// CreateCheckerboardMask and InterpolateCheckerboardPrediction are used as a pair: the first marks
// the sampled sites with non-zero values, the second copies the prediction there and fills the
// other voxels from their neighbours.
TEST(CLUtilCheckerboard, InterpolationRestoresTheSampledSitesBitForBit)
{
  // A prediction without zeros sampled on its own checkerboard comes back unchanged at even sites.
  std::vector<double> values;
  // Starts at 0.1 and rises, so no value is 0. A 0 at an even site would stay 0 in the mask and
  // make that site count as unsampled.
  for (int i = 0; i < 18; ++i)
    values.push_back(0.1 + i * 0.7);
  Image::Pointer prediction = MakeImage<float, 3>({3, 3, 2}, values);
  Image::Pointer mask;
  CLUtil::CreateCheckerboardMask(prediction, mask);
  Image::Pointer out;
  CLUtil::InterpolateCheckerboardPrediction(prediction, mask, out);
  const std::vector<double> original = Values<float, 3>(prediction), restored = Values<float, 3>(out);
  // Recovers x = i % 3, y = (i / 3) % 3 and z = i / 9 from the buffer index. Index 10 is (1, 0, 1)
  // with sum 2 and is checked; index 13 is (1, 1, 1) with sum 3 and is skipped, because odd sites
  // are interpolated.
  for (int i = 0; i < 18; ++i)
    if ((i % 3 + (i / 3) % 3 + i / 9) % 2 == 0)
      EXPECT_EQ(original[i], restored[i]) << i;
}

TEST(CLUtilCheckerboard, UnsampledVoxelsTakeTheMeanOfTheirSampledFaceNeighbours)
{
  // 2x2x2, odd sites holding 100 that must not count; every odd site is a corner with 3 face
  // neighbours inside, all even: voxel 1 sees 1 + 2 + 4, voxel 2 sees 1 + 2 + 8, voxel 4 sees
  // 1 + 4 + 8, voxel 7 sees 2 + 4 + 8. The mask is unsigned char, converted to the prediction's type.
  const std::vector<double> prediction{1, 100, 100, 2, 100, 4, 8, 100};
  Image::Pointer mask = MakeImage<unsigned char, 3>({2, 2, 2}, {1, 0, 0, 1, 0, 1, 1, 0});

  Image::Pointer floats = MakeImage<float, 3>({2, 2, 2}, prediction, clutiltest::UnusualGrid), out;
  CLUtil::InterpolateCheckerboardPrediction(floats, mask, out);
  // The mean is formed in double and rounded once to float on storing. The expected value takes
  // the same route, since exact equality is tested.
  auto f = [](double sum) { return double(float(sum / 3.0)); };
  EXPECT_EQ((std::vector<double>{1, f(7), f(11), 2, f(13), 4, 8, f(14)}), (Values<float, 3>(out)));
  EXPECT_EQ(GridOf(floats), GridOf(out));

  // Integer types add 0.5 before dividing and truncate: 7.5 / 3, 11.5 / 3, 13.5 / 3, 14.5 / 3.
  Image::Pointer ints = MakeImage<int, 3>({2, 2, 2}, prediction);
  CLUtil::InterpolateCheckerboardPrediction(ints, mask, out);
  // The sums 7, 11, 13 and 14 give 2.5, 3.83, 4.5 and 4.83, stored as 2, 3, 4 and 4. The same
  // output handle held floats before and is an int image now.
  EXPECT_EQ((std::vector<double>{1, 2, 3, 2, 4, 4, 8, 4}), (Values<int, 3>(out)));
}

TEST(CLUtilCheckerboard, AConstantPredictionStaysConstant)
{
  // The fill is the plain mean for floating types: c, not c + 0.5 / N.
  struct Case
  {
    const char *what;
    Image::Pointer prediction;
    std::function<std::vector<double>(const Image::Pointer &)> read;
    double c;
  };
  // In a 3x3x3 volume the odd sites have 4 or 6 sampled neighbours. For unsigned char, (4 * 255 +
  // 0.5) / 4 = 255.125 truncates to 255, which also requires a sum wider than the pixel type. The
  // float case expects double(0.3f) because 0.3 itself is not what a float voxel stores.
  Case cases[] = {
    {"int", MakeImage<int, 3>({3, 3, 3}, std::vector<double>(27, 7)), Values<int, 3>, 7},
    {"unsigned char", MakeImage<unsigned char, 3>({3, 3, 3}, std::vector<double>(27, 255)), Values<unsigned char, 3>, 255},
    {"float", MakeImage<float, 3>({3, 3, 3}, std::vector<double>(27, 0.3)), Values<float, 3>, double(0.3f)},
    {"double", MakeImage<double, 3>({3, 3, 3}, std::vector<double>(27, -0.375)), Values<double, 3>, -0.375},
  };
  for (Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    Image::Pointer mask, out;
    CLUtil::CreateCheckerboardMask(c.prediction, mask);
    CLUtil::InterpolateCheckerboardPrediction(c.prediction, mask, out);
    EXPECT_EQ(std::vector<double>(27, c.c), c.read(out));
  }
}

TEST(CLUtilCheckerboard, TheMaskIsTestedInThePredictionsType)
{
  // 0.5 is 0 as int: only voxel 0 is sampled, and voxel 1 takes its value (8.5 / 1, truncated).
  Image::Pointer prediction = MakeImage<int, 3>({3, 1, 1}, {8, 1, 2});
  Image::Pointer mask = MakeImage<float, 3>({3, 1, 1}, {1.5, 0, 0.5});
  Image::Pointer out;
  CLUtil::InterpolateCheckerboardPrediction(prediction, mask, out);
  // Voxel 2 is unsampled as well, and its only face neighbour, voxel 1, is unsampled too, so it
  // gets 0 and not its own prediction of 2.
  EXPECT_EQ((std::vector<double>{8, 8, 0}), (Values<int, 3>(out)));
}

TEST(CLUtilCheckerboard, AVoxelWithoutSampledNeighboursGetsZero)
{
  // Only voxel 0 is sampled (a NaN mask value counts as sampled): voxel 1 averages it alone, voxel 2
  // has no sampled neighbour.
  Image::Pointer prediction = MakeImage<double, 3>({3, 1, 1}, {6, 9, 9});
  Image::Pointer mask = MakeImage<double, 3>({3, 1, 1}, {NaN, 0, 0});
  Image::Pointer out;
  CLUtil::InterpolateCheckerboardPrediction(prediction, mask, out);
  // Filled values do not spread: voxel 1 ends as 6, yet voxel 2 gets 0, because only voxels
  // sampled in the mask contribute to a mean.
  EXPECT_EQ((std::vector<double>{6, 6, 0}), (Values<double, 3>(out)));
}

TEST(CLUtilCheckerboard, AMissingOrMismatchedMaskFails)
{
  Image::Pointer prediction = MakeImage<float, 3>({2, 2, 1});
  Image::Pointer out;
  Image::Pointer none;
  // Agrees with the prediction in x and y but has two slices. Both failures must come before the
  // output handle is assigned.
  Image::Pointer wrong = MakeImage<float, 3>({2, 2, 2});
  EXPECT_EQ(std::string("vexo::CLUtil::InterpolateCheckerboardPrediction") + CLUtil::NoMaskText,
            ErrorOf([&] { CLUtil::InterpolateCheckerboardPrediction(prediction, none, out); }));
  EXPECT_EQ(std::string("vexo::CLUtil::InterpolateCheckerboardPrediction") + CLUtil::SizeMismatchText + "2x2x2, image size 2x2x1",
            ErrorOf([&] { CLUtil::InterpolateCheckerboardPrediction(prediction, wrong, out); }));
  EXPECT_TRUE(out.IsNull());
}

TEST(CLUtilProbabilityMap, GivesTheNormalDensityAsDouble)
{
  Image::Pointer source = MakeImage<short, 3>({3, 1, 1}, {10, 13, 4}, clutiltest::UnusualGrid);
  Image::Pointer out = MakeImage<char, 3>({1, 1, 1});
  const Image::Pointer object = out;
  // With mean 10 and deviation 3 the voxels 10, 13 and 4 lie 0, 1 and -2 deviations away. The
  // output object is kept, but its char voxels are replaced by double ones on the source's grid.
  CLUtil::ProbabilityMap(source, 10.0, 3.0, out);
  EXPECT_EQ(object, out);
  EXPECT_EQ(GridOf(source), GridOf(out));
  // At the mean exactly 1 / (sqrt(2 pi) sigma); one sigma away exp(-1/2) of it, two exp(-2).
  const double peak = 1.0 / (std::sqrt(6.283185307179586) * 3.0);
  const std::vector<double> values = Values<double, 3>(out);
  // Exact equality is possible because the exponent is 0 at the mean and exp(0) is 1. The other
  // two voxels involve a rounded exp and are compared within a few units in the last place.
  EXPECT_EQ(peak, values[0]);
  EXPECT_DOUBLE_EQ(std::exp(-0.5) * peak, values[1]);
  EXPECT_DOUBLE_EQ(std::exp(-2.0) * peak, values[2]);
}

TEST(CLUtilProbabilityMap, ADeviationThatIsNotAFinitePositiveNumberFails)
{
  Image::Pointer source = MakeImage<float, 3>({2, 1, 1}, {1, 2});
  // NaN makes every ordered comparison false, so a test for deviation <= 0 alone would let it
  // through; infinity is positive and needs its own check too.
  for (double deviation : {0.0, -1.0, NaN, std::numeric_limits<double>::infinity()})
  {
    Image::Pointer out;
    EXPECT_TRUE(clutiltest::StartsWith(ErrorOf([&] { CLUtil::ProbabilityMap(source, 1.0, deviation, out); }),
                                       std::string("vexo::CLUtil::ProbabilityMap") + CLUtil::InvalidDeviationText))
      << deviation;
    EXPECT_TRUE(out.IsNull());
  }
}
