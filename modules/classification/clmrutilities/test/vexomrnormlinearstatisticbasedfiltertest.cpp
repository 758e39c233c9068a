#include "vexomrnormlinearstatisticbasedfilter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vexomrnormtesthelpers.h"

namespace
{
  using Filter = vexo::MRNormLinearStatisticBasedFilter;
  using mrnormtest::MakeLine;
  using mrnormtest::Voxels;

  struct Settings
  {
    Filter::NormalizationBase centerMode = Filter::MEAN;
    double targetValue = 0.0;
    double targetWidth = 1.0;
    bool ignoreOutlier = false;
  };

  template <typename T>
  std::vector<double> Normalize(const std::vector<double> &image, const vexo::Image *mask, const Settings &settings)
  {
    auto filter = Filter::New();
    filter->SetInput(MakeLine<T>(image));
    filter->SetMask(mask);
    filter->SetCenterMode(settings.centerMode);
    filter->SetTargetValue(settings.targetValue);
    filter->SetTargetWidth(settings.targetWidth);
    filter->SetIgnoreOutlier(settings.ignoreOutlier);
    filter->Update();
    return Voxels<T>(filter->GetOutput());
  }

  // The region holds 10, 20, 30 and 40: mean 25, sample deviation sqrt(500 / 3) = 12.9099.
  const std::vector<double> Ramp{10, 20, 30, 40, 50, 0};
  const std::vector<double> RampMask{1, 1, 1, 1, 0, 0};
  const double RampSigma = std::sqrt(500.0 / 3.0);
  // With 255 in the image the bins are 0.99609375 wide; 30 lies in [29.8828125, 30.87890625].
  const std::vector<double> WideRamp{10, 20, 30, 40, 50, 0, 255};
  constexpr double WideRampMedian = 30.380859375;

  std::vector<double> Mapped(const std::vector<double> &values, double offset, double scale)
  {
    std::vector<double> result;
    for (double x : values)
      result.push_back((x - offset) / scale);
    return result;
  }

  void ExpectFloats(const std::vector<double> &actual, const std::vector<double> &expected)
  {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
      EXPECT_FLOAT_EQ(actual[i], expected[i]) << "voxel " << i;
  }

  TEST(MRNormLinearStatisticBasedFilter, SubtractsTheShiftedCentreAndDividesByTheWidenedSigma)
  {
    struct Case
    {
      const char *name;
      const std::vector<double> &image;
      Settings settings;
      std::vector<double> expected;
    };
    const Case cases[] = {
      // 50 gives 1.9364917 and 0 gives -1.9364917; the region's own voxels are rewritten too.
      {"mean", Ramp, {Filter::MEAN}, Mapped(Ramp, 25, RampSigma)},
      // (50 - 30) / 25.8199 = 0.7746: the target value shifts the centre, the width multiplies sigma.
      {"target value 5 and width 2", Ramp, {Filter::MEAN, 5, 2}, Mapped(Ramp, 30, 2 * RampSigma)},
      {"centre mode 3", Ramp, {static_cast<Filter::NormalizationBase>(3)}, Mapped(Ramp, 0, RampSigma)},
      {"centre mode -1 and target value 5", Ramp, {static_cast<Filter::NormalizationBase>(-1), 5}, Mapped(Ramp, 5, RampSigma)},
      {"median is a bin centre", WideRamp, {Filter::MEDIAN}, Mapped(WideRamp, WideRampMedian, RampSigma)},
      // Four bins of one voxel each: the lowest, 10 in [9.9609375, 10.95703125], is the mode.
      {"mode", WideRamp, {Filter::MODE}, Mapped(WideRamp, 10.458984375, RampSigma)},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.name);
      std::vector<double> maskValues = RampMask;
      maskValues.resize(c.image.size(), 0.0);
      ExpectFloats(Normalize<float>(c.image, MakeLine<unsigned char>(maskValues), c.settings), c.expected);
    }
    EXPECT_FLOAT_EQ(Normalize<float>(Ramp, MakeLine<unsigned char>(RampMask), {})[4], 1.9364917f);
    EXPECT_NEAR(Normalize<float>(Ramp, MakeLine<unsigned char>(RampMask), {Filter::MEAN, 5, 2})[4], 0.7746, 1e-4);
  }

  TEST(MRNormLinearStatisticBasedFilter, ShortResultsAreTruncatedTowardZero)
  {
    const auto mask = MakeLine<unsigned char>(RampMask);
    // 10 -> -1.16, 20 -> -0.39, 30 -> 0.39, 40 -> 1.16, 50 -> 1.94, 0 -> -1.94.
    EXPECT_EQ(Normalize<short>(Ramp, mask, {}), (std::vector<double>{-1, 0, 0, 1, 1, -1}));
    EXPECT_EQ(Normalize<short>(Ramp, mask, {Filter::MEAN, 5, 2})[4], 0);
  }

  TEST(MRNormLinearStatisticBasedFilter, MaskLabelsAreReadAsIntegers)
  {
    // Only the first four voxels (10, 20, 30, 40) are label 1 in each mask; 50 gives 1.9364917.
    const std::vector<double> image{10, 20, 30, 40, 50, 0, 60, 70};
    struct Case
    {
      const char *name;
      vexo::Image::Pointer mask;
    };
    const Case cases[] = {
      {"float: 1 <= v < 2", MakeLine<float>({1, 1.5, 1.999, 1, 0.999, 2, -1, 0})},
      {"double", MakeLine<double>({1, 1.25, 1.75, 1, 2.5, 0.5, -1.5, 0})},
      {"int: 257 is not 1", MakeLine<int>({1, 1, 1, 1, 257, 2, -1, 0})},
      {"unsigned int", MakeLine<unsigned int>({1, 1, 1, 1, 4294967295.0, 2, 3, 0})},
      {"char", MakeLine<char>({1, 1, 1, 1, -1, 2, 127, 0})},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.name);
      ExpectFloats(Normalize<float>(image, c.mask, {}), Mapped(image, 25, RampSigma));
    }
  }

  TEST(MRNormLinearStatisticBasedFilter, RegionsAnywhereInTheVolumeCountWhole)
  {
    // A 5 x 4 x 3 volume of zeros with 10, 20, 30 and 40 at the corners of the region's box
    // (x 1..3, y 1..2, z 1..2), 50 and 255 outside it; label 2 inside the box is no region voxel.
    const itk::Size<3> size{{5, 4, 3}};
    std::vector<double> image(60, 0.0), mask(60, 0.0);
    const auto at = [](unsigned int x, unsigned int y, unsigned int z) { return x + 5 * (y + 4 * z); };
    const std::pair<std::size_t, double> region[] = {{at(1, 1, 1), 10}, {at(3, 1, 1), 20}, {at(2, 2, 1), 30}, {at(2, 1, 2), 40}};
    for (const auto &[place, value] : region)
    {
      image[place] = value;
      mask[place] = 1;
    }
    mask[at(2, 1, 1)] = 2;
    image[at(0, 0, 0)] = 50;
    image[at(4, 3, 2)] = 255;

    for (const auto centerMode : {Filter::MEAN, Filter::MEDIAN})
    {
      auto filter = Filter::New();
      filter->SetInput(mrnormtest::MakeImage<float>(size, image));
      filter->SetMask(mrnormtest::MakeImage<unsigned short>(size, mask));
      filter->SetCenterMode(centerMode);
      filter->Update();
      const double centre = centerMode == Filter::MEAN ? 25 : WideRampMedian;
      ExpectFloats(Voxels<float>(filter->GetOutput()), Mapped(image, centre, RampSigma));
    }
  }

  TEST(MRNormLinearStatisticBasedFilter, IgnoringOutliersNarrowsTheBinsAndClampsTheInput)
  {
    // Region 0, 0, 100, 100 in a range of 0..100: 2048 bins 0.048828125 wide put the 2 % and 98 %
    // quantiles at 0.001953125 and 99.998046875, just inside both values, which then fall into no
    // bin of the 256 between them. Mean and sigma stay those of the unclamped region.
    const std::vector<double> image{0, 0, 100, 100, 50, 25};
    const auto mask = MakeLine<unsigned char>({1, 1, 1, 1, 0, 0});
    constexpr double Low = 0.001953125;
    constexpr double High = 99.998046875;
    const double sigma = std::sqrt(4 * 2500.0 / 3.0);
    const std::vector<double> clamped{Low, Low, High, High, 50, 25};
    // The median search never passes half the count and ends in the last bin.
    const double lastBinCentre = High - (High - Low) / 512.0;

    ExpectFloats(Normalize<float>(image, mask, {Filter::MEAN, 0, 1, true}), Mapped(clamped, 50, sigma));
    ExpectFloats(Normalize<float>(image, mask, {Filter::MEDIAN, 0, 1, true}), Mapped(clamped, lastBinCentre, sigma));
    EXPECT_NEAR(lastBinCentre, 99.8, 0.01);
    // No bin holds a voxel: the mode stays 0.
    ExpectFloats(Normalize<float>(image, mask, {Filter::MODE, 0, 1, true}), Mapped(clamped, 0, sigma));

    // In short, 100 enters as 99 and 0 as 0, the bounds truncated: width 0.01 makes the scale 0.57735,
    // so 100 gives 84 (86 unclamped) and 0 gives -86.
    EXPECT_EQ(Normalize<short>(image, mask, {Filter::MEAN, 0, 0.01, true}), (std::vector<double>{-86, -86, 84, 84, 0, -43}));
    EXPECT_EQ(Normalize<short>(image, mask, {Filter::MEAN, 0, 0.01, false}), (std::vector<double>{-86, -86, 86, 86, 0, -43}));
  }
} // namespace
