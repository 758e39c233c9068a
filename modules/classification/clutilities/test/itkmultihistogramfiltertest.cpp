/*
 * Checks a filter that counts, around each voxel, how many positions of a square or cube of side 2
 * * size + 1 fall into each intensity bin, with one output image per bin. Settings carries the
 * parameters, RunFilter applies them and updates, and Count reads one bin's count at one voxel.
 * The tests use hand-worked counts or CountMismatches, which rescans the whole neighbourhood with
 * ReferenceBin. That rescan takes offset and delta back from the updated filter, so it also works
 * when the filter derives them itself.
 */
#include "itkmultihistogramfilter.h"

#include "filtertesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vexo::test::MakeImage;
using vexo::test::MakeRandomImage;

namespace
{
  // Input and output share the pixel type, so counts are stored in the type of the intensities and
  // can reach its maximum.
  template <class T, unsigned int D>
  using Filter = itk::MultiHistogramFilter<itk::Image<T, D>, itk::Image<T, D>>;

  // The defaults equal those of a newly constructed filter, so a test sets only what it is about.
  // They cover -3 up to -3 + 11 * 0.6 = 3.6.
  struct Settings
  {
    double offset = -3.0;
    double delta = 0.6;
    int bins = 11;
    int size = 5;
    bool autoRange = false;
    unsigned int workUnits = 0;
  };

  // With autoRange on, Update replaces the offset and delta set here, and the getters then return
  // the derived values.
  template <class T, unsigned int D>
  typename Filter<T, D>::Pointer RunFilter(const itk::Image<T, D>* image, const Settings& s)
  {
    auto filter = Filter<T, D>::New();
    filter->SetInput(image);
    filter->SetOffset(s.offset);
    filter->SetDelta(s.delta);
    filter->SetBins(s.bins);
    filter->SetSize(s.size);
    filter->SetAutoRange(s.autoRange);
    if (s.workUnits > 0)
    {
      filter->SetNumberOfWorkUnits(s.workUnits);
    }
    filter->Update();
    return filter;
  }

  template <class T, unsigned int D>
  double Count(Filter<T, D>* filter, int bin, std::array<long, D> position)
  {
    typename itk::Image<T, D>::IndexType index;
    for (unsigned int d = 0; d < D; ++d)
    {
      index[d] = position[d];
    }
    return static_cast<double>(filter->GetOutput(bin)->GetPixel(index));
  }

  /** Bin of a value by the definition: q truncated toward zero, limited to 0..bins-1, NaN in bin 0. */
  int ReferenceBin(double v, double offset, double delta, int bins)
  {
    // A delta of 0 is allowed and follows IEEE division: a value above the offset gives plus
    // infinity, one below it minus infinity, and one equal to it NaN.
    const double q = (v - offset) / delta;
    if (std::isnan(q) || q < 0)
      return 0;
    // The limit is applied while q is still a double. For 1e12 under the default layout q is about
    // 1.7e12, which an int cannot hold, so the cast below must not see it.
    if (q >= bins - 1)
      return bins - 1;
    return static_cast<int>(q);
  }

  /** Every voxel's counts from a scan of its whole cube, saturated in T, against the filter's. */
  template <class T, unsigned int D>
  int CountMismatches(const itk::Image<T, D>* image, const Settings& s)
  {
    auto filter = RunFilter<T, D>(image, s);
    int mismatches = 0;
    const int side = 2 * s.size + 1;
    const int positions = static_cast<int>(std::pow(side, D));
    std::vector<long long> counts(s.bins);
    for (itk::ImageRegionConstIteratorWithIndex<itk::Image<T, D>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      std::fill(counts.begin(), counts.end(), 0);
      for (int p = 0; p < positions; ++p)
      {
        auto index = it.GetIndex();
        // Reads p as a number in base side, one digit per axis, and shifts each digit by -size.
        // With side 3 in 2D, p = 5 has the digits 2 and 1, which is the offset (1, 0).
        int rest = p;
        for (unsigned int d = 0; d < D; ++d)
        {
          index[d] += rest % side - s.size;
          rest /= side;
        }
        // Offset and delta come from the filter and not from s, because with autoRange the values
        // in s are not the ones used.
        ++counts[ReferenceBin(vexo::test::ClampedValue(image, index), filter->GetOffset(), filter->GetDelta(), s.bins)];
      }
      for (int k = 0; k < s.bins; ++k)
      {
        double expected = static_cast<double>(counts[k]);
        // Only integer outputs saturate; a floating-point output is expected to hold the full
        // count.
        if constexpr (std::is_integral_v<T>)
          expected = std::min<double>(expected, std::numeric_limits<T>::max());
        const double got = static_cast<double>(filter->GetOutput(k)->GetPixel(it.GetIndex()));
        // The counter advances only when the values differ, and only the first four differences
        // are printed.
        if (got != expected && ++mismatches < 5)
        {
          ADD_FAILURE() << "bin " << k << " at " << it.GetIndex() << ": got " << got << ", expected " << expected;
        }
      }
    }
    return mismatches;
  }
} // namespace

TEST(MultiHistogramFilter, ConstructionDefaultsAndSetters)
{
  auto filter = Filter<float, 3>::New();
  EXPECT_STREQ("MultiHistogramFilter", filter->GetNameOfClass());
  EXPECT_EQ(0.6, filter->GetDelta());
  EXPECT_EQ(-3.0, filter->GetOffset());
  EXPECT_EQ(11, filter->GetBins());
  EXPECT_EQ(5, filter->GetSize());
  EXPECT_FALSE(filter->GetAutoRange());
  EXPECT_EQ(11u, filter->GetNumberOfIndexedOutputs());

  auto stamp = filter->GetMTime();
  filter->SetDelta(0.6);
  filter->SetOffset(-3.0);
  filter->SetBins(11);
  filter->SetSize(5);
  filter->SetAutoRange(false);
  EXPECT_EQ(stamp, filter->GetMTime());
  // NaN compares unequal to 0.6 as to everything else, so this counts as a change.
  filter->SetDelta(std::numeric_limits<double>::quiet_NaN());
  EXPECT_LT(stamp, filter->GetMTime());
  stamp = filter->GetMTime();
  filter->SetDelta(std::numeric_limits<double>::quiet_NaN()); // NaN never equals the stored NaN
  EXPECT_LT(stamp, filter->GetMTime());

  // One output per bin, whichever way the count moves.
  filter->SetBins(14);
  EXPECT_EQ(14u, filter->GetNumberOfIndexedOutputs());
  EXPECT_NE(nullptr, filter->GetOutput(13));
  filter->SetBins(3);
  EXPECT_EQ(3u, filter->GetNumberOfIndexedOutputs());
}

TEST(MultiHistogramFilter, DefaultLayoutOnZeroImage)
{
  // 0 lies in [-3 + 5 * 0.6, -3 + 6 * 0.6): all 121 positions count in bin 5.
  auto filter = RunFilter<short, 2>(MakeImage<short, 2>({6, 4}), Settings{});
  for (int k = 0; k < 11; ++k)
  {
    // The image is only 6 x 4, smaller than the 11 x 11 square, yet both corners reach the full
    // 121 because positions outside the image count too.
    EXPECT_EQ(k == 5 ? 121.0 : 0.0, (Count<short, 2>(filter, k, {0, 0}))) << k;
    EXPECT_EQ(k == 5 ? 121.0 : 0.0, (Count<short, 2>(filter, k, {5, 3}))) << k;
  }
}

TEST(MultiHistogramFilter, IntegerValuesUnderTheDefaultLayout)
{
  // Size 0 counts the voxel alone: -3 -> 0, -2 -> 1, -1 -> 3, 0 -> 5, 1 -> 6, 2 -> 8, 3 -> 10, 7 -> 10, -9 -> 0.
  const std::vector<double> values = {-3, -2, -1, 0, 1, 2, 3, 7, -9};
  // For example, -2 gives 1 / 0.6 = 1.67 and bin 1, and 2 gives 5 / 0.6 = 8.33 and bin 8. 7 gives
  // 16.7 and is limited to bin 10, and -9 gives -10 and goes to bin 0.
  const int expectedBin[] = {0, 1, 3, 5, 6, 8, 10, 10, 0};
  Settings s;
  s.size = 0;
  auto filter = RunFilter<int, 2>(MakeImage<int, 2>({9, 1}, values), s);
  for (long x = 0; x < 9; ++x)
  {
    for (int k = 0; k < 11; ++k)
    {
      EXPECT_EQ(k == expectedBin[x] ? 1.0 : 0.0, (Count<int, 2>(filter, k, {x, 0}))) << "value " << values[x] << " bin " << k;
    }
  }
}

TEST(MultiHistogramFilter, ExtremeAndUndefinedQuotients)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* what;
    double value, offset, delta;
    int expectedBin;
  };
  // In the last case (-1 - 0) / -0.5 = 2; with a negative delta, values below the offset move up
  // through the bins.
  const Case cases[] = {
    {"far above the last bin", 1e12, -3, 0.6, 10},
    {"+infinity", inf, -3, 0.6, 10},
    {"-infinity", -inf, -3, 0.6, 0},
    {"NaN voxel", nan, -3, 0.6, 0},
    {"delta 0, value above offset: +inf quotient", 2, 1, 0, 10},
    {"delta 0, value at offset: NaN quotient", 1, 1, 0, 0},
    {"delta 0, value below offset", 0, 1, 0, 0},
    {"negative delta flips the order", -1, 0, -0.5, 2},
  };
  for (const auto& c : cases)
  {
    Settings s;
    // Size 0 leaves a single position, so exactly one bin holds 1 and the others hold 0.
    s.size = 0;
    s.offset = c.offset;
    s.delta = c.delta;
    auto filter = RunFilter<double, 2>(MakeImage<double, 2>({1, 1}, {c.value}), s);
    for (int k = 0; k < 11; ++k)
    {
      EXPECT_EQ(k == c.expectedBin ? 1.0 : 0.0, (Count<double, 2>(filter, k, {0, 0}))) << c.what << ", bin " << k;
    }
  }
}

TEST(MultiHistogramFilter, BoundaryPositionsRepeatTheNearestVoxel)
{
  // The corner voxel is read by the 6 x 6 positions whose clamped coordinates fall on it.
  std::vector<double> values(20 * 20, 0.0);
  values[0] = 3.0;
  auto filter = RunFilter<short, 2>(MakeImage<short, 2>({20, 20}, values), Settings{});
  // Offsets -5 to 0 clamp to coordinate 0 on each axis, hence 6 * 6 = 36. The other 121 - 36 = 85
  // positions read 0 and fall into bin 5.
  EXPECT_EQ(36.0, (Count<short, 2>(filter, 10, {0, 0})));
  EXPECT_EQ(85.0, (Count<short, 2>(filter, 5, {0, 0})));
  EXPECT_EQ(0.0, (Count<short, 2>(filter, 10, {6, 0}))); // out of reach

  // A one-voxel volume fills all 1331 positions.
  auto single = RunFilter<int, 3>(MakeImage<int, 3>({1, 1, 1}, {1}), Settings{});
  // The value 1 gives 4 / 0.6 = 6.67, so bin 6.
  EXPECT_EQ(1331.0, (Count<int, 3>(single, 6, {0, 0, 0})));
}

TEST(MultiHistogramFilter, CountsSaturateAtThePixelTypeMaximum)
{
  // 1331 positions do not fit 8 bits; 33^3 = 35937 do not fit a short.
  auto uchar = RunFilter<unsigned char, 3>(MakeImage<unsigned char, 3>({3, 3, 3}), Settings{});
  EXPECT_EQ(255.0, (Count<unsigned char, 3>(uchar, 5, {1, 1, 1})));
  auto schar = RunFilter<char, 3>(MakeImage<char, 3>({3, 3, 3}), Settings{});
  EXPECT_EQ(127.0, (Count<char, 3>(schar, 5, {1, 1, 1})));
  Settings large;
  large.size = 16;
  auto sshort = RunFilter<short, 3>(MakeImage<short, 3>({2, 2, 2}), large);
  EXPECT_EQ(32767.0, (Count<short, 3>(sshort, 5, {0, 0, 0})));
  // The same 35937 positions fit an unsigned short, whose maximum is 65535, so the count comes out
  // unsaturated.
  auto ushort = RunFilter<unsigned short, 3>(MakeImage<unsigned short, 3>({2, 2, 2}), large);
  EXPECT_EQ(35937.0, (Count<unsigned short, 3>(ushort, 5, {0, 0, 0})));
}

TEST(MultiHistogramFilter, AutoRangeUsesTheInputRangeWithoutNaN)
{
  // 0..100 in 10 bins: Offset 0, Delta 10; the maximum (q = 10) counts in bin 9.
  std::vector<double> values(101);
  for (int i = 0; i <= 100; ++i)
    values[i] = i;
  // The NaN must not influence the derived range, but its voxel still has to be counted.
  values.push_back(std::numeric_limits<double>::quiet_NaN());
  Settings s;
  s.bins = 10;
  s.size = 0;
  s.autoRange = true;
  auto filter = RunFilter<float, 2>(MakeImage<float, 2>({102, 1}, values), s);
  EXPECT_EQ(0.0, filter->GetOffset());
  EXPECT_EQ(10.0, filter->GetDelta());
  EXPECT_EQ(1.0, (Count<float, 2>(filter, 9, {100, 0})));
  EXPECT_EQ(1.0, (Count<float, 2>(filter, 0, {101, 0}))); // the NaN voxel
  EXPECT_EQ(1.0, (Count<float, 2>(filter, 4, {45, 0})));

  // One intensity: Delta 0, every quotient NaN, everything in bin 0.
  Settings flat;
  flat.bins = 4;
  flat.size = 1;
  flat.autoRange = true;
  auto constant = RunFilter<int, 3>(MakeImage<int, 3>({3, 2, 2}, std::vector<double>(12, 7)), flat);
  EXPECT_EQ(7.0, constant->GetOffset());
  EXPECT_EQ(0.0, constant->GetDelta());
  // All 3 * 3 * 3 = 27 positions land in bin 0, also at this corner voxel.
  EXPECT_EQ(27.0, (Count<int, 3>(constant, 0, {2, 1, 1})));
}

TEST(MultiHistogramFilter, InvalidSettingsAreRejectedAtUpdate)
{
  Settings noBins;
  noBins.bins = 0;
  EXPECT_THROW((RunFilter<short, 2>(MakeImage<short, 2>({2, 2}), noBins)), itk::ExceptionObject);
  Settings negative;
  negative.size = -1;
  EXPECT_THROW((RunFilter<short, 2>(MakeImage<short, 2>({2, 2}), negative)), itk::ExceptionObject);
  // In 2D the same size would give only 2001^2 = 4004001 positions, so this case needs the third
  // dimension.
  Settings huge;
  huge.size = 1000; // 2001^3 positions overflow the 32-bit counts
  EXPECT_THROW((RunFilter<short, 3>(MakeImage<short, 3>({2, 2, 2}), huge)), itk::ExceptionObject);
  // Built by hand because RunFilter always sets an input; the other parameters keep their valid
  // defaults.
  auto withoutInput = Filter<short, 2>::New();
  EXPECT_THROW(withoutInput->Update(), itk::ExceptionObject);
}

TEST(MultiHistogramFilter, MatchesFullNeighbourhoodScan)
{
  struct Case
  {
    int bins, size;
    unsigned int workUnits;
  };
  // Bin counts below and above the internal group of 12; sizes up to beyond the image.
  const Case cases[] = {{1, 1, 2}, {5, 0, 1}, {11, 2, 3}, {13, 1, 8}, {30, 3, 4}, {6, 7, 5}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE("bins " + std::to_string(c.bins) + ", size " + std::to_string(c.size) + ", work units " +
                 std::to_string(c.workUnits));
    Settings s;
    s.bins = c.bins;
    s.size = c.size;
    s.workUnits = c.workUnits;
    s.offset = -10;
    // The bins span -10 to 10 whatever their number, while the first two images draw from -12 to
    // 12, so values beyond both ends reach the limiting to the first and last bin.
    s.delta = 20.0 / c.bins;
    EXPECT_EQ(0, (CountMismatches<float, 3>(MakeRandomImage<float, 3>({9, 7, 11}, -12, 12, 7), s)));
    EXPECT_EQ(0, (CountMismatches<int, 2>(MakeRandomImage<int, 2>({17, 23}, -12, 12, 8), s)));
    EXPECT_EQ(0, (CountMismatches<unsigned char, 3>(MakeRandomImage<unsigned char, 3>({6, 5, 8}, 0, 12, 9), s)));
    // Switched on last, since the three checks above rely on the fixed offset and delta.
    s.autoRange = true;
    EXPECT_EQ(0, (CountMismatches<double, 3>(MakeRandomImage<double, 3>({8, 10, 6}, -5, 5, 10), s)));
  }
}
