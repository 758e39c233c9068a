#include "itkenhancedscalarimagetotexturefeaturesfilter.h"

#include <gtest/gtest.h>

#include "filtertesthelpers.h"
#include "vexotestparametername.h"

#include <itkImage.h>

#include <limits>
#include <vector>

namespace
{
  using ImageType = itk::Image<short, 2>;
  using FilterType = itk::Statistics::EnhancedScalarImageToTextureFeaturesFilter<ImageType>;
  using Offset = ImageType::OffsetType;

  /** A one-row image holding `values` along x. */
  ImageType::Pointer MakeRow(const std::vector<short> &values)
  {
    return vexo::test::MakeImage<short, 2>({static_cast<unsigned int>(values.size()), 1},
                                           std::vector<double>(values.begin(), values.end()));
  }

  FilterType::OffsetVectorPointer Offsets(const std::vector<Offset> &offsets)
  {
    auto list = FilterType::OffsetVector::New();
    for (const Offset &offset : offsets)
      list->push_back(offset);
    return list;
  }

  FilterType::FeatureNameVectorPointer Codes(const std::vector<short> &codes)
  {
    auto list = FilterType::FeatureNameVector::New();
    for (short code : codes)
      list->push_back(code);
    return list;
  }

  std::vector<double> Values(const FilterType::FeatureValueVectorPointer &list)
  {
    return std::vector<double>(list->begin(), list->end());
  }

  // The row (0, 1, 1) over the pixel range [0, 255]: 256 bins of width 1, so a bin number is the value.
  // Offset (1,0) pairs (0,1) and (1,1); counted both ways: f(0,1) = f(1,0) = 1/4, f(1,1) = 1/2,
  // so Energy 3/8 and JointAverage 3/4. Offset (2,0) pairs (0,1) only: f(0,1) = f(1,0) = 1/2, so
  // Energy 1/2 and JointAverage 1/2.
  const std::vector<short> Row = {0, 1, 1};
  const Offset Step1 = {{1, 0}};
  const Offset Step2 = {{2, 0}};

  struct OffsetCase
  {
    const char *name;
    std::vector<Offset> offsets;
    bool fast;
    std::vector<double> means;      // Energy, JointAverage, code 28, code 100, code -1
    std::vector<double> deviations; // likewise
  };

  const OffsetCase OffsetCases[] = {
    {"one offset", {Step1}, false, {0.375, 0.75, 0, 0, 0}, {0, 0, 0, 0, 0}},
    // Mean (a + b) / 2 and population deviation |a - b| / 2.
    {"two offsets", {Step1, Step2}, false, {0.4375, 0.625, 0, 0, 0}, {0.0625, 0.125, 0, 0, 0}},
    {"two offsets, other order", {Step2, Step1}, false, {0.4375, 0.625, 0, 0, 0}, {0.0625, 0.125, 0, 0, 0}},
    // Fast calculation looks at the first offset only and reports no spread.
    {"fast, two offsets", {Step2, Step1}, true, {0.5, 0.5, 0, 0, 0}, {0, 0, 0, 0, 0}},
  };

  void PrintTo(const OffsetCase &c, std::ostream *os) { *os << c.name; }

  class EnhancedScalarImageToTextureFeaturesFilterOffsets : public testing::TestWithParam<OffsetCase>
  {
  };

  TEST_P(EnhancedScalarImageToTextureFeaturesFilterOffsets, MeanAndDeviationOverTheOffsets)
  {
    const OffsetCase &c = GetParam();
    auto filter = FilterType::New();
    filter->SetInput(MakeRow(Row));
    filter->SetPixelValueMinMax(0, 255);
    filter->SetOffsets(Offsets(c.offsets));
    filter->SetRequestedFeatures(Codes({0, 25, 28, 100, -1}));
    filter->SetFastCalculations(c.fast);
    filter->Update();
    EXPECT_EQ(Values(filter->GetFeatureMeans()), c.means);
    EXPECT_EQ(Values(filter->GetFeatureStandardDeviations()), c.deviations);
  }

  INSTANTIATE_TEST_SUITE_P(Cases, EnhancedScalarImageToTextureFeaturesFilterOffsets, testing::ValuesIn(OffsetCases),
                           [](const auto &info) { return vexotest::ParameterName(info.param.name); });

  TEST(EnhancedScalarImageToTextureFeaturesFilter, Defaults)
  {
    auto filter = FilterType::New();
    EXPECT_FALSE(filter->GetFastCalculations());
    const auto *codes = filter->GetRequestedFeatures();
    EXPECT_EQ(std::vector<short>(codes->begin(), codes->end()), (std::vector<short>{0, 1, 3, 4, 5, 6}));

    const auto *offsets2 = filter->GetOffsets();
    const std::vector<Offset> expected2 = {{{-1, -1}}, {{0, -1}}, {{1, -1}}, {{-1, 0}}};
    EXPECT_EQ(std::vector<Offset>(offsets2->begin(), offsets2->end()), expected2);

    using Filter3 = itk::Statistics::EnhancedScalarImageToTextureFeaturesFilter<itk::Image<float, 3>>;
    auto filter3 = Filter3::New();
    const auto *offsets3 = filter3->GetOffsets();
    using Offset3 = itk::Offset<3>;
    // The 13 offsets before the centre of the 3x3x3 neighbourhood, x fastest.
    const std::vector<Offset3> expected3 = {
      {{-1, -1, -1}}, {{0, -1, -1}}, {{1, -1, -1}}, {{-1, 0, -1}}, {{0, 0, -1}}, {{1, 0, -1}}, {{-1, 1, -1}},
      {{0, 1, -1}},   {{1, 1, -1}},  {{-1, -1, 0}}, {{0, -1, 0}},  {{1, -1, 0}}, {{-1, 0, 0}}};
    EXPECT_EQ(std::vector<Offset3>(offsets3->begin(), offsets3->end()), expected3);
  }

  TEST(EnhancedScalarImageToTextureFeaturesFilter, MaskAndPixelRangeSelectThePairs)
  {
    auto filter = FilterType::New();
    filter->SetInput(MakeRow(Row));
    filter->SetOffsets(Offsets({Step1}));
    filter->SetRequestedFeatures(Codes({0, 25}));

    // Mask (1, 1, 0): only the pair (0, 1) is inside; f(0,1) = f(1,0) = 1/2.
    filter->SetMaskImage(MakeRow({1, 1, 0}));
    filter->SetPixelValueMinMax(0, 255);
    filter->Update();
    EXPECT_EQ(Values(filter->GetFeatureMeans()), (std::vector<double>{0.5, 0.5}));

    // Mask everywhere, range [1, 256]: the value 0 is out, so only the pair (1, 1) counts; bins start at
    // the minimum, so value 1 falls in bin 0: Energy 1, JointAverage 0.
    filter->SetMaskImage(MakeRow({1, 1, 1}));
    filter->SetPixelValueMinMax(1, 256);
    filter->Update();
    EXPECT_EQ(Values(filter->GetFeatureMeans()), (std::vector<double>{1.0, 0.0}));
  }

  TEST(EnhancedScalarImageToTextureFeaturesFilter, OutputsAreTheResultLists)
  {
    auto filter = FilterType::New();
    filter->SetInput(MakeRow(Row));
    filter->SetOffsets(Offsets({Step1}));
    filter->SetRequestedFeatures(Codes({}));
    filter->Update();
    EXPECT_TRUE(filter->GetFeatureMeans()->empty());
    EXPECT_TRUE(filter->GetFeatureStandardDeviations()->empty());

    using Decorator = FilterType::FeatureValueVectorDataObjectType;
    const auto outputs = filter->GetIndexedOutputs();
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(dynamic_cast<const Decorator &>(*outputs[0]).Get(), filter->GetFeatureMeans().GetPointer());
    EXPECT_EQ(dynamic_cast<const Decorator &>(*outputs[1]).Get(), filter->GetFeatureStandardDeviations().GetPointer());
  }

  TEST(EnhancedScalarImageToTextureFeaturesFilter, SettersMarkModifiedOnlyOnChange)
  {
    auto filter = FilterType::New();
    auto offsets = Offsets({Step1});
    filter->SetOffsets(offsets);
    filter->SetFastCalculations(true);
    const auto time = filter->GetMTime();
    filter->SetOffsets(offsets);
    filter->SetFastCalculations(true);
    EXPECT_EQ(filter->GetMTime(), time);
    filter->FastCalculationsOff();
    EXPECT_GT(filter->GetMTime(), time);
  }

  TEST(EnhancedScalarImageToTextureFeaturesFilter, RefusesToRunWithoutImageOrOffsets)
  {
    auto filter = FilterType::New();
    EXPECT_THROW(filter->Update(), itk::ExceptionObject);

    filter->SetInput(MakeRow(Row));
    filter->SetOffsets(Offsets({}));
    EXPECT_THROW(filter->Update(), itk::ExceptionObject);
  }
} // namespace

namespace
{
  // The co-occurrence generator's upper bin edge is max + 1 in the pixel type: at the largest int or
  // unsigned int it cannot be formed, so such a range is refused instead of counting nothing.
  TEST(EnhancedScalarImageToTextureFeaturesFilter, RefusesARangeEndingAtTheLargestIntOrUnsignedInt)
  {
    using UIntFilter = itk::Statistics::EnhancedScalarImageToTextureFeaturesFilter<itk::Image<unsigned int, 2>>;
    using IntFilter = itk::Statistics::EnhancedScalarImageToTextureFeaturesFilter<itk::Image<int, 2>>;
    using CharFilter = itk::Statistics::EnhancedScalarImageToTextureFeaturesFilter<itk::Image<unsigned char, 2>>;
    EXPECT_THROW(UIntFilter::New()->SetPixelValueMinMax(0, std::numeric_limits<unsigned int>::max()), itk::ExceptionObject);
    EXPECT_THROW(IntFilter::New()->SetPixelValueMinMax(0, std::numeric_limits<int>::max()), itk::ExceptionObject);
    EXPECT_NO_THROW(UIntFilter::New()->SetPixelValueMinMax(0, std::numeric_limits<unsigned int>::max() - 1));
    // Narrower types are promoted to int before the + 1, so their largest value is a valid end.
    EXPECT_NO_THROW(CharFilter::New()->SetPixelValueMinMax(0, 255));
  }
} // namespace
