#include "itkenhancedhistogramtotexturefeaturesfilter.h"

#include <gtest/gtest.h>

#include "vexotestparametername.h"

#include <itkDenseFrequencyContainer2.h>
#include <itkHistogram.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
  using HistogramType = itk::Statistics::Histogram<double, itk::Statistics::DenseFrequencyContainer2>;
  using FilterType = itk::Statistics::EnhancedHistogramToTextureFeaturesFilter<HistogramType>;
  using Values = std::array<double, 28>;

  const double NaN = std::numeric_limits<double>::quiet_NaN();

  struct Bin
  {
    unsigned int i; // index on axis 0
    unsigned int j; // index on axis 1
    double count;
  };

  HistogramType::Pointer MakeHistogram(unsigned int levels, const std::vector<Bin> &bins)
  {
    auto histogram = HistogramType::New();
    histogram->SetMeasurementVectorSize(2);
    HistogramType::SizeType size(2);
    size.Fill(levels);
    // Intensities far from the bin numbers: the formulas must not read them.
    HistogramType::MeasurementVectorType lower(2), upper(2);
    lower.Fill(100.0);
    upper.Fill(100.0 + 10.0 * levels);
    histogram->Initialize(size, lower, upper);
    for (const Bin &bin : bins)
    {
      HistogramType::IndexType index(2);
      index[0] = bin.i;
      index[1] = bin.j;
      histogram->SetFrequencyOfIndex(index, static_cast<HistogramType::AbsoluteFrequencyType>(bin.count));
    }
    return histogram;
  }

  // Entropies of the symmetric 2x2 case below: px = py = (3/4, 1/4).
  const double HX = -(0.75 * std::log2(0.75) + 0.25 * std::log2(0.25));

  struct FormulaCase
  {
    const char *name;
    unsigned int levels;
    std::vector<Bin> bins;
    Values expected; // in code order 0..27
  };

  const FormulaCase FormulaCases[] = {
    // f(0,0) = 1/2, f(1,0) = f(0,1) = 1/4, N = 4. mu = 1/4, V = mu (1 - mu) = 3/16, V2 = 9/256.
    // Marginals m = (3/4, 1/4): M = 1/2, D = 1/16. pS = pD = (1/2, 1/2). HXY1 = HXY2 = HX + HY = 2 HX.
    {"symmetric 2x2",
     2,
     {{0, 0, 2}, {1, 0, 1}, {0, 1, 1}},
     {{
       0.375,        // 0 Energy: 1/4 + 2/16
       1.5,          // 1 Entropy: 1/2 * 1 + 2 * 1/4 * 2
       -16.0 / 9.0,  // 2 Correlation: (1/16 * 1/2 - 2 * 3/16 * 1/4) / (9/256)
       0.75,         // 3 IDM: 1/2 + 2 * 1/4 / 2
       0.5,          // 4 Inertia: 2 * 1/4
       0.0,          // 5 ClusterShade: (-1/2)^3 / 2 + 2 * (1/2)^3 / 4
       0.0625,       // 6 ClusterProminence: (1/2)^4 / 2 + 2 * (1/2)^4 / 4
       -4.0,         // 7 HaralickCorrelation: (0 - 1/4) / (1/16)
       0.0,          // 8 Autocorrelation: only f(1,1) has i j != 0, and it is empty
       0.5,          // 9 Contrast: as Inertia
       0.5,          // 10 Dissimilarity: 2 * 1/4
       0.5,          // 11 MaximumProbability
       0.5,          // 12 InverseVariance: 2 * 1/4 / 1
       0.75,         // 13 Homogeneity1: 1/2 + 2 * 1/4 / 2
       0.25,         // 14 ClusterTendency: 1/4 / 2 + 2 * 1/4 / 4
       0.1875,       // 15 Variance: V
       0.5,          // 16 SumAverage: 1 * 1/2
       1.0,          // 17 SumEntropy: two halves
       0.25,         // 18 SumVariance: (1/2)^2 / 2 * 2
       0.5,          // 19 DifferenceAverage
       1.0,          // 20 DifferenceEntropy
       0.25,         // 21 DifferenceVariance
       0.5 + 8.0 / 17.0, // 22 IDMN: 1/2 + 2 * (1/4) / (1/16 + 1), N = 4
       0.9,          // 23 IDN: 1/2 + 2 * (1/4) / (1/4 + 1)
       0.75,         // 24 InverseDifference: as Homogeneity1
       0.25,         // 25 JointAverage: mu
       (1.5 - 2 * HX) / HX,                            // 26: (HXY - HXY1) / HX
       std::sqrt(1.0 - std::exp(-2.0 * (2 * HX - 1.5))) // 27: HXY = 1.5 < HXY2 = 1.62
     }}},
    // All counts in bin (2,2) of 3: bin numbers count from 0, so JointAverage is 2, not 3.
    // m = (0, 0, 1): M = 1/3, D = 2/9; HaralickCorrelation = (4 - 1/9) / (2/9) = 17.5. HX = 0.
    {"one bin (2,2)",
     3,
     {{2, 2, 5}},
     {{1, 0, 0, 1, 0, 0, 0, 17.5, 4, 0, 0, 1, 0, 1, 0, 0, 4, 0, 0, 0, 0, 0, 1, 1, 1, 2, NaN, 0}}},
    // One count in (i=1, j=0): the axes are told apart. mu = 1 (axis 0), so (j - mu) + (i - mu) = -1;
    // m = (0, 1): M = 1/2, D = 1/4, HaralickCorrelation = (0 - 1/4) / (1/4) = -1; N = 1 for codes 22 and 23.
    {"one bin (1,0)",
     2,
     {{1, 0, 1}},
     {{1, 0, 0, 0.5, 1, -1, 1, -1, 0, 1, 1, 1, 1, 0.5, 1, 0, 1, 0, 0, 1, 0, 0, 0.5, 0.5, 0.5, 1, NaN, 0}}},
    // Nothing counted: every relative frequency is 0, and HX = 0 makes code 26 0 / 0.
    {"empty", 2, {}, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NaN, 0}}},
  };

  void PrintTo(const FormulaCase &c, std::ostream *os) { *os << c.name; }

  class EnhancedHistogramToTextureFeaturesFilterFormulas : public testing::TestWithParam<FormulaCase>
  {
  };

  TEST_P(EnhancedHistogramToTextureFeaturesFilterFormulas, MatchHandComputedValues)
  {
    const FormulaCase &c = GetParam();
    auto filter = FilterType::New();
    filter->SetInput(MakeHistogram(c.levels, c.bins));
    filter->Update();
    ASSERT_EQ(filter->GetNumberOfIndexedOutputs(), 28u);
    for (unsigned int code = 0; code < 28; ++code)
    {
      SCOPED_TRACE(code);
      const double value = filter->GetFeature(code);
      if (std::isnan(c.expected[code]))
        EXPECT_TRUE(std::isnan(value)) << value;
      else
        EXPECT_NEAR(value, c.expected[code], 1e-12);
    }
  }

  INSTANTIATE_TEST_SUITE_P(Cases, EnhancedHistogramToTextureFeaturesFilterFormulas, testing::ValuesIn(FormulaCases),
                           [](const auto &info) { return vexotest::ParameterName(info.param.name); });

  TEST(EnhancedHistogramToTextureFeaturesFilter, ProbabilitiesAtTheThresholdAddNoEntropy)
  {
    // f(0,0) = 0.9999 and f(1,1) = 0.0001: the small bin is not above the threshold, so it adds nothing to
    // the entropy, yet it still adds to the energy and the joint average.
    auto filter = FilterType::New();
    filter->SetInput(MakeHistogram(2, {{0, 0, 9999}, {1, 1, 1}}));
    filter->Update();
    EXPECT_DOUBLE_EQ(filter->GetFeature(1), -0.9999 * std::log2(0.9999));
    EXPECT_DOUBLE_EQ(filter->GetFeature(0), 0.9999 * 0.9999 + 0.0001 * 0.0001);
    EXPECT_DOUBLE_EQ(filter->GetFeature(25), 0.0001);
  }

  TEST(EnhancedHistogramToTextureFeaturesFilter, CodesOutsideTheTableGiveZero)
  {
    auto filter = FilterType::New();
    filter->SetInput(MakeHistogram(2, {{1, 1, 3}}));
    filter->Update();
    EXPECT_EQ(filter->GetFeature(25), 1.0); // JointAverage: all counts in bin 1
    for (unsigned int code : {28u, 1000u, static_cast<unsigned int>(-1)})
      EXPECT_EQ(filter->GetFeature(code), 0.0) << code;
  }

  TEST(EnhancedHistogramToTextureFeaturesFilter, RecomputesWhenTheHistogramChanges)
  {
    auto filter = FilterType::New();
    auto histogram = MakeHistogram(2, {{1, 1, 3}});
    filter->SetInput(histogram);
    filter->Update();
    HistogramType::IndexType index(2);
    index[0] = 0;
    index[1] = 0;
    histogram->SetFrequencyOfIndex(index, 1); // now 1 count in (0,0) and 3 in (1,1): JointAverage 3/4
    histogram->Modified();
    filter->Update();
    EXPECT_DOUBLE_EQ(filter->GetFeature(25), 0.75);
  }

  TEST(EnhancedHistogramToTextureFeaturesFilter, RefusesAMissingOrNonSquareHistogram)
  {
    auto filter = FilterType::New();
    EXPECT_THROW(filter->Update(), itk::ExceptionObject);

    auto histogram = HistogramType::New();
    histogram->SetMeasurementVectorSize(2);
    HistogramType::SizeType size(2);
    size[0] = 2;
    size[1] = 3;
    HistogramType::MeasurementVectorType lower(2), upper(2);
    lower.Fill(0.0);
    upper.Fill(3.0);
    histogram->Initialize(size, lower, upper);
    filter->SetInput(histogram);
    EXPECT_THROW(filter->Update(), itk::ExceptionObject);
  }
} // namespace
