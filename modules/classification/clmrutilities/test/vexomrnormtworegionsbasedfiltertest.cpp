#include "vexomrnormtworegionsbasedfilter.h"

#include <gtest/gtest.h>

#include <set>

#include "vexomrnormtesthelpers.h"

namespace
{
  using Filter = vexo::MRNormTwoRegionsBasedFilter;
  using mrnormtest::MakeLine;
  using mrnormtest::Voxels;

  /** A mask over `size` voxels with label 1 at the given places. */
  vexo::Image::Pointer LineMask(std::size_t size, const std::set<std::size_t> &ones)
  {
    std::vector<double> values(size, 0.0);
    for (std::size_t i : ones)
      values[i] = 1.0;
    return MakeLine<unsigned char>(values);
  }

  template <typename T>
  std::vector<double> Normalize(const std::vector<double> &image,
                                const std::set<std::size_t> &region1,
                                const std::set<std::size_t> &region2,
                                Filter::NormalizationBase area1,
                                Filter::NormalizationBase area2)
  {
    auto filter = Filter::New();
    filter->SetInput(MakeLine<T>(image));
    filter->SetMask1(LineMask(image.size(), region1));
    filter->SetMask2(LineMask(image.size(), region2));
    filter->SetArea1(area1);
    filter->SetArea2(area2);
    filter->Update();
    return Voxels<T>(filter->GetOutput());
  }

  // Region 1 holds 100 twice, region 2 300 twice; the image's range is 0..1000.
  const std::vector<double> TwoLevels{100, 100, 300, 300, 200, 500, 0, 1000};
  const std::set<std::size_t> Low{0, 1};
  const std::set<std::size_t> High{2, 3};
  // 300 lies in the bin [296.875, 300.78125] of 256 bins over 0..1000.
  constexpr double MedianOf300 = 298.828125;
  // Region 1 holds 10 and 20 twice each, region 2 200 twice; range 0..255, bins 0.99609375 wide:
  // 10 and 20 tie in bins 10 and 20, and bin 10 [9.9609375, 10.95703125] wins.
  const std::vector<double> TiedMode{10, 10, 20, 20, 200, 200, 0, 255};
  constexpr double ModeOfTie = 10.458984375;

  std::vector<double> Mapped(const std::vector<double> &values, double low, double high)
  {
    std::vector<double> result;
    for (double x : values)
      result.push_back((x - low) / (high - low));
    return result;
  }

  struct FloatCase
  {
    const char *name;
    const std::vector<double> &image;
    std::set<std::size_t> region1;
    std::set<std::size_t> region2;
    Filter::NormalizationBase area1;
    Filter::NormalizationBase area2;
    std::vector<double> expected;
  };

  TEST(MRNormTwoRegionsBasedFilter, MapsTheLowerRegionValueToZeroAndTheHigherToOne)
  {
    const FloatCase cases[] = {
      {"mean and mean", TwoLevels, Low, High, Filter::MEAN, Filter::MEAN, {0, 0, 1, 1, 0.5, 2, -0.5, 4.5}},
      {"masks swapped", TwoLevels, High, Low, Filter::MEAN, Filter::MEAN, {0, 0, 1, 1, 0.5, 2, -0.5, 4.5}},
      // 200 becomes 100 / 198.828125, about 0.50295.
      {"mean and median", TwoLevels, Low, High, Filter::MEAN, Filter::MEDIAN, Mapped(TwoLevels, 100, MedianOf300)},
      {"median of both", TwoLevels, Low, High, Filter::MEDIAN, Filter::MEDIAN,
       // 100 lies in the bin [97.65625, 101.5625].
       Mapped(TwoLevels, 99.609375, MedianOf300)},
      {"mode tie to the lower bin", TiedMode, {0, 1, 2, 3}, {4, 5}, Filter::MODE, Filter::MEAN, Mapped(TiedMode, ModeOfTie, 200)},
      // Any base outside 0..2 gives the value 0.
      {"area 1 of 7", TwoLevels, Low, High, static_cast<Filter::NormalizationBase>(7), Filter::MEAN, Mapped(TwoLevels, 0, 300)},
      {"area 2 of -1", TwoLevels, Low, High, Filter::MEAN, static_cast<Filter::NormalizationBase>(-1), Mapped(TwoLevels, 0, 100)},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.name);
      const auto output = Normalize<float>(c.image, c.region1, c.region2, c.area1, c.area2);
      ASSERT_EQ(output.size(), c.expected.size());
      for (std::size_t i = 0; i < output.size(); ++i)
        EXPECT_FLOAT_EQ(output[i], c.expected[i]) << "voxel " << i;
    }
    EXPECT_NEAR(Normalize<float>(TwoLevels, Low, High, Filter::MEAN, Filter::MEDIAN)[4], 0.50295, 1e-5);
  }

  TEST(MRNormTwoRegionsBasedFilter, IntegerTypesKeepTheTruncatedValueClampedToTheType)
  {
    // -0.5 truncates to 0, 0.5 to 0, 4.5 to 4.
    EXPECT_EQ(Normalize<short>(TwoLevels, Low, High, Filter::MEAN, Filter::MEAN), (std::vector<double>{0, 0, 1, 1, 0, 2, 0, 4}));
    // Regions at 10 and 20: 0 gives -1, which unsigned char holds as 0 (not 255); 255 gives 24.5.
    EXPECT_EQ(Normalize<unsigned char>({10, 10, 20, 20, 0, 255, 15, 30}, {0, 1}, {2, 3}, Filter::MEAN, Filter::MEAN),
              (std::vector<double>{0, 0, 1, 1, 0, 24, 0, 2}));
    // Regions at 0 and 10: -17 and 17 give -1.7 and 1.7, stored as -1 and 1.
    EXPECT_EQ(Normalize<int>({0, 0, 10, 10, -17, 17, 1, 5}, {0, 1}, {2, 3}, Filter::MEAN, Filter::MEAN),
              (std::vector<double>{0, 0, 1, 1, -1, 1, 0, 0}));
    // A float result is stored as the nearest float: 1 / 10 is 0.1f.
    const auto floats = Normalize<float>({0, 0, 10, 10, -17, 17, 1, 5}, {0, 1}, {2, 3}, Filter::MEAN, Filter::MEAN);
    EXPECT_EQ(floats[6], static_cast<double>(0.1f));
    const auto doubles = Normalize<double>({0, 0, 10, 10, -17, 17, 1, 5}, {0, 1}, {2, 3}, Filter::MEAN, Filter::MEAN);
    EXPECT_EQ(doubles[6], 0.1);
  }

  TEST(MRNormTwoRegionsBasedFilter, TwoDimensionalImagesUseTheirOwnInstances)
  {
    // A 4 x 2 image of TwoLevels' first eight values, the regions as above.
    const itk::Size<2> size{{4, 2}};
    auto filter = Filter::New();
    filter->SetInput(mrnormtest::MakeImage<unsigned short, 2>(size, TwoLevels));
    filter->SetMask1(mrnormtest::MakeImage<int, 2>(size, {1, 1, 0, 0, 0, 0, 0, 0}));
    filter->SetMask2(mrnormtest::MakeImage<double, 2>(size, {0, 0, 1, 1, 0, 0, 0, 0}));
    filter->SetArea1(Filter::MEAN);
    filter->SetArea2(Filter::MEAN);
    filter->Update();
    EXPECT_EQ(filter->GetOutput()->GetDimension(), 2u);
    EXPECT_EQ((Voxels<unsigned short>(filter->GetOutput())), (std::vector<double>{0, 0, 1, 1, 0, 2, 0, 4}));
  }
} // namespace
