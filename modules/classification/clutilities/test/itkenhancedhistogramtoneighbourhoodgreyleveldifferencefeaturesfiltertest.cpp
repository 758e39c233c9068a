// The five grey-level difference formulas on small histograms whose values are worked out by hand.
#include "itkenhancedhistogramtoneighbourhoodgreyleveldifferencefeaturesfilter.h"

#include <itkDenseFrequencyContainer2.h>
#include <itkHistogram.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
  using HistogramType = itk::Statistics::Histogram<double, itk::Statistics::DenseFrequencyContainer2>;
  using FilterType = itk::Statistics::EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter<HistogramType>;

  /** Bins of width 1 whose centres run from `firstCentre` up, with the given frequencies. */
  HistogramType::Pointer MakeHistogram(double firstCentre, const std::vector<double> &frequencies)
  {
    auto histogram = HistogramType::New();
    histogram->SetMeasurementVectorSize(1);
    HistogramType::SizeType size(1);
    size[0] = frequencies.size();
    HistogramType::MeasurementVectorType lower(1), upper(1);
    lower[0] = firstCentre - 0.5;
    upper[0] = firstCentre - 0.5 + static_cast<double>(frequencies.size());
    histogram->Initialize(size, lower, upper);
    for (std::size_t b = 0; b < frequencies.size(); ++b)
      histogram->SetFrequency(b, static_cast<HistogramType::AbsoluteFrequencyType>(frequencies[b]));
    return histogram;
  }

  struct FormulaCase
  {
    const char *name;
    double firstCentre;
    std::vector<double> frequencies;
    std::vector<double> sums;
    std::array<double, 5> expected; // Coarseness, Contrast, Busyness, Complexity, Strength
  };

  const FormulaCase FormulaCases[] = {
    // N = 2, G = 2, S = 2, P = 1; over the ordered pairs C = 2, B = 2, X = 2, T = 4.
    {"two_bins", 0, {1, 1}, {1, 1}, {1, 0.125, 0.25, 0.5, 1}},
    // An empty third bin (centre 2) adds |0 - 0|, |1 - 0| twice each to B (4) and (1 + 0) 4 + (1 + 0) 1 twice to T (14).
    {"two_bins_and_an_empty_one", 0, {1, 1, 0}, {1, 1, 0}, {1, 0.125, 0.125, 0.5, 3.5}},
    // One bin of n = 4 voxels with s = 2: P = s n / n = s, Coarseness 1 / s; G = 1 leaves the rest 0.
    {"one_bin", 3, {4}, {2}, {0.5, 0, 0, 0, 0}},
    // N = 3, S = 2, P = 2; T = 2 (3 * 1 + 3 * 4) = 30 from the pairs with the two empty bins: Strength 30 / 3 / 2.
    {"centres_5_6_7", 5, {3, 0, 0}, {2, 0, 0}, {0.5, 0, 0, 0, 5}},
    // P = 0: Coarseness 1000000; every other value carries a factor S, P or s.
    {"all_sums_0", 0, {2, 3}, {0, 0}, {1000000, 0, 0, 0, 0}},
    {"empty", 0, {0, 0, 0}, {0, 0, 0}, {1000000, 0, 0, 0, 0}},
  };

  void PrintTo(const FormulaCase &c, std::ostream *os) { *os << c.name; }

  class GreyLevelDifferenceFormulas : public testing::TestWithParam<FormulaCase>
  {
  };

  TEST_P(GreyLevelDifferenceFormulas, GiveTheWorkedValues)
  {
    const FormulaCase &c = GetParam();
    auto histogram = MakeHistogram(c.firstCentre, c.frequencies);
    auto filter = FilterType::New();
    filter->SetInput(histogram);
    filter->SetDifferenceSums(&c.sums);

    testing::internal::CaptureStdout();
    filter->Update();
    const std::string printed = testing::internal::GetCapturedStdout();

    double total = 0;
    for (double n : c.frequencies)
      total += n;
    EXPECT_EQ(printed, "No of bins: " + std::to_string(c.frequencies.size()) +
                         "  total number of valid voxels: " + std::to_string(static_cast<int>(total)) + "\n");
    EXPECT_EQ(filter->GetTotalNumberOfValidVoxels(), static_cast<std::uint64_t>(total));
    for (short code = 0; code < 5; ++code)
    {
      SCOPED_TRACE(code);
      EXPECT_DOUBLE_EQ(filter->GetFeature(code), c.expected[code]);
      const auto *output = dynamic_cast<const FilterType::MeasurementObjectType *>(filter->GetOutputs()[code].GetPointer());
      ASSERT_NE(output, nullptr);
      EXPECT_DOUBLE_EQ(output->Get(), c.expected[code]);
    }
    EXPECT_EQ(filter->GetFeature(5), 0.0);
    EXPECT_EQ(filter->GetFeature(-1), 0.0);
  }

  INSTANTIATE_TEST_SUITE_P(Cases, GreyLevelDifferenceFormulas, testing::ValuesIn(FormulaCases),
                           [](const auto &info) { return std::string(info.param.name); });

  TEST(GreyLevelDifferenceHistogramFilter, NeedsADifferenceSumForEveryBin)
  {
    auto filter = FilterType::New();
    filter->SetInput(MakeHistogram(0, {1, 1}));
    EXPECT_THROW(filter->Update(), itk::ExceptionObject);

    const std::vector<double> tooFew = {1};
    filter->SetDifferenceSums(&tooFew);
    filter->Modified();
    EXPECT_THROW(filter->Update(), itk::ExceptionObject);

    auto withoutInput = FilterType::New();
    const std::vector<double> sums = {1, 1};
    withoutInput->SetDifferenceSums(&sums);
    EXPECT_THROW(withoutInput->Update(), itk::ExceptionObject);

    // A histogram that was never given its bins.
    auto blank = HistogramType::New();
    blank->SetMeasurementVectorSize(1);
    auto uninitialised = FilterType::New();
    uninitialised->SetInput(blank);
    uninitialised->SetDifferenceSums(&sums);
    EXPECT_THROW(uninitialised->Update(), itk::ExceptionObject);
  }
} // namespace
