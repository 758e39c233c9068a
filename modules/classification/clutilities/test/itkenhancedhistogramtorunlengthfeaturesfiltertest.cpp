// The 17 run-length formulas on small matrices whose values are worked out by hand.
#include "itkenhancedhistogramtorunlengthfeaturesfilter.h"

#include <itkDenseFrequencyContainer2.h>
#include <itkHistogram.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
  using HistogramType = itk::Statistics::Histogram<double, itk::Statistics::DenseFrequencyContainer2>;
  using FilterType = itk::Statistics::EnhancedHistogramToRunLengthFeaturesFilter<HistogramType>;
  namespace rl = itk::Statistics;

  struct Cell
  {
    long greyBin;
    long runBin;
    double runs;
  };

  HistogramType::Pointer MakeMatrix(unsigned int greyBins, unsigned int runBins, const std::vector<Cell> &cells)
  {
    auto histogram = HistogramType::New();
    histogram->SetMeasurementVectorSize(2);
    HistogramType::SizeType size(2);
    size[0] = greyBins;
    size[1] = runBins;
    HistogramType::MeasurementVectorType lower(2), upper(2);
    lower[0] = 0;
    upper[0] = greyBins;
    lower[1] = 0;
    upper[1] = runBins;
    histogram->Initialize(size, lower, upper);
    HistogramType::IndexType index(2);
    for (const Cell &cell : cells)
    {
      index[0] = cell.greyBin;
      index[1] = cell.runBin;
      histogram->SetFrequencyOfIndex(index, cell.runs);
    }
    return histogram;
  }

  struct FormulaCase
  {
    const char *name;
    std::vector<Cell> cells;
    unsigned int voxels; // 0: leave the filter's default
    std::array<double, rl::NumberOfRunLengthFeatures> expected; // by feature code
  };

  const FormulaCase FormulaCases[] = {
    {"no run", {}, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // One run in cell (1, 2): i = 2, j = 3, 4 voxels.
    {"one run",
     {{1, 2, 1}},
     4,
     {1.0 / 9, 9, 1, 1, 1, 1, 1.0 / 4, 4, 1.0 / 36, 4.0 / 9, 9.0 / 4, 36, 1.0 / 4, 1, 0, 0, 0}},
    // Runs of 1 and 3 voxels in grey bin 0; voxel count left at 1, so the run percentage is the run count.
    {"two runs of one grey level",
     {{0, 0, 1}, {0, 2, 1}},
     0,
     {(1 + 1.0 / 9) / 2, 5, 2, 1, 1, 0.5, 1, 1, (1 + 1.0 / 9) / 2, (1 + 1.0 / 9) / 2, 5, 5, 2, 2, 0, 1, 1}},
    // N = 4: r(0,0) = 2 (i 1, j 1), r(1,1) = 1 (i 2, j 2), r(2,0) = 1 (i 3, j 1); rows 2,1,1; columns 3,1.
    // sre (2 + 1/4 + 1)/4; lre (2 + 4 + 1)/4; gln 6/4; glnN 6/16; rln 10/4; rlnN 10/16;
    // lgre (2 + 1/4 + 1/9)/4; hgre (2 + 4 + 9)/4; srlge (2 + 1/16 + 1/9)/4; srhge (2 + 1 + 9)/4;
    // lrlge (2 + 1 + 1/9)/4; lrhge (2 + 16 + 9)/4; rp 4/8; p = .5,.25,.25: mu_i 1.75, var_i .6875;
    // mu_j 1.25, var_j .1875; entropy .5 + .5 + .5.
    {"three grey levels",
     {{0, 0, 2}, {1, 1, 1}, {2, 0, 1}},
     8,
     {3.25 / 4, 7.0 / 4, 1.5, 0.375, 2.5, 0.625, (2.25 + 1.0 / 9) / 4, 15.0 / 4, (2 + 1.0 / 16 + 1.0 / 9) / 4, 3,
      (3 + 1.0 / 9) / 4, 27.0 / 4, 0.5, 4, 0.6875, 0.1875, 1.5}},
  };

  void PrintTo(const FormulaCase &c, std::ostream *os) { *os << c.name; }

  class RunLengthFormulas : public testing::TestWithParam<FormulaCase>
  {
  };

  TEST_P(RunLengthFormulas, MatchHandComputedValues)
  {
    const FormulaCase &c = GetParam();
    auto filter = FilterType::New();
    filter->SetInput(MakeMatrix(4, 4, c.cells));
    if (c.voxels)
      filter->SetNumberOfVoxels(c.voxels);
    filter->Update();
    for (int code = 0; code < rl::NumberOfRunLengthFeatures; ++code)
      EXPECT_NEAR(filter->GetFeature(code), c.expected[code], 1e-12) << "code " << code;
    EXPECT_EQ(filter->GetTotalNumberOfRuns(), static_cast<std::uint32_t>(c.expected[rl::NumberOfRuns]));
  }

  INSTANTIATE_TEST_SUITE_P(Cases, RunLengthFormulas, testing::ValuesIn(FormulaCases));

  TEST(RunLengthFormulas, OutputsHoldTheValuesInTheirOwnOrder)
  {
    auto filter = FilterType::New();
    filter->SetInput(MakeMatrix(4, 4, {{0, 0, 2}, {1, 1, 1}, {2, 0, 1}}));
    filter->Update();
    // The normalized non-uniformities sit in the last two outputs, codes 4 and 6.. follow from output 3.
    const auto outputs = filter->GetIndexedOutputs();
    ASSERT_EQ(outputs.size(), 17u);
    auto output = [&](unsigned int i) {
      return static_cast<const FilterType::MeasurementObjectType *>(outputs[i].GetPointer())->Get();
    };
    EXPECT_DOUBLE_EQ(output(15), 0.375);
    EXPECT_DOUBLE_EQ(output(16), 0.625);
    EXPECT_DOUBLE_EQ(output(3), 2.5);
    EXPECT_DOUBLE_EQ(output(14), 1.5);
    for (int code : {17, 255, -1})
      EXPECT_EQ(filter->GetFeature(code), 0.0) << code;
  }

  // 20000 runs, each alone in its cell: every p is 0.00005, below the entropy's threshold.
  TEST(RunLengthFormulas, RareCellsAddNoEntropy)
  {
    std::vector<Cell> cells;
    for (long a = 0; a < 200; ++a)
      for (long b = 0; b < 100; ++b)
        cells.push_back({a, b, 1});
    auto filter = FilterType::New();
    filter->SetInput(MakeMatrix(200, 100, cells));
    filter->Update();
    EXPECT_EQ(filter->GetFeature(rl::RunEntropy), 0.0);
    EXPECT_EQ(filter->GetFeature(rl::NumberOfRuns), 20000.0);
  }

  TEST(RunLengthFormulas, UpdateWithoutInputThrows)
  {
    auto filter = FilterType::New();
    EXPECT_THROW(filter->Update(), itk::ExceptionObject);
  }
} // namespace
