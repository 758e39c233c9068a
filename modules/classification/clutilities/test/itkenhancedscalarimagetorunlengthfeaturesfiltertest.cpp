// Run-length features per offset, their means and deviations, and the combined matrix, on a row image.
#include "itkenhancedscalarimagetorunlengthfeaturesfilter.h"

#include <itkImage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filtertesthelpers.h"

namespace
{
  using ImageType = itk::Image<short, 2>;
  using FilterType = itk::Statistics::EnhancedScalarImageToRunLengthFeaturesFilter<ImageType>;
  namespace rl = itk::Statistics;

  const std::vector<double> Row = {1, 1, 1, 2, 2, 1, 1, 1};

  /** A filter over the 8x1 row inside `mask`, two grey bins from 1 to 2, asking for `codes`. */
  FilterType::Pointer RowFilter(const std::vector<double> &mask, const std::vector<short> &codes)
  {
    auto filter = FilterType::New();
    filter->SetInput(vexo::test::MakeImage<short, 2>({8, 1}, Row));
    filter->SetMaskImage(vexo::test::MakeImage<short, 2>({8, 1}, mask));
    filter->SetPixelValueMinMax(1, 2);
    filter->SetNumberOfBinsPerAxis(2);
    auto requested = FilterType::FeatureNameVector::New();
    for (short code : codes)
      requested->push_back(code);
    filter->SetRequestedFeatures(requested);
    return filter;
  }

  const std::vector<double> FullMask(8, 1.0);
  const std::vector<short> Codes = {rl::NumberOfRuns, rl::RunPercentage, rl::LongRunEmphasis};

  TEST(RunLengthFeaturesFilter, DefaultsAreTheHalfNeighbourhoodAndThirteenCodes)
  {
    auto filter = FilterType::New();
    const std::vector<itk::Offset<2>> expected = {{{-1, -1}}, {{0, -1}}, {{1, -1}}, {{-1, 0}}};
    ASSERT_EQ(filter->GetOffsets()->Size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(filter->GetOffsets()->ElementAt(i), expected[i]);
    using VolumeFilterType = itk::Statistics::EnhancedScalarImageToRunLengthFeaturesFilter<itk::Image<short, 3>>;
    EXPECT_EQ(VolumeFilterType::New()->GetOffsets()->Size(), 13u);

    filter->SetInput(vexo::test::MakeImage<short, 2>({8, 1}, Row));
    filter->SetMaskImage(vexo::test::MakeImage<short, 2>({8, 1}, FullMask));
    filter->SetPixelValueMinMax(1, 2);
    filter->SetNumberOfBinsPerAxis(2);
    filter->Update();
    ASSERT_EQ(filter->GetFeatureMeans()->Size(), 13u);
    // Code 20 names no feature: its mean and deviation are 0.
    EXPECT_EQ(filter->GetFeatureMeans()->ElementAt(12), 0.0);
    EXPECT_EQ(filter->GetFeatureStandardDeviations()->ElementAt(12), 0.0);
  }

  // Across the row ((-1,-1), (0,-1), (1,-1)) every voxel is a run: 8 runs each; along it ((-1,0)) the
  // runs are 1,1,1 | 2,2 | 1,1,1: 3 runs. Run counts 8, 8, 8, 3: mean 6.75, deviation sqrt(75)/4.
  // Run percentages 1, 1, 1, 3/8: mean 27/32, deviations 5/32 (x3) and -15/32: sqrt(300/4)/32.
  // Long run emphasis 1, 1, 1, (9 + 9 + 4)/3 = 22/3: mean 31/12; deviations -19/12 (x3), 57/12: sqrt(4332/4)/12.
  TEST(RunLengthFeaturesFilter, MeansAndPopulationDeviationsOverTheOffsets)
  {
    auto filter = RowFilter(FullMask, Codes);
    filter->Update();
    const auto means = filter->GetFeatureMeans();
    const auto deviations = filter->GetFeatureStandardDeviations();
    ASSERT_EQ(means->Size(), 3u);
    EXPECT_DOUBLE_EQ(means->ElementAt(0), 6.75);
    EXPECT_DOUBLE_EQ(deviations->ElementAt(0), std::sqrt(75.0) / 4);
    EXPECT_DOUBLE_EQ(means->ElementAt(1), 27.0 / 32);
    EXPECT_DOUBLE_EQ(deviations->ElementAt(1), std::sqrt(75.0) / 32);
    EXPECT_DOUBLE_EQ(means->ElementAt(2), 31.0 / 12);
    EXPECT_DOUBLE_EQ(deviations->ElementAt(2), std::sqrt(1083.0) / 12);

    // The sum of the four matrices is the one matrix over all offsets of the next test.
    const auto combined = filter->GetCombinedFeatures();
    ASSERT_EQ(combined->Size(), 3u);
    EXPECT_DOUBLE_EQ(combined->ElementAt(0), 27);
    EXPECT_DOUBLE_EQ(combined->ElementAt(1), 27.0 / 8);
    EXPECT_DOUBLE_EQ(combined->ElementAt(2), (24 + 9 + 9 + 4) / 27.0);
  }

  // One matrix of all 27 runs: 24 of one voxel, two of three, one of two; 8 voxels.
  TEST(RunLengthFeaturesFilter, CombinedCalculationUsesOneMatrixOverAllOffsets)
  {
    auto filter = RowFilter(FullMask, Codes);
    filter->CombinedFeatureCalculationOn();
    filter->Update();
    const auto means = filter->GetFeatureMeans();
    EXPECT_DOUBLE_EQ(means->ElementAt(0), 27);
    EXPECT_DOUBLE_EQ(means->ElementAt(1), 27.0 / 8);
    EXPECT_DOUBLE_EQ(means->ElementAt(2), (24 + 9 + 9 + 4) / 27.0);
    for (std::size_t k = 0; k < 3; ++k)
    {
      EXPECT_EQ(filter->GetFeatureStandardDeviations()->ElementAt(k), 0.0);
      EXPECT_EQ(filter->GetCombinedFeatures()->ElementAt(k), means->ElementAt(k));
    }
  }

  // Only the first offset (-1,-1): 8 runs, and the run percentage is not divided by the voxels.
  TEST(RunLengthFeaturesFilter, FastCalculationUsesTheFirstOffsetOnly)
  {
    auto filter = RowFilter(FullMask, Codes);
    filter->FastCalculationsOn();
    filter->CombinedFeatureCalculationOn();
    filter->Update();
    EXPECT_EQ(filter->GetFeatureMeans()->ElementAt(0), 8.0);
    EXPECT_EQ(filter->GetFeatureMeans()->ElementAt(1), 8.0);
    EXPECT_EQ(filter->GetFeatureStandardDeviations()->ElementAt(1), 0.0);
  }

  struct MaskCase
  {
    const char *name;
    std::vector<double> mask;
    double runPercentageAlongTheRow;
  };

  const MaskCase MaskCases[] = {
    // Voxel 7 of value 2 is outside: runs 1,1,1 | 2,2 | 1,1 (3) over the 7 voxels of value 1.
    {"value 2 neither counted nor traced", {1, 1, 1, 1, 1, 1, 1, 2}, 3.0 / 7},
    // A negative value is outside as well: the same runs and count.
    {"negative value outside", {1, 1, 1, 1, 1, 1, 1, -1}, 3.0 / 7},
    {"empty mask gives zeros", std::vector<double>(8, 0.0), 0.0},
  };

  void PrintTo(const MaskCase &c, std::ostream *os) { *os << c.name; }

  class RunLengthFeaturesFilterMask : public testing::TestWithParam<MaskCase>
  {
  };

  TEST_P(RunLengthFeaturesFilterMask, CountsOnlyTheVoxelsThatHoldRuns)
  {
    auto filter = RowFilter(GetParam().mask, {rl::RunPercentage});
    auto along = FilterType::OffsetVector::New();
    along->push_back({{1, 0}});
    filter->SetOffsets(along);
    filter->Update();
    EXPECT_DOUBLE_EQ(filter->GetFeatureMeans()->ElementAt(0), GetParam().runPercentageAlongTheRow);
  }

  INSTANTIATE_TEST_SUITE_P(Cases, RunLengthFeaturesFilterMask, testing::ValuesIn(MaskCases));

  TEST(RunLengthFeaturesFilter, ResultContainersAreRefilledByEachRun)
  {
    auto filter = RowFilter(FullMask, Codes);
    const auto means = filter->GetFeatureMeans();
    EXPECT_EQ(means->Size(), 0u);
    filter->Update();
    EXPECT_DOUBLE_EQ(means->ElementAt(0), 6.75);
    filter->CombinedFeatureCalculationOn();
    filter->Update();
    EXPECT_EQ(means->Size(), 3u);
    EXPECT_DOUBLE_EQ(means->ElementAt(0), 27);
  }

  TEST(RunLengthFeaturesFilter, RangeSettersAlwaysMarkModifiedFlagsOnlyOnChange)
  {
    auto filter = RowFilter(FullMask, Codes);
    auto time = filter->GetMTime();
    filter->SetFastCalculations(false);
    filter->SetCombinedFeatureCalculation(false);
    EXPECT_EQ(filter->GetMTime(), time);
    filter->SetNumberOfBinsPerAxis(2);
    EXPECT_GT(filter->GetMTime(), time);
    time = filter->GetMTime();
    filter->SetPixelValueMinMax(1, 2);
    EXPECT_GT(filter->GetMTime(), time);
  }

  TEST(RunLengthFeaturesFilter, MissingMaskOrOffsetsThrow)
  {
    auto noMask = FilterType::New();
    noMask->SetInput(vexo::test::MakeImage<short, 2>({8, 1}, Row));
    EXPECT_THROW(noMask->Update(), itk::ExceptionObject);

    auto noOffsets = RowFilter(FullMask, Codes);
    noOffsets->SetOffsets(FilterType::OffsetVector::New());
    EXPECT_THROW(noOffsets->Update(), itk::ExceptionObject);
  }
} // namespace
