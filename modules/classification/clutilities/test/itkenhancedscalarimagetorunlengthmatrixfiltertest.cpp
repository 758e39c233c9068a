// Run-length matrices of small images, counted by hand.
#include "itkenhancedscalarimagetorunlengthmatrixfilter.h"

#include <itkImage.h>

#include <gtest/gtest.h>

#include <quolog.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "filtertesthelpers.h"

namespace
{
  using ImageType = itk::Image<double, 2>;
  using FilterType = itk::Statistics::EnhancedScalarImageToRunLengthMatrixFilter<ImageType>;
  using Offset = itk::Offset<2>;
  using Cells = std::map<std::pair<long, long>, double>; // (grey bin, run length in voxels) -> runs

  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> Row = {1, 1, 1, 2, 2, 1, 1, 1};

  FilterType::OffsetVector::Pointer Offsets(const std::vector<Offset> &offsets)
  {
    auto container = FilterType::OffsetVector::New();
    for (const Offset &offset : offsets)
      container->push_back(offset);
    return container;
  }

  /** The non-empty cells of the filter's matrix, with run lengths in voxels (bin + 1). */
  Cells NonEmptyCells(const FilterType &filter)
  {
    Cells cells;
    const auto *histogram = filter.GetOutput();
    for (auto it = histogram->Begin(); it != histogram->End(); ++it)
      if (it.GetFrequency() != 0)
      {
        const auto index = histogram->GetIndex(it.GetInstanceIdentifier());
        cells[{index[0], index[1] + 1}] = it.GetFrequency();
      }
    return cells;
  }

  struct MatrixCase
  {
    const char *name;
    std::vector<unsigned int> size;
    std::vector<double> values;
    std::vector<double> mask; // empty: no mask
    std::vector<Offset> offsets;
    unsigned int bins;
    double min, max;
    Cells expected;
  };

  // Two bins from 1 to 2 put 1 into bin 0 ([1, 1.5)) and 2 into bin 1 ([1.5, 2]).
  const MatrixCase MatrixCases[] = {
    {"row along x", {8, 1}, Row, {}, {{{1, 0}}}, 2, 1, 2, {{{0, 3}, 2}, {{1, 2}, 1}}},
    {"reversed offset gives the same runs", {8, 1}, Row, {}, {{{-1, 0}}}, 2, 1, 2, {{{0, 3}, 2}, {{1, 2}, 1}}},
    // Across a one-row image every voxel is a run of its own.
    {"row across", {8, 1}, Row, {}, {{{0, -1}}}, 2, 1, 2, {{{0, 1}, 6}, {{1, 1}, 2}}},
    // Even voxels 1,1,2,1 give runs 2 (bin 0), 1 (bin 1), 1 (bin 0); odd voxels 1,2,1,1 give 1, 1 (bin 1), 2.
    {"step of two", {8, 1}, Row, {}, {{{2, 0}}}, 2, 1, 2, {{{0, 2}, 2}, {{0, 1}, 2}, {{1, 1}, 2}}},
    {"offsets add into one matrix", {8, 1}, Row, {}, {{{1, 0}}, {{0, 1}}}, 2, 1, 2,
     {{{0, 3}, 2}, {{1, 2}, 1}, {{0, 1}, 6}, {{1, 1}, 2}}},
    // Voxel 1 outside the mask splits the first run; a mask value of 2 is outside as well.
    {"mask splits a run", {8, 1}, Row, {1, 0, 1, 1, 1, 1, 1, 1}, {{{1, 0}}}, 2, 1, 2,
     {{{0, 1}, 2}, {{1, 2}, 1}, {{0, 3}, 1}}},
    {"mask value 2 is outside", {8, 1}, Row, {1, 2, 1, 1, 1, 1, 1, 1}, {{{1, 0}}}, 2, 1, 2,
     {{{0, 1}, 2}, {{1, 2}, 1}, {{0, 3}, 1}}},
    // 2 lies above the range: it ends runs and starts none.
    {"values above the range", {8, 1}, Row, {}, {{{1, 0}}}, 2, 1, 1.5, {{{0, 3}, 2}}},
    // A zero-width range keeps only the value 1, in the last grey bin.
    {"zero-width range", {8, 1}, Row, {}, {{{1, 0}}}, 2, 1, 1, {{{1, 3}, 2}}},
    {"reversed range records nothing", {8, 1}, Row, {}, {{{1, 0}}}, 2, 2, 1, {}},
    {"NaN ends a run", {3, 1}, {1, NaN, 1}, {}, {{{1, 0}}}, 2, 1, 2, {{{0, 1}, 2}}},
    // The maximum belongs to the last bin and extends its runs.
    {"maximum extends runs", {3, 1}, {2, 2, 2}, {}, {{{1, 0}}}, 4, 0, 2, {{{3, 3}, 1}}},
    // Ten voxels of one level with two grey bins: the run is counted at its full length.
    {"run longer than the bin count", {10, 1}, std::vector<double>(10, 1.0), {}, {{{1, 0}}}, 2, 1, 2, {{{0, 10}, 1}}},
    // 1 - 1e-12 is just below the edge 1 of [0, 2] in two bins, though its single-precision form is 1:
    // all three voxels share bin 0 and form one run.
    {"value just below a bin edge", {3, 1}, std::vector<double>(3, 1 - 1e-12), {}, {{{1, 0}}}, 2, 0, 2, {{{0, 3}, 1}}},
    // Diagonal runs in a 3x3 image: the main diagonal holds 1,1,1; everything else is 2 and runs diagonally too.
    {"diagonal", {3, 3}, {1, 2, 2, 2, 1, 2, 2, 2, 1}, {}, {{{1, 1}}}, 2, 1, 2,
     {{{0, 3}, 1}, {{1, 2}, 2}, {{1, 1}, 2}}},
  };

  void PrintTo(const MatrixCase &c, std::ostream *os) { *os << c.name; }

  class RunLengthMatrix : public testing::TestWithParam<MatrixCase>
  {
  };

  TEST_P(RunLengthMatrix, CountsTheRuns)
  {
    const MatrixCase &c = GetParam();
    auto image = vexo::test::MakeImage<double, 2>(c.size, c.values);
    auto filter = FilterType::New();
    filter->SetInput(image);
    if (!c.mask.empty())
      filter->SetMaskImage(vexo::test::MakeImage<double, 2>(c.size, c.mask));
    filter->SetOffsets(Offsets(c.offsets));
    filter->SetNumberOfBinsPerAxis(c.bins);
    filter->SetPixelValueMinMax(c.min, c.max);
    filter->Update();
    EXPECT_EQ(NonEmptyCells(*filter), c.expected);
    // One run-length bin per possible length: the longest side of the image.
    EXPECT_EQ(filter->GetOutput()->GetSize(0), c.bins);
    EXPECT_EQ(filter->GetOutput()->GetSize(1), std::max(c.size[0], c.size[1]));
  }

  INSTANTIATE_TEST_SUITE_P(Cases, RunLengthMatrix, testing::ValuesIn(MatrixCases));

  TEST(RunLengthMatrix, DistanceRangeSelectsTheRecordedRuns)
  {
    auto filter = FilterType::New();
    filter->SetInput(vexo::test::MakeImage<double, 2>({8, 1}, Row));
    filter->SetOffsets(Offsets({{{1, 0}}}));
    filter->SetNumberOfBinsPerAxis(2);
    filter->SetPixelValueMinMax(1, 2);
    filter->SetDistanceValueMinMax(0, 1); // measures 0 and 1: runs of one or two voxels
    filter->Update();
    EXPECT_EQ(NonEmptyCells(*filter), (Cells{{{1, 2}, 1}}));
    filter->SetDistanceValueMinMax(2, 2);
    filter->Update();
    EXPECT_EQ(NonEmptyCells(*filter), (Cells{{{0, 3}, 2}}));
  }

  // Grey-level bins found for one update serve the next only while image, mask and range are unchanged.
  TEST(RunLengthMatrix, ChangedImageMaskOrRangeIsBinnedAgain)
  {
    auto image = vexo::test::MakeImage<double, 2>({8, 1}, Row);
    auto filter = FilterType::New();
    filter->SetInput(image);
    filter->SetOffsets(Offsets({{{1, 0}}}));
    filter->SetNumberOfBinsPerAxis(2);
    filter->SetPixelValueMinMax(1, 2);
    filter->Update();
    EXPECT_EQ(NonEmptyCells(*filter), (Cells{{{0, 3}, 2}, {{1, 2}, 1}}));

    // Voxel 3 becomes 1: 1,1,1,1 | 2 | 1,1,1.
    image->GetBufferPointer()[3] = 1;
    image->Modified();
    filter->SetOffsets(Offsets({{{1, 0}}}));
    filter->Update();
    const Cells changedImage = {{{0, 4}, 1}, {{1, 1}, 1}, {{0, 3}, 1}};
    EXPECT_EQ(NonEmptyCells(*filter), changedImage);

    // Voxel 0 outside the mask: 1,1,1 | 2 | 1,1,1; then back inside by a change of the same mask.
    auto mask = vexo::test::MakeImage<double, 2>({8, 1}, {0, 1, 1, 1, 1, 1, 1, 1});
    filter->SetMaskImage(mask);
    filter->Update();
    EXPECT_EQ(NonEmptyCells(*filter), (Cells{{{0, 3}, 2}, {{1, 1}, 1}}));
    mask->GetBufferPointer()[0] = 1;
    mask->Modified();
    filter->Update();
    EXPECT_EQ(NonEmptyCells(*filter), changedImage);

    // Range [1, 1.5]: 2 lies above it and splits 1,1,1,1 | 1,1,1 in bin 0 ([1, 1.25)).
    filter->SetPixelValueMinMax(1, 1.5);
    filter->Update();
    EXPECT_EQ(NonEmptyCells(*filter), (Cells{{{0, 4}, 1}, {{0, 3}, 1}}));
  }

  // A zero step finds its start voxel again: every run is dropped and the voxel is logged.
  TEST(RunLengthMatrix, ZeroOffsetRecordsNothingAndLogsEachVoxel)
  {
    auto filter = FilterType::New();
    filter->SetInput(vexo::test::MakeImage<double, 2>({2, 1}, {1, 1}));
    filter->SetOffsets(Offsets({{{0, 0}}}));
    filter->SetNumberOfBinsPerAxis(2);
    filter->SetPixelValueMinMax(0, 2);
    quolog::ScopedCapture log;
    filter->Update();
    EXPECT_TRUE(NonEmptyCells(*filter).empty());
    EXPECT_EQ(log.Text(), "Already visited 1 [0, 0]\nAlready visited 1 [1, 0]\n");
  }

  TEST(RunLengthMatrix, IndicesAreLoggedInBrackets)
  {
    quolog::ScopedCapture log;
    QUOLOG_INFO << itk::Index<3>{{12, -4, 7}};
    EXPECT_EQ(log.Text(), "[12, -4, 7]\n");
  }

  TEST(RunLengthMatrix, UnsupportedSettingsThrow)
  {
    auto image = vexo::test::MakeImage<double, 2>({8, 1}, Row);
    auto filter = FilterType::New();
    EXPECT_THROW(filter->Update(), itk::ExceptionObject); // no image

    filter->SetInput(image);
    EXPECT_THROW(filter->Update(), itk::ExceptionObject); // no offsets

    filter->SetOffsets(Offsets({{{1, 0}}}));
    filter->SetNumberOfBinsPerAxis(0);
    EXPECT_THROW(filter->Update(), itk::ExceptionObject);

    filter->SetNumberOfBinsPerAxis(2);
    filter->SetMaskImage(vexo::test::MakeImage<double, 2>({4, 1}, {1, 1, 1, 1}));
    EXPECT_THROW(filter->Update(), itk::ExceptionObject); // the mask is shorter than the image
  }

  TEST(RunLengthMatrix, SettersMarkTheFilterModifiedOnlyOnChange)
  {
    auto filter = FilterType::New();
    EXPECT_EQ(filter->GetNumberOfBinsPerAxis(), 256u);
    EXPECT_EQ(filter->GetMin(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(filter->GetMaxDistance(), std::numeric_limits<double>::max());
    EXPECT_EQ(filter->GetInsidePixelValue(), 1.0);

    filter->SetPixelValueMinMax(1, 2);
    filter->SetDistanceValueMinMax(0, 3);
    filter->SetInsidePixelValue(2);
    const auto time = filter->GetMTime();
    filter->SetPixelValueMinMax(1, 2);
    filter->SetDistanceValueMinMax(0, 3);
    filter->SetInsidePixelValue(2);
    EXPECT_EQ(filter->GetMTime(), time);
    filter->SetDistanceValueMinMax(0, NaN); // NaN never equals the held value
    EXPECT_GT(filter->GetMTime(), time);
  }
} // namespace
