// Grey-level difference matrices of small images, counted by hand.
#include "itkenhancedscalarimagetoneighbourhoodgreyleveldifferencematrixfilter.h"

#include <itkImage.h>

#include <gtest/gtest.h>

#include <quolog.h>

#include <limits>
#include <string>
#include <vector>

#include "filtertesthelpers.h"

namespace
{
  template <class T, unsigned int D = 2>
  using FilterType = itk::Statistics::EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<itk::Image<T, D>>;
  using Offset = itk::Offset<2>;

  // Serves only as a pixel value. It must not appear among expected numbers, because EXPECT_EQ on
  // vectors finds NaN unequal to itself.
  const double NaN = std::numeric_limits<double>::quiet_NaN();

  /** Per bin: the counted voxels and the sum of their absolute differences. */
  struct Tables
  {
    // Index b means the same bin here and in `sums`, so both vectors have one entry per bin after
    // a run.
    std::vector<double> counts;
    std::vector<double> sums;
  };

  // Call it after Update: a new filter already holds 256 zero sums while its histogram still has
  // no bins, so the two tables match in length only once a run has sized them.
  template <class T, unsigned int D>
  Tables ReadTables(const FilterType<T, D> &filter)
  {
    Tables tables;
    const auto *histogram = filter.GetOutput();
    // The histogram has a single axis, so the running number b is also the bin number.
    for (std::size_t b = 0; b < histogram->Size(); ++b)
      tables.counts.push_back(static_cast<double>(histogram->GetFrequency(b)));
    // Copies the vector, so the result stays valid after the filter has been released.
    tables.sums = filter.GetDifferenceSums();
    return tables;
  }

  // Selects the pixel type at run time, since one case table serves several instantiations of the
  // filter. A new entry also needs a branch in the switch of CountAndSumTheWorkedVoxels.
  enum class Pixel
  {
    Short,
    Float,
    Char,
    UnsignedInt
  };

  struct MatrixCase
  {
    const char *name;
    Pixel pixel;
    std::vector<unsigned int> size;
    // Held as double so that one table can carry NaN and whole numbers alike; MakeImage casts each
    // entry to the pixel type under test.
    std::vector<double> values;
    std::vector<double> mask;
    std::vector<Offset> offsets; // handed to AddOffsets
    double min, max;
    unsigned int bins;
    // Both vectors need exactly `bins` entries, zeros included, because the comparison also covers
    // their length.
    Tables expected;
  };

  // AddOffsets joins (1, 0) to it, so a voxel needs a neighbour on both sides. In a row of three
  // only the middle one qualifies.
  const std::vector<Offset> Left = {{{-1, 0}}};
  const std::vector<Offset> HalfNeighbourhood = {{{-1, -1}}, {{0, -1}}, {{1, -1}}, {{-1, 0}}};
  // Its counterpart is again (0, 0), so the voxel's own value is averaged twice: (v + v) / 2 = v,
  // which makes the difference 0.
  const std::vector<Offset> Zero = {{{0, 0}}};

  // The offset lists above are copied in during dynamic initialisation, which follows the order of
  // definition, so they must stay above this table. Reading an expectation, with mask_edge as the
  // example: range 0 to 10 in 2 bins gives width 5, both counted voxels have the value 4 and fall
  // in bin 0, hence count 2 and sum 1 + 2 = 3.
  const MatrixCase MatrixCases[] = {
    // Only the centre has all 8 neighbours inside: (1 + 2 + 3 + 4 + 6 + 7 + 8 + 20) / 8 = 6 (truncated), |6 - 5| = 1.
    {"three_by_three_counts_its_centre", Pixel::Short, {3, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 20},
     std::vector<double>(9, 1), HalfNeighbourhood, 0, 20, 20,
     {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
    // Neighbours 1 and 2 of a centre 0: mean 3 / 2 = 1, difference 1. Bins of width 1 from -2: the centre is in bin 2.
    {"mean_truncated_to_1", Pixel::Short, {3, 1}, {1, 0, 2}, {1, 1, 1}, Left, -2, 2, 4, {{0, 0, 1, 0}, {0, 0, 1, 0}}},
    // Neighbours -1 and -2: mean -3 / 2 = -1, truncated toward zero (not -2), difference 1.
    {"mean_truncated_to_minus_1", Pixel::Short, {3, 1}, {-1, 0, -2}, {1, 1, 1}, Left, -2, 2, 4, {{0, 0, 1, 0}, {0, 0, 1, 0}}},
    // Eight neighbours of 120 around 100: the sum 960 does not wrap in a char image; difference 20.
    {"char_sum_does_not_wrap", Pixel::Char, {3, 3}, {120, 120, 120, 120, 100, 120, 120, 120, 120},
     std::vector<double>(9, 1), HalfNeighbourhood, 0, 127, 1, {{1}, {20}}},
    // Neighbours 2 and 6 of a centre 10: mean 4, difference 6, not the wrapped unsigned 4 - 10.
    {"unsigned_difference", Pixel::UnsignedInt, {3, 1}, {2, 10, 6}, {1, 1, 1}, Left, 0, 10, 1, {{1}, {6}}},
    // The zero offset: every voxel is its own neighbour, counted with difference 0.
    {"zero_offset", Pixel::Short, {3, 1}, {1, 2, 3}, {1, 1, 1}, Zero, 1, 3, 3, {{1, 1, 1}, {0, 0, 0}}},
    // A value equal to Max is in the last bin; one above Max in none.
    {"value_at_max_in_last_bin", Pixel::Short, {3, 1}, {0, 10, 11}, {1, 1, 1}, Zero, 0, 10, 2, {{1, 1}, {0, 0}}},
    // The 11 lies in no bin but is still a neighbour of the 4: mean (11 + 0) / 2 = 5, difference 1.
    {"outside_range_still_a_neighbour", Pixel::Short, {3, 1}, {11, 4, 0}, {1, 1, 1}, Left, 0, 10, 2, {{1, 0}, {1, 0}}},
    // The voxel next to the mask's edge is not counted: (2 + 4) / 2 = 3 and (4 + 9) / 2 = 6 give 1 and 2.
    {"mask_edge", Pixel::Short, {5, 1}, {1, 2, 4, 4, 9}, {0, 1, 1, 1, 1}, Left, 0, 10, 2, {{2, 0}, {3, 0}}},
    // A NaN voxel is outside, as centre and as neighbour: only the 6 counts, (3 + 7) / 2 = 5, difference 1.
    {"nan_is_outside", Pixel::Float, {5, 1}, {1, NaN, 3, 6, 7}, {1, 1, 1, 1, 1}, Left, 0, 10, 2, {{0, 1}, {0, 1}}},
    // A float mask value of 0.5 converts to 0: outside. Bins of width 1 from 0.
    {"half_is_outside", Pixel::Float, {5, 1}, {1, 2, 3, 4, 5}, {1, 1, 0.5, 1, 1}, Zero, 0, 6, 6,
     {{0, 1, 1, 0, 1, 1}, {0, 0, 0, 0, 0, 0}}},
  };

  // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
  // MatrixCase; failures then show the case name instead of raw bytes.
  void PrintTo(const MatrixCase &c, std::ostream *os) { *os << c.name; }

  template <class T>
  Tables RunMatrix(const MatrixCase &c)
  {
    auto image = vexo::test::MakeImage<T, 2>(c.size, c.values);
    // The mask takes the pixel type of the image. In the float case 0.5 therefore reaches the
    // filter unchanged, and the conversion to 0 happens there, not in MakeImage.
    auto mask = vexo::test::MakeImage<T, 2>(c.size, c.mask);
    auto filter = FilterType<T>::New();
    filter->SetInput(image);
    filter->SetMaskImage(mask);
    filter->AddOffsets(c.offsets);
    // The limits are cast to T, so a negative minimum suits signed pixel types only; the cases
    // starting at -2 use Short.
    filter->SetPixelValueMinMax(static_cast<T>(c.min), static_cast<T>(c.max));
    filter->SetNumberOfBinsPerAxis(c.bins);
    filter->Update();
    return ReadTables(*filter);
  }

  class GreyLevelDifferenceMatrices : public testing::TestWithParam<MatrixCase>
  {
  };

  TEST_P(GreyLevelDifferenceMatrices, CountAndSumTheWorkedVoxels)
  {
    const MatrixCase &c = GetParam();
    // Stays empty if no branch below matches, and the comparisons then fail on the length.
    Tables tables;
    switch (c.pixel)
    {
      case Pixel::Short:
        tables = RunMatrix<short>(c);
        break;
      case Pixel::Float:
        tables = RunMatrix<float>(c);
        break;
      case Pixel::Char:
        tables = RunMatrix<char>(c);
        break;
      case Pixel::UnsignedInt:
        tables = RunMatrix<unsigned int>(c);
        break;
    }
    // Exact comparison is fine here: every expected entry is a small whole number, which double
    // represents exactly.
    EXPECT_EQ(tables.counts, c.expected.counts);
    EXPECT_EQ(tables.sums, c.expected.sums);
  }

  // The case name becomes part of the test name, so it must be unique and consist of letters,
  // digits and underscores.
  INSTANTIATE_TEST_SUITE_P(Cases, GreyLevelDifferenceMatrices, testing::ValuesIn(MatrixCases),
                           [](const auto &info) { return std::string(info.param.name); });

  // Every offset is followed by its counterpart with a positive last non-zero component.
  TEST(GreyLevelDifferenceMatrix, AddOffsetsAddsCounterpartsAndLogsTheCount)
  {
    auto filter = FilterType<short>::New();
    const std::vector<Offset> given = {{{-1, 0}}, {{1, 0}}, {{0, 0}}, {{1, -1}}};
    // Has to exist before the first AddOffsets call, since the message count further down includes
    // that call.
    quolog::ScopedCapture log;
    filter->AddOffsets(given);
    // (1, 0) already ends in a positive component, so it is repeated, not mirrored, while (1, -1)
    // gains (-1, 1). Duplicates are kept: (1, 0) occurs three times, and 4 given offsets always
    // make 8 entries.
    const std::vector<Offset> expected = {{{-1, 0}}, {{1, 0}}, {{1, 0}}, {{1, 0}}, {{0, 0}}, {{0, 0}}, {{1, -1}}, {{-1, 1}}};
    EXPECT_EQ(filter->GetOffsets()->CastToSTLConstContainer(), expected);

    // Replaces the earlier list instead of extending it: 4 offsets give 8 entries, not 16.
    filter->AddOffsets(HalfNeighbourhood);
    EXPECT_EQ(filter->GetOffsets()->Size(), 8u);
    // Also replaces the list, but adds no counterpart, so a single entry remains.
    filter->SetOffset(Offset{{-1, -1}});
    EXPECT_EQ(filter->GetOffsets()->Size(), 1u);

    auto volumeFilter = FilterType<short, 3>::New();
    std::vector<itk::Offset<3>> half;
    // Collects the half neighbourhood: 9 offsets from z = -1, 3 from the row y = -1 and 1 to the
    // left, 13 in all, which AddOffsets doubles to 26.
    for (int z = -1; z <= 0; ++z)
      for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
          if (z < 0 || y < 0 || (y == 0 && x < 0))
            half.push_back({{x, y, z}});
    volumeFilter->AddOffsets(half);
    EXPECT_EQ(volumeFilter->GetOffsets()->Size(), 26u);

    // Three AddOffsets calls and one SetOffset call, each logging once.
    ASSERT_EQ(log.Messages().size(), 4u);
    for (const auto &message : log.Messages())
      EXPECT_EQ(message.level, quolog::Warn);
    EXPECT_EQ(log.Text(), "We now have 8 offsets in matrixgenerator\nWe now have 8 offsets in matrixgenerator\n"
                          "We now have 1 offsets in matrixgenerator\nWe now have 26 offsets in matrixgenerator\n");
  }

  // One slice has no voxel whose 26 neighbours all exist.
  TEST(GreyLevelDifferenceMatrix, SingleSliceVolumeWithTwentySixNeighboursCountsNothing)
  {
    using ImageType = itk::Image<short, 3>;
    // The drawn values have no influence on the expectation: with one slice, the neighbours at z =
    // -1 and z = 1 are missing for every voxel.
    auto image = vexo::test::MakeRandomImage<short, 3>({4, 4, 1}, 0, 9, 3);
    auto mask = vexo::test::MakeImage<short, 3>({4, 4, 1}, std::vector<double>(16, 1));
    auto filter = FilterType<short, 3>::New();
    std::vector<itk::Offset<3>> all;
    // Both halves are listed explicitly, without the zero offset, so the list is complete without
    // help from AddOffsets.
    for (int z = -1; z <= 1; ++z)
      for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
          if (x || y || z)
            all.push_back({{x, y, z}});
    auto offsets = FilterType<short, 3>::OffsetVector::New();
    for (const auto &offset : all)
      offsets->push_back(offset);
    filter->SetOffsets(offsets);
    filter->SetInput(image);
    filter->SetMaskImage(mask);
    filter->SetPixelValueMinMax(0, 9);
    filter->SetNumberOfBinsPerAxis(3);
    filter->Update();
    const Tables tables = ReadTables(*filter);
    // A run that counts nothing still delivers tables of full length, here three zeros each.
    EXPECT_EQ(tables.counts, std::vector<double>(3, 0));
    EXPECT_EQ(tables.sums, std::vector<double>(3, 0));
    static_assert(std::is_same_v<FilterType<short, 3>::ImageType, ImageType>);
  }

  TEST(GreyLevelDifferenceMatrix, DefaultsOfANewFilter)
  {
    auto filter = FilterType<unsigned char>::New();
    EXPECT_EQ(filter->GetNumberOfBinsPerAxis(), 256u);
    EXPECT_EQ(filter->GetMin(), 0);
    EXPECT_EQ(filter->GetMax(), 255);
    EXPECT_EQ(filter->GetMinDistance(), 0.0);
    EXPECT_EQ(filter->GetMaxDistance(), std::numeric_limits<double>::max());
    EXPECT_EQ(filter->GetInsidePixelValue(), 1);
    // Null, not an empty list, until offsets are given; a run in this state throws, as
    // RunsWithoutOffsetsMaskOrBinsThrow checks.
    EXPECT_EQ(filter->GetOffsets(), nullptr);
    EXPECT_EQ(filter->GetDifferenceSums(), std::vector<double>(256, 0.0));
    ASSERT_EQ(filter->GetNumberOfOutputs(), 2u);
    EXPECT_EQ(filter->GetOutput()->GetMeasurementVectorSize(), 1u);
    EXPECT_EQ(filter->GetOutput()->GetSize().Size(), 0u); // no bins before the first run

    auto floatFilter = FilterType<float>::New();
    // The lowest float, not numeric_limits::min(), which is the smallest positive normal value and
    // would shut out zero and negative pixels.
    EXPECT_EQ(floatFilter->GetMin(), -std::numeric_limits<float>::max());
    EXPECT_EQ(floatFilter->GetMax(), std::numeric_limits<float>::max());
  }

  TEST(GreyLevelDifferenceMatrix, SettersMarkModifiedOnlyOnAChange)
  {
    auto filter = FilterType<float>::New();
    auto offsets = FilterType<float>::OffsetVector::New();
    filter->SetOffsets(offsets);
    filter->SetPixelValueMinMax(1, 2);
    filter->SetDistanceValueMinMax(0, 5);
    // Taken after the first round of setters, so that repeating the same values must leave it
    // untouched. The 256 bins and the inside value 1 need no first call because they equal the
    // defaults.
    const auto time = filter->GetMTime();
    filter->SetOffsets(offsets);
    filter->SetPixelValueMinMax(1, 2);
    filter->SetDistanceValueMinMax(0, 5);
    filter->SetNumberOfBinsPerAxis(256);
    filter->SetInsidePixelValue(1);
    EXPECT_EQ(filter->GetMTime(), time);
    filter->SetInsidePixelValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_GT(filter->GetMTime(), time);
    const auto afterNaN = filter->GetMTime();
    // NaN differs from itself, so a setter that compares old and new sees a change even when NaN
    // is set twice.
    filter->SetInsidePixelValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_GT(filter->GetMTime(), afterNaN);
  }

  // Each run starts from empty tables sized to the bin count in force; the kept settings change nothing.
  TEST(GreyLevelDifferenceMatrix, EveryRunStartsAfreshWithItsBinCount)
  {
    // Only the middle voxel counts: its mean is (1 + 2) / 2 = 1, truncated, so its difference from
    // 0 is 1.
    auto image = vexo::test::MakeImage<short, 2>({3, 1}, {1, 0, 2});
    auto mask = vexo::test::MakeImage<short, 2>({3, 1}, {1, 1, 1});
    auto filter = FilterType<short>::New();
    filter->SetInput(image);
    filter->SetMaskImage(mask);
    filter->AddOffsets(Left);
    filter->SetPixelValueMinMax(0, 2);
    filter->SetNumberOfBinsPerAxis(4121);
    filter->Update();
    Tables tables = ReadTables(*filter);
    EXPECT_EQ(tables.counts.size(), 4121u);
    EXPECT_EQ(tables.sums.size(), 4121u);

    // Going from many bins to one exposes leftovers: tables that kept their size or contents would
    // show 4121 entries or a count of 2.
    filter->SetNumberOfBinsPerAxis(1);
    // Neither setting affects the result: the offsets have length 1, outside 3 to 4, and the mask
    // holds 1, not 7, yet the voxel is still counted.
    filter->SetDistanceValueMinMax(3, 4);
    filter->SetInsidePixelValue(7);
    filter->Update();
    tables = ReadTables(*filter);
    EXPECT_EQ(tables.counts, std::vector<double>{1});
    EXPECT_EQ(tables.sums, std::vector<double>{1});
  }

  TEST(GreyLevelDifferenceMatrix, RunsWithoutOffsetsMaskOrBinsThrow)
  {
    auto image = vexo::test::MakeImage<short, 2>({3, 1}, {1, 0, 2});
    auto mask = vexo::test::MakeImage<short, 2>({3, 1}, {1, 1, 1});
    auto filter = FilterType<short>::New();
    filter->SetInput(image);
    filter->SetMaskImage(mask);
    EXPECT_THROW(filter->Update(), itk::ExceptionObject); // no offsets set
    filter->SetOffsets(FilterType<short>::OffsetVector::New());
    EXPECT_THROW(filter->Update(), itk::ExceptionObject); // an empty list
    // Supplies valid offsets, so that the zero bin count is the only reason left for the next
    // throw.
    filter->AddOffsets(Left);
    filter->SetNumberOfBinsPerAxis(0);
    EXPECT_THROW(filter->Update(), itk::ExceptionObject);

    // A fresh filter, so that no mask from above is attached; offsets and the default bin count
    // are valid.
    auto withoutMask = FilterType<short>::New();
    withoutMask->SetInput(image);
    withoutMask->AddOffsets(Left);
    EXPECT_THROW(withoutMask->Update(), itk::ExceptionObject);

    auto smallMask = FilterType<short>::New();
    smallMask->SetInput(image);
    // One voxel shorter than the image: a mask of another size is refused, not treated as outside
    // where it ends.
    smallMask->SetMaskImage(vexo::test::MakeImage<short, 2>({2, 1}, {1, 1}));
    smallMask->AddOffsets(Left);
    EXPECT_THROW(smallMask->Update(), itk::ExceptionObject);
  }
} // namespace
