// The seventeen rules that pick the quantifier's initializer from a feature class's settings, and
// the parameter text that names each of them.

#include "globalimagefeaturetesthelpers.h"

#include <gtest/gtest.h>

namespace
{
  using globalimagefeaturetest::MakeVolume;
  using globalimagefeaturetest::TestFeature;

  enum Flag : unsigned
  {
    Min = 1,
    Max = 2,
    Bins = 4,
    Binsize = 8,
    Ignore = 16
  };

  struct RuleCase
  {
    int rule;
    unsigned flags;
    const char *text;
    unsigned int bins;
    double binsize;
    double minimum;
    double maximum;
  };

  // Settings: minimum 1, maximum 8, 4 bins, bin size 2; the caller's default is 5 bins. Voxels 0..7,
  // of which 2..5 lie inside the mask. Each row also switches on flags that lower rules would use.
  const RuleCase ruleCases[] = {
    // ceil((8 - 1) / 2) = 4 bins up to 9
    {1, Min | Max | Bins | Binsize | Ignore, "Min-1_Max-8_BS-2", 4, 2, 1, 9},
    // 1 + 4 x 2 = 9
    {2, Min | Bins | Binsize | Ignore, "Min-1_Bins-4_BS-2", 4, 2, 1, 9},
    // (8 - 1) / 4
    {3, Min | Max | Bins | Ignore, "Min-1_Max-8_Bins-4", 4, 1.75, 1, 8},
    // image maximum 7: ceil(6 / 2) = 3 bins up to 7
    {4, Min | Binsize | Ignore, "Min-1_BS-2_FullImage", 3, 2, 1, 7},
    // image minimum 0: 8 / 2 = 4 bins
    {5, Max | Bins | Binsize | Ignore, "Max-8_BS-2_FullImage", 4, 2, 0, 8},
    // image range 0..7: ceil(3.5) = 4 bins up to 8
    {6, Bins | Binsize | Ignore, "BS-2_FullImage", 4, 2, 0, 8},
    // masked maximum 5: ceil(4 / 2) = 2 bins up to 5
    {7, Min | Binsize, "Min-1_BS-2", 2, 2, 1, 5},
    // masked minimum 2: ceil(6 / 2) = 3 bins up to 8
    {8, Max | Bins | Binsize, "Max-8_BS-2", 3, 2, 2, 8},
    // masked range 2..5: ceil(1.5) = 2 bins up to 6
    {9, Bins | Binsize, "BS-2", 2, 2, 2, 6},
    // image maximum 7: (7 - 1) / 4
    {10, Min | Bins | Ignore, "Min-1_Bins-4_FullImage", 4, 1.5, 1, 7},
    // image minimum 0: 8 / 4
    {11, Max | Bins | Ignore, "Max-8_Bins-4_FullImage", 4, 2, 0, 8},
    // 7 / 4
    {12, Bins | Ignore, "Bins-4_FullImage", 4, 1.75, 0, 7},
    // masked maximum 5: (5 - 1) / 4
    {13, Min | Bins, "Min-1_Bins-4", 4, 1, 1, 5},
    // masked minimum 2: (8 - 2) / 4
    {14, Max | Bins, "Max-8_Bins-4", 4, 1.5, 2, 8},
    // (5 - 2) / 4
    {15, Bins, "Bins-4", 4, 0.75, 2, 5},
    // the stored 4 bins over the image range, although the bin count is switched off
    {16, Max | Ignore, "Bins-4_FullImage", 4, 1.75, 0, 7},
    // the caller's 5 bins over the masked range, and the text names the 5 in use: (5 - 2) / 5
    {17, Min, "Bins-5", 5, 0.6, 2, 5},
  };

  class QuantifierRuleTest : public ::testing::TestWithParam<RuleCase>
  {
  };

  TEST_P(QuantifierRuleTest, InitializerAndParameterText)
  {
    const auto &c = GetParam();
    const itk::Size<3> size = {{2, 2, 2}};
    const auto image = MakeVolume<short>(size, [](const itk::Index<3> &i) { return short(i[0] + 2 * i[1] + 4 * i[2]); });
    const auto mask = MakeVolume<unsigned char>(size, [](const itk::Index<3> &i) {
      const int value = i[0] + 2 * i[1] + 4 * i[2];
      return value >= 2 && value <= 5 ? 1 : 0;
    });

    auto feature = TestFeature::New();
    feature->SetMinimumIntensity(1);
    feature->SetMaximumIntensity(8);
    feature->SetBins(4);
    feature->SetBinsize(2);
    feature->SetUseMinimumIntensity(c.flags & Min);
    feature->SetUseMaximumIntensity(c.flags & Max);
    feature->SetUseBins(c.flags & Bins);
    feature->SetUseBinsize(c.flags & Binsize);
    feature->SetIgnoreMask(c.flags & Ignore);

    feature->InitializeQuantifier(image, mask, 5);
    const auto quantifier = feature->GetQuantifier();
    ASSERT_TRUE(quantifier.IsNotNull());
    EXPECT_EQ(quantifier->GetBins(), c.bins);
    EXPECT_DOUBLE_EQ(quantifier->GetBinsize(), c.binsize);
    EXPECT_DOUBLE_EQ(quantifier->GetMinimum(), c.minimum);
    EXPECT_DOUBLE_EQ(quantifier->GetMaximum(), c.maximum);
    EXPECT_EQ(feature->QuantifierParameterString(), c.text);
  }

  INSTANTIATE_TEST_SUITE_P(Rules, QuantifierRuleTest, ::testing::ValuesIn(ruleCases),
                           [](const auto &info) { return "Rule" + std::to_string(info.param.rule); });
} // namespace
