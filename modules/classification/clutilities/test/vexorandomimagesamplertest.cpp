/*
 * Runs the sampler on small images with hand-written voxels and compares what survives with what
 * the labels, values rounded half up, allow. Chance is kept out of the expectations: count modes
 * are checked by how many voxels of a label remain and whether they kept their place, rate modes
 * with rates of 0 or less and above 1, where the outcome is fixed. The image tests build an input,
 * set mode and limits, call Update and only then copy the output buffer for comparison. Further
 * tests cover refused inputs, default settings, the rounding itself and the range of the random
 * draws.
 */
#include "vexorandomimagesampler.h"

#include <gtest/gtest.h>

#include <itkImageRegionConstIterator.h>

#include <cmath>
#include <limits>
#include <map>

#include "featuretesthelpers.h"
#include "vexoaccessbyitkexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexorandomimagesamplerfunctors.h"

namespace
{
  using vexo::RandomImageSampler;

  /** A toolkit image of the given sizes holding `values` in voxel order (first axis fastest). */
  template <typename T, unsigned int D>
  vexo::Image::Pointer MakeImage(const std::array<unsigned int, D> &sizes, const std::vector<T> &values)
  {
    std::array<double, D> spacing;
    // The axes get 0.5, 1.5 and 2.5, so the spacing comparison in the fixed-count test would
    // notice default or swapped values.
    for (unsigned int d = 0; d < D; ++d)
      spacing[d] = 0.5 + d;
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(featuretest::MakeItkImage<T, D>(sizes, values, spacing).GetPointer(), result);
    return result;
  }

  // Copies the buffer in the order MakeImage takes its values, so input and output compare index
  // by index. The copy stays usable after the sampler runs again. T and D cannot be deduced from
  // the image and must be named by the caller.
  template <typename T, unsigned int D>
  std::vector<T> Values(const vexo::Image *image)
  {
    auto view = vexo::ToItkImage<itk::Image<T, D>>(image);
    const T *begin = view->GetBufferPointer();
    return std::vector<T>(begin, begin + view->GetBufferedRegion().GetNumberOfPixels());
  }

  // Rates and counts stay at their defaults until the caller sets them, and the caller must call
  // Update before reading the output.
  RandomImageSampler::Pointer Sampler(const vexo::Image::Pointer &input, vexo::RandomImageSamplerMode mode)
  {
    auto sampler = RandomImageSampler::New();
    sampler->SetInput(input);
    sampler->SetSamplingMode(mode);
    return sampler;
  }

  /** How often each value occurs, 0 left out. */
  template <typename T>
  std::map<T, int> Histogram(const std::vector<T> &values)
  {
    // A kept 0 and a dropped voxel look the same in the output, so counting zeros would say
    // nothing. NaN compares unequal to 0 and has no order as a map key, so the values must not
    // contain it.
    std::map<T, int> histogram;
    for (T value : values)
      if (value != T(0))
        ++histogram[value];
    return histogram;
  }

  /** Every non-zero output voxel holds the input's value at the same place. */
  template <typename T>
  void ExpectSubsetOf(const std::vector<T> &output, const std::vector<T> &input)
  {
    // A failed assertion returns from this helper only and the calling test goes on; here it keeps
    // the loop from reading past the end of the input.
    ASSERT_EQ(output.size(), input.size());
    for (std::size_t i = 0; i < output.size(); ++i)
      if (output[i] != T(0))
        EXPECT_EQ(output[i], input[i]) << "voxel " << i;
  }

  TEST(RandomImageSampler, FixedCountKeepsThatManyVoxelsOfEveryLabel)
  {
    // 4x4 image: 10 voxels of 1, 2 voxels of 2, 4 of 0.
    const std::vector<unsigned short> values{1, 1, 1, 1, 1, 0, 2, 1, 1, 1, 0, 1, 0, 2, 1, 0};
    auto input = MakeImage<unsigned short, 2>({4, 4}, values);
    auto sampler = Sampler(input, vexo::SINGLE_NUMBER);
    sampler->SetNumberOfSamples(3);
    sampler->Update();
    const vexo::Image *output = sampler->GetOutput();
    EXPECT_EQ(output->GetDimension(), 2u);
    EXPECT_TRUE(output->GetPixelType() == input->GetPixelType());
    EXPECT_EQ(output->GetGeometry()->GetSpacing(), input->GetGeometry()->GetSpacing());
    // Label 0 may keep some of its four zeros too, but that cannot be seen in the values.
    const auto sampled = Values<unsigned short, 2>(output);
    // Label 1 keeps 3 of its 10 voxels, label 2 both of its 2 (fewer than the limit).
    EXPECT_EQ(Histogram(sampled), (std::map<unsigned short, int>{{1, 3}, {2, 2}}));
    // The histogram shows how many voxels survived but not where; this ties each one to its place.
    ExpectSubsetOf(sampled, values);
    EXPECT_EQ((Values<unsigned short, 2>(input)), values); // the input is never changed

    // A limit of 0 means that no voxel is kept, not that the number is unlimited.
    sampler->SetNumberOfSamples(0);
    sampler->Update();
    EXPECT_TRUE(Histogram((Values<unsigned short, 2>(sampler->GetOutput()))).empty());
  }

  TEST(RandomImageSampler, FixedCountCountsValuesByTheirRoundedLabel)
  {
    // Label 1: 0.6, 1.0, 1.4 (three voxels); label 2: 1.5, 2.2; 0.3 and -1.2 are label 0; NaN has none.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values{0.6f, 1.0f, 1.4f, 1.5f, 2.2f, 0.3f, -1.2f, nan, -3.0f};
    auto input = MakeImage<float, 3>({3, 3, 1}, values);
    auto sampler = Sampler(input, vexo::SINGLE_NUMBER);
    // With a limit of 1 each label must lose all but one voxel, so two values wrongly put under
    // different labels would raise a count.
    sampler->SetNumberOfSamples(1);
    sampler->Update();
    const auto sampled = Values<float, 3>(sampler->GetOutput());
    ExpectSubsetOf(sampled, values);
    int label1 = 0, label2 = 0, label0 = 0;
    for (float value : sampled)
    {
      // Exact comparison works because a kept voxel holds its original value, not its label. The f
      // suffix matters: the double 0.6 is not equal to the float 0.6f.
      label1 += value == 0.6f || value == 1.0f || value == 1.4f;
      label2 += value == 1.5f || value == 2.2f;
      label0 += value == 0.3f || value == -1.2f;
    }
    EXPECT_EQ(label1, 1);
    EXPECT_EQ(label2, 1);
    EXPECT_EQ(label0, 1);
    EXPECT_EQ(sampled[7], 0.0f); // not a number: no label
    EXPECT_EQ(sampled[8], 0.0f); // -3 has no label
  }

  TEST(RandomImageSampler, PerLabelCountsKeepOnlyTheLabelsTheListCovers)
  {
    // 5x5x4 image: 100 voxels of 1, except voxel 0 (2), voxel 1 (-1) and voxel 2 (-2).
    std::vector<int> values(100, 1);
    values[0] = 2;
    values[1] = -1;
    values[2] = -2;
    auto input = MakeImage<int, 3>({5, 5, 4}, values);
    auto sampler = Sampler(input, vexo::CLASS_NUMBER);
    // The position in the list is the label: label 0 may keep 0 voxels and label 1 may keep 5.
    sampler->SetNumberOfSamplesVector({0, 5});
    sampler->Update();
    auto sampled = Values<int, 3>(sampler->GetOutput());
    // Exactly 5 of the 97 ones; 2 has no entry, -1 is label 0 with limit 0, -2 has no label.
    EXPECT_EQ(Histogram(sampled), (std::map<int, int>{{1, 5}}));
    ExpectSubsetOf(sampled, values);

    // Three of the 100 voxels were overwritten, which leaves 97 ones, fewer than 200. Label 0 now
    // has room for one voxel, and -1 is the only one that counts as label 0. Label 2 is listed
    // this time, but with limit 0.
    sampler->SetNumberOfSamplesVector({1, 200, 0});
    sampler->Update();
    sampled = Values<int, 3>(sampler->GetOutput());
    // A limit above a label's count keeps all of it; -1 is kept as label 0 with its own value.
    EXPECT_EQ(Histogram(sampled), (std::map<int, int>{{-1, 1}, {1, 97}}));

    // An empty list covers no label, so nothing is kept.
    sampler->SetNumberOfSamplesVector({});
    sampler->Update();
    EXPECT_TRUE(Histogram((Values<int, 3>(sampler->GetOutput()))).empty());
  }

  TEST(RandomImageSampler, PerLabelKeepsExactValues)
  {
    // 2.7 counts as label 3 and keeps its value; NaN never survives.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> values{2.7, 0.0, nan, 3.2};
    auto sampler = Sampler(MakeImage<double, 2>({2, 2}, values), vexo::CLASS_NUMBER);
    // 2.7 and 3.2 both round to 3, and the limit of 2 equals their number, so both must survive
    // whatever is drawn.
    sampler->SetNumberOfSamplesVector({0, 0, 0, 2});
    sampler->Update();
    const auto sampled = Values<double, 2>(sampler->GetOutput());
    EXPECT_EQ(sampled[0], 2.7);
    EXPECT_EQ(sampled[1], 0.0);
    EXPECT_EQ(sampled[2], 0.0);
    EXPECT_EQ(sampled[3], 3.2);
  }

  TEST(RandomImageSampler, RatesOfZeroKeepNothingAndAboveOneKeepEverything)
  {
    const std::vector<short> values{0, 1, 2, 1, -1, 1, 0, 5, 1, 1, 2, 1};
    auto input = MakeImage<short, 3>({3, 2, 2}, values);
    const std::vector<short> zeros(values.size(), 0);

    // Every case sets both the single rate and the list, so a case can show that the one its mode
    // does not use has no effect.
    struct Case
    {
      vexo::RandomImageSamplerMode mode;
      double rate;
      std::vector<double> rates;
      std::vector<short> expected;
    };
    // The keeping rates lie above 1 because exactly 1 leaves a small chance of a drop: ceil(1.0 *
    // 32767) / 32768 is just below 1, while 1.01 gives 33095 / 32768. In the last case only labels
    // 1 and 5 have such rates, so the ones and the 5 stay while 2, with rate -1, and -1, as label
    // 0 with rate 0, are dropped.
    const Case cases[] = {
      {vexo::SINGLE_RATE, 0.0, {}, zeros},
      {vexo::SINGLE_RATE, -0.5, {}, zeros},
      {vexo::SINGLE_RATE, 1.5, {}, values},
      {static_cast<vexo::RandomImageSamplerMode>(7), 1.5, {}, values}, // another mode value samples as mode 0
      {static_cast<vexo::RandomImageSamplerMode>(7), 0.0, {2.0, 2.0}, zeros},
      {vexo::SINGLE_RATE, 0.0, {2.0, 2.0, 2.0}, zeros}, // the list is read only in mode 1
      // Mode 1: label 0 (0 and -1) rate 2, label 1 rate 0; 2 keeps rate 3, 5 has no rate.
      {vexo::CLASS_RATE, 1.5, {2.0, 0.0, 3.0}, {0, 0, 2, 0, -1, 0, 0, 0, 0, 0, 2, 0}},
      {vexo::CLASS_RATE, 1.5, {}, zeros},
      {vexo::CLASS_RATE, 0.0, {0.0, 1.01, -1.0, 0.0, 0.0, 5.0}, {0, 1, 0, 1, 0, 1, 0, 5, 1, 1, 0, 1}},
    };
    for (const auto &c : cases)
    {
      // A fresh sampler for each case keeps settings and output from carrying over.
      auto sampler = Sampler(input, c.mode);
      sampler->SetAcceptanceRate(c.rate);
      sampler->SetAcceptanceRateVector(c.rates);
      sampler->Update();
      EXPECT_EQ((Values<short, 3>(sampler->GetOutput())), c.expected) << "mode " << c.mode << " rate " << c.rate;
    }
  }

  TEST(RandomImageSampler, RateModesKeepFloatValuesByTheirLabel)
  {
    // 1.4 is label 1 (rate 2), 1.5 label 2 (rate 0), -2 has no label.
    const std::vector<float> values{1.4f, 1.5f, -2.0f, 0.0f};
    auto sampler = Sampler(MakeImage<float, 2>({2, 2}, values), vexo::CLASS_RATE);
    // Adding a half gives 1.9 for 1.4 and 2.0 for 1.5, which puts them on either side of the label
    // border. -2 becomes -1.5, which is too low for label 0, so that label's rate of 2 does not
    // keep it.
    sampler->SetAcceptanceRateVector({2.0, 2.0, 0.0});
    sampler->Update();
    EXPECT_EQ((Values<float, 2>(sampler->GetOutput())), (std::vector<float>{1.4f, 0.0f, 0.0f, 0.0f}));
  }

  // Between updates only settings change, so a setter that failed to mark the sampler modified
  // would leave the old output in place. The expected output alternates between all zeros and the
  // full input, which makes a stale result visible at every step.
  TEST(RandomImageSampler, SettingsMarkTheSamplerModified)
  {
    const std::vector<unsigned char> values{1, 1, 0, 1};
    auto sampler = Sampler(MakeImage<unsigned char, 2>({2, 2}, values), vexo::CLASS_RATE);
    sampler->SetAcceptanceRateVector({0.0, 0.0});
    sampler->Update();
    EXPECT_EQ((Values<unsigned char, 2>(sampler->GetOutput())), std::vector<unsigned char>(4, 0));
    sampler->SetAcceptanceRateVector({0.0, 2.0}); // a new list alone makes the next update run
    sampler->Update();
    EXPECT_EQ((Values<unsigned char, 2>(sampler->GetOutput())), values);
    sampler->SetSamplingMode(vexo::SINGLE_RATE);
    sampler->SetAcceptanceRate(0.0);
    sampler->Update();
    EXPECT_EQ((Values<unsigned char, 2>(sampler->GetOutput())), std::vector<unsigned char>(4, 0));
    sampler->SetSamplingMode(vexo::CLASS_NUMBER);
    // The image holds exactly three ones, so a limit of 3 keeps them all.
    sampler->SetNumberOfSamplesVector({0, 3});
    sampler->Update();
    EXPECT_EQ((Values<unsigned char, 2>(sampler->GetOutput())), values);
  }

  TEST(RandomImageSampler, UnsupportedInputsAreRefusedBeforeTheOutputIsTouched)
  {
    auto series = vexo::Image::New();
    // The series uses all four sizes, the colour image below only the first two.
    const unsigned int sizes[] = {2, 2, 2, 2};
    series->InitializeLayout(vexo::ScalarPixelTypeOf<short>(), 4, sizes);
    auto sampler = Sampler(series, vexo::SINGLE_RATE);
    try
    {
      sampler->Update();
      FAIL() << "no error";
    }
    catch (const vexo::AccessByItkException &error)
    {
      EXPECT_STREQ(error.what(), "Dimension 4 is not in (2)(3)");
    }
    // Dimension 0 shows that the output was not given a layout before the error.
    EXPECT_EQ(sampler->GetOutput()->GetDimension(), 0u);

    auto colour = vexo::Image::New();
    const vexo::PixelType rgb(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 1, 3, "unsigned_char", "");
    colour->InitializeLayout(rgb, 2, sizes);
    // The same sampler is used again after its failed update, so an error must not stop it from
    // checking the next input.
    sampler->SetInput(colour);
    try
    {
      sampler->Update();
      FAIL() << "no error";
    }
    catch (const vexo::AccessByItkException &error)
    {
      // The whole text is compared, so the order of the types and the uneven spaces in the
      // brackets count.
      EXPECT_EQ(std::string(error.what()),
                "Pixel type " + rgb.GetPixelTypeAsString() +
                  " is not in (int)( unsigned int)( short)( unsigned short)( char)( unsigned char)(double)( float)");
    }
    EXPECT_EQ(sampler->GetOutput()->GetDimension(), 0u);

    EXPECT_ANY_THROW(RandomImageSampler::New()->Update()); // no input
  }

  TEST(RandomImageSampler, NewObjectsStartWithTheDefaultSettings)
  {
    auto sampler = RandomImageSampler::New();
    EXPECT_EQ(sampler->GetSamplingMode(), vexo::SINGLE_RATE);
    EXPECT_EQ(sampler->GetAcceptanceRate(), 0.1);
    EXPECT_EQ(sampler->GetNumberOfSamples(), 0u);
    // These four settings are moved away from their defaults first. Finding the defaults in the
    // objects made below then shows that CreateAnother and Clone give new samplers without copying
    // settings.
    sampler->SetSamplingMode(vexo::CLASS_NUMBER);
    sampler->SetAcceptanceRate(0.7);
    sampler->SetAcceptanceRateVector({0.5});
    sampler->SetNumberOfSamplesVector({4});
    sampler->GetAcceptanceRateVector().push_back(1.0); // a copy
    EXPECT_EQ(sampler->GetAcceptanceRateVector(), std::vector<double>{0.5});

    // Each result is put into a Pointer at once, which holds its own reference after the temporary
    // returned by CreateAnother is gone.
    for (const RandomImageSampler::Pointer &other :
         {RandomImageSampler::Pointer(dynamic_cast<RandomImageSampler *>(sampler->CreateAnother().GetPointer())),
          sampler->Clone()})
    {
      ASSERT_TRUE(other.IsNotNull());
      EXPECT_EQ(other->GetSamplingMode(), vexo::SINGLE_RATE);
      EXPECT_EQ(other->GetAcceptanceRate(), 0.1);
      EXPECT_TRUE(other->GetAcceptanceRateVector().empty());
      EXPECT_TRUE(other->GetNumberOfSamplesVector().empty());
    }

    // The list runs from the most derived class to the base. Entries 4 and 5 are covered only by
    // the size check.
    const auto hierarchy = sampler->GetClassHierarchy();
    ASSERT_EQ(hierarchy.size(), 7u);
    EXPECT_EQ(hierarchy[0], "RandomImageSampler");
    EXPECT_EQ(hierarchy[1], "ImageToImageFilter");
    EXPECT_EQ(hierarchy[2], "ImageSource");
    EXPECT_EQ(hierarchy[3], "BaseDataSource");
    EXPECT_EQ(hierarchy[6], typeid(itk::LightObject).name());
    EXPECT_STREQ(sampler->GetNameOfClass(), "RandomImageSampler");
  }

  TEST(RandomImageSampler, LabelsAreValuesRoundedHalfUp)
  {
    struct Case
    {
      double value;
      bool hasLabel;
      std::uint64_t label;
    };
    // The expected labels follow from adding 0.5 and cutting off the fraction towards zero,
    // provided the sum is above -1 and below 2^64. So -1.49 becomes -0.99 and then 0, while -1.5
    // becomes exactly -1 and has no label. 1.8e19 still fits in 64 bits, 1.9e19 does not.
    const Case cases[] = {
      {2.5, true, 3}, {2.49, true, 2}, {0.3, true, 0}, {-0.5, true, 0}, {-1.0, true, 0}, {-1.2, true, 0},
      {-1.49, true, 0}, {-1.5, false, 0}, {-2.0, false, 0}, {std::nan(""), false, 0}, {1.9e19, false, 0},
      {1.8e19, true, 18000000000000000000ull},
    };
    for (const auto &c : cases)
    {
      // 99 is no expected label, so a call that returns true without writing one is noticed.
      std::uint64_t label = 99;
      EXPECT_EQ(vexo::SampleLabelOf(c.value, label), c.hasLabel) << c.value;
      if (c.hasLabel)
        EXPECT_EQ(label, c.label) << c.value;
    }
  }

  TEST(RandomImageSampler, DrawsHaveFifteenBits)
  {
    // The acceptance probability ceil(rate * 32767) / 32768 needs draws spread over 0 to 32767.
    int lowest = 32768, highest = -1;
    std::srand(12345);
    // That is about six draws for each of the 32768 values; with even draws, a given end value is
    // missed with a chance of roughly 0.2 percent.
    for (int i = 0; i < 200000; ++i)
    {
      const int draw = vexo::DrawRand15();
      lowest = std::min(lowest, draw);
      highest = std::max(highest, draw);
    }
    // As these are the extremes, one draw outside 0 to 32767 would fail the test as well.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
  }
} // namespace
