// The grey-level difference features filter: its defaults, the offsets it hands on and the values it
// collects per requested code.
#include "itkenhancedscalarimagetoneighbourhoodgreyleveldifferencefeaturesfilter.h"

#include <itkImage.h>

#include <gtest/gtest.h>

#include <quolog.h>

#include <string>
#include <vector>

#include "filtertesthelpers.h"

namespace
{
  template <unsigned int D>
  using FilterType = itk::Statistics::EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<itk::Image<short, D>>;
  using Offset = itk::Offset<2>;

  std::vector<double> Values(const FilterType<2>::FeatureValueVector *vector)
  {
    return vector->CastToSTLConstContainer();
  }

  // A 3x3 image inside a full mask: with the 8 neighbours only the centre counts. (1 + 2 + 3 + 4 + 6 + 7 + 8 + 9)
  // / 8 = 5, so the centre 2 differs by 3; bins of width 4.5 from 0: the centre is in bin 0 (centre 2.25), the
  // empty bin 1 has centre 6.75. N = 1, G = 1, S = 3: Coarseness 1 / 3, Strength T / N / S with
  // T = 2 (1 + 0) 4.5^2 = 40.5, so 13.5; Contrast, Busyness and Complexity 0.
  FilterType<2>::Pointer ThreeByThreeFilter()
  {
    auto filter = FilterType<2>::New();
    filter->SetInput(vexo::test::MakeImage<short, 2>({3, 3}, {1, 2, 3, 4, 2, 6, 7, 8, 9}));
    filter->SetMaskImage(vexo::test::MakeImage<short, 2>({3, 3}, std::vector<double>(9, 1)));
    filter->SetPixelValueMinMax(0, 9);
    filter->SetNumberOfBinsPerAxis(2);
    return filter;
  }

  TEST(GreyLevelDifferenceFeaturesFilter, DefaultsOfANewFilter)
  {
    auto filter = FilterType<2>::New();
    EXPECT_EQ(filter->GetRequestedFeatures()->CastToSTLConstContainer(), (std::vector<short>{0, 1, 2, 3, 4, 20}));
    const std::vector<Offset> half = {{{-1, -1}}, {{0, -1}}, {{1, -1}}, {{-1, 0}}};
    EXPECT_EQ(filter->GetOffsets()->CastToSTLConstContainer(), half);
    EXPECT_FALSE(filter->GetFastCalculations());
    EXPECT_EQ(filter->GetFeatureMeans()->Size(), 0u);
    EXPECT_EQ(filter->GetFeatureStandardDeviations()->Size(), 0u);
    EXPECT_EQ(filter->GetNumberOfOutputs(), 2u);

    auto volume = FilterType<3>::New();
    const auto &offsets = volume->GetOffsets()->CastToSTLConstContainer();
    ASSERT_EQ(offsets.size(), 13u);
    EXPECT_EQ(offsets.front(), (itk::Offset<3>{{-1, -1, -1}}));
    EXPECT_EQ(offsets[4], (itk::Offset<3>{{0, 0, -1}}));
    EXPECT_EQ(offsets.back(), (itk::Offset<3>{{-1, 0, 0}}));
  }

  // The full calculation: the half neighbourhood joined by its opposites, one matrix, six values for the six
  // default codes (code 20 gives 0) and no deviations.
  TEST(GreyLevelDifferenceFeaturesFilter, RunAsConstructedGivesOneValuePerCode)
  {
    auto filter = ThreeByThreeFilter();
    quolog::ScopedCapture log;
    testing::internal::CaptureStdout();
    filter->Update();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No of bins: 2  total number of valid voxels: 1\n");

    const std::vector<double> means = Values(filter->GetFeatureMeans());
    ASSERT_EQ(means.size(), 6u);
    EXPECT_DOUBLE_EQ(means[0], 1.0 / 3);
    EXPECT_EQ(means[1], 0.0);
    EXPECT_EQ(means[2], 0.0);
    EXPECT_EQ(means[3], 0.0);
    EXPECT_DOUBLE_EQ(means[4], 13.5);
    EXPECT_EQ(means[5], 0.0);
    EXPECT_EQ(filter->GetFeatureStandardDeviations()->Size(), 0u);
    EXPECT_EQ(filter->GetMatrixGenerator()->GetOffsets()->Size(), 8u);

    const auto *output = dynamic_cast<const FilterType<2>::FeatureValueVectorDataObjectType *>(filter->GetOutputs()[0].GetPointer());
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->Get(), filter->GetFeatureMeans());

    EXPECT_EQ(log.Text(), "Adding offset [-1, -1]\nAdding offset [0, -1]\nAdding offset [1, -1]\n"
                          "Adding offset [-1, 0]\nWe now have 8 offsets in matrixgenerator\n");
  }

  TEST(GreyLevelDifferenceFeaturesFilter, ValuesFollowTheRequestedCodes)
  {
    auto filter = ThreeByThreeFilter();
    auto codes = FilterType<2>::FeatureNameVector::New();
    for (short code : {4, 0, 7, 0})
      codes->push_back(code);
    filter->SetRequestedFeatures(codes);
    testing::internal::CaptureStdout();
    filter->Update();
    testing::internal::GetCapturedStdout();
    const std::vector<double> means = Values(filter->GetFeatureMeans());
    ASSERT_EQ(means.size(), 4u);
    EXPECT_DOUBLE_EQ(means[0], 13.5);
    EXPECT_DOUBLE_EQ(means[1], 1.0 / 3);
    EXPECT_EQ(means[2], 0.0);
    EXPECT_DOUBLE_EQ(means[3], 1.0 / 3);

    filter->SetRequestedFeatures(FilterType<2>::FeatureNameVector::New());
    testing::internal::CaptureStdout();
    filter->Update();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(filter->GetFeatureMeans()->Size(), 0u);
  }

  // The fast calculation uses the first offset alone: the centre's neighbour (-1, -1) is 1, difference |1 - 2|.
  TEST(GreyLevelDifferenceFeaturesFilter, FastCalculationUsesTheFirstOffsetOnly)
  {
    auto filter = ThreeByThreeFilter();
    filter->FastCalculationsOn();
    quolog::ScopedCapture log;
    testing::internal::CaptureStdout();
    filter->Update();
    // Every voxel with a neighbour at (-1, -1) counts: the four of the lower right 2x2 block.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No of bins: 2  total number of valid voxels: 4\n");
    EXPECT_EQ(filter->GetMatrixGenerator()->GetOffsets()->CastToSTLConstContainer(), (std::vector<Offset>{{{-1, -1}}}));
    EXPECT_EQ(Values(filter->GetFeatureStandardDeviations()), std::vector<double>(6, 0.0));
    EXPECT_EQ(filter->GetFeatureMeans()->Size(), 6u);
    EXPECT_EQ(log.Text(), "We now have 1 offsets in matrixgenerator\n");
  }

  TEST(GreyLevelDifferenceFeaturesFilter, ForwardingSettersAlwaysMarkModified)
  {
    auto filter = ThreeByThreeFilter();
    const auto matrixTime = filter->GetMatrixGenerator()->GetMTime();
    auto time = filter->GetMTime();
    filter->SetPixelValueMinMax(0, 9);
    EXPECT_GT(filter->GetMTime(), time);
    time = filter->GetMTime();
    filter->SetNumberOfBinsPerAxis(2);
    EXPECT_GT(filter->GetMTime(), time);
    time = filter->GetMTime();
    filter->SetDistanceValueMinMax(0, 1.79769313486231570e308);
    EXPECT_GT(filter->GetMTime(), time);
    EXPECT_EQ(filter->GetMatrixGenerator()->GetMTime(), matrixTime);

    time = filter->GetMTime();
    filter->SetOffsets(filter->GetOffsets());
    filter->SetFastCalculations(false);
    EXPECT_EQ(filter->GetMTime(), time);
  }

  TEST(GreyLevelDifferenceFeaturesFilter, UpdateWithoutOffsetsThrows)
  {
    for (bool fast : {false, true})
    {
      auto filter = ThreeByThreeFilter();
      filter->SetFastCalculations(fast);
      filter->SetOffsets(FilterType<2>::OffsetVector::New());
      EXPECT_THROW(filter->Update(), itk::ExceptionObject);
      filter->SetOffsets(nullptr);
      EXPECT_THROW(filter->Update(), itk::ExceptionObject);
    }
  }
} // namespace
