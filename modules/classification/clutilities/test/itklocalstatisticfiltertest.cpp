/*
 * Checks a filter that computes five statistics over the square of side 2 * size + 1 around a
 * voxel, in the plane of the first two axes, and writes each statistic to an output image of its
 * own. RunFilter configures and updates a filter, and At reads one voxel of one output. The tests
 * compare with hand-worked numbers or, through CountMismatches, with ReferenceStatistics passed
 * through Stored. Values are compared exactly, without a tolerance, so the reference has to round
 * the way the filter does: same order of terms, same division, same narrowing.
 */
#include "itklocalstatisticfilter.h"

#include "filtertesthelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using vexo::test::MakeImage;
using vexo::test::MakeRandomImage;
using vexo::test::SameValue;

namespace
{
  // The enumerators double as output indices for GetOutput and follow the element order of the
  // array ReferenceStatistics returns. CountMismatches uses one index from 0 to 4 for both, so a
  // reordering here has to be made there too.
  enum Statistic
  {
    Minimum,
    Maximum,
    Mean,
    Deviation,
    Range
  };

  // A workUnits of 0 keeps the filter's own default. The returned smart pointer keeps the filter
  // and its outputs alive while the caller reads them.
  template <class T, unsigned int D>
  typename itk::LocalStatisticFilter<itk::Image<T, D>, itk::Image<T, D>>::Pointer
  RunFilter(const itk::Image<T, D>* image, int size, unsigned int workUnits = 0)
  {
    auto filter = itk::LocalStatisticFilter<itk::Image<T, D>, itk::Image<T, D>>::New();
    filter->SetInput(image);
    filter->SetSize(size);
    if (workUnits > 0)
    {
      filter->SetNumberOfWorkUnits(workUnits);
    }
    filter->Update();
    return filter;
  }

  // Callers spell out T and D because neither can be deduced from a smart pointer or a braced
  // position.
  template <class T, unsigned int D>
  double At(itk::LocalStatisticFilter<itk::Image<T, D>, itk::Image<T, D>>* filter, Statistic s, std::array<long, D> position)
  {
    typename itk::Image<T, D>::IndexType index;
    for (unsigned int d = 0; d < D; ++d)
    {
      index[d] = position[d];
    }
    return static_cast<double>(filter->GetOutput(s)->GetPixel(index));
  }

  /** The five statistics of one voxel, straight from the definition: every position of the square
   * in neighbourhood order, each term divided by N before it is added. */
  template <class TImage>
  std::array<double, 5> ReferenceStatistics(const TImage* image, typename TImage::IndexType centre, int size)
  {
    const int side = 2 * size + 1;
    // N stays the full square at the image border too, since clamped positions count like the
    // others: size 1 gives 9 even in a corner.
    const double n = static_cast<double>(side * side);
    // A NaN fails both comparisons below, so a square of only NaNs leaves these start values in
    // place, and mx - mn then overflows to minus infinity.
    double mn = std::numeric_limits<double>::max(), mx = -mn, mean = 0, meanOfSquares = 0;
    for (int dy = -size; dy <= size; ++dy)
    {
      // The first axis runs fastest. Floating-point addition depends on the order of its terms, so
      // swapping the loops could change the last bits of the mean. Axes beyond the second keep the
      // centre's index.
      for (int dx = -size; dx <= size; ++dx)
      {
        auto index = centre;
        index[0] += dx;
        index[1] += dy;
        const double x = vexo::test::ClampedValue(image, index);
        if (x < mn)
          mn = x;
        if (x > mx)
          mx = x;
        mean += x / n;
        meanOfSquares += (x * x) / n;
      }
    }
    const double variance = meanOfSquares - mean * mean;
    // Rounding can push the variance of a flat region slightly below 0, where the square root
    // would be NaN. A variance that is itself NaN fails the test and stays NaN.
    return {mn, mx, mean, variance < 0 ? 0.0 : std::sqrt(variance), mx - mn};
  }

  // Narrows a reference value as an output of type T holds it. Integers are truncated to 64 bits
  // first and then cut to T, so 4.24 becomes 4 and 255 becomes -1 in a signed 8-bit type;
  // converting 255.0 directly to such a type would be undefined.
  template <class T>
  double Stored(double value)
  {
    if constexpr (std::is_floating_point_v<T>)
      return static_cast<T>(value);
    else
      return static_cast<T>(static_cast<std::int64_t>(value));
  }

  /** Compares every voxel of every output with the reference; returns the number of mismatches. */
  template <class T, unsigned int D>
  int CountMismatches(const itk::Image<T, D>* image, int size, unsigned int workUnits)
  {
    auto filter = RunFilter<T, D>(image, size, workUnits);
    int mismatches = 0;
    for (itk::ImageRegionConstIteratorWithIndex<itk::Image<T, D>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      const auto expected = ReferenceStatistics(image, it.GetIndex(), size);
      for (int s = 0; s < 5; ++s)
      {
        const double got = static_cast<double>(filter->GetOutput(s)->GetPixel(it.GetIndex()));
        // A plain == would count a NaN that matches an expected NaN as a mismatch.
        if (!SameValue(got, Stored<T>(expected[s])))
        {
          // Every mismatch is counted, but only the first four are printed, so a broken filter
          // does not flood the log.
          if (++mismatches < 5)
          {
            ADD_FAILURE() << "statistic " << s << " at " << it.GetIndex() << ": got " << got << ", expected "
                          << Stored<T>(expected[s]);
          }
        }
      }
    }
    return mismatches;
  }
} // namespace

TEST(LocalStatisticFilter, ConstructionDefaultsAndModifiedOnlyOnChange)
{
  auto filter = itk::LocalStatisticFilter<itk::Image<short, 3>, itk::Image<short, 3>>::New();
  EXPECT_STREQ("LocalStatisticFilter", filter->GetNameOfClass());
  EXPECT_EQ(5, filter->GetSize());
  EXPECT_EQ(5u, filter->GetNumberOfIndexedOutputs());
  const auto stamp = filter->GetMTime();
  // Setting the value already held must leave the time stamp alone, otherwise the next Update
  // would recompute for nothing.
  filter->SetSize(5);
  EXPECT_EQ(stamp, filter->GetMTime());
  filter->SetSize(2);
  EXPECT_LT(stamp, filter->GetMTime());
}

TEST(LocalStatisticFilter, TwoVoxelRowRepeatsEdgeValues)
{
  // Voxel 0 sees six 0s and three 9s (clamped positions repeat the edge), voxel 1 three 0s and six 9s.
  const auto image = MakeImage<double, 2>({2, 1}, {0, 9});
  // The image is one row high, so all three rows of the square read that same row: voxel 0 gets 0,
  // 0, 9 three times.
  auto filter = RunFilter<double, 2>(image, 1);
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ(0.0, (At<double, 2>(filter, Minimum, {0, 0})));
  EXPECT_EQ(9.0, (At<double, 2>(filter, Maximum, {0, 0})));
  EXPECT_EQ(3.0, (At<double, 2>(filter, Mean, {0, 0})));
  EXPECT_EQ(6.0, (At<double, 2>(filter, Mean, {1, 0})));
  EXPECT_EQ(std::sqrt(18.0), (At<double, 2>(filter, Deviation, {0, 0}))); // 27 - 3^2
  EXPECT_EQ(std::sqrt(18.0), (At<double, 2>(filter, Deviation, {1, 0}))); // 54 - 6^2
  EXPECT_EQ(9.0, (At<double, 2>(filter, Range, {1, 0})));

  // The same in int: the deviation 4.24 is stored truncated.
  const auto intImage = MakeImage<int, 2>({2, 1}, {0, 9});
  auto intFilter = RunFilter<int, 2>(intImage, 1);
  EXPECT_EQ(4.0, (At<int, 2>(intFilter, Deviation, {0, 0})));
  EXPECT_EQ(6.0, (At<int, 2>(intFilter, Mean, {1, 0})));
}

TEST(LocalStatisticFilter, NeighbourhoodStaysInItsSlice)
{
  // Radius 0 along z: each voxel sees nine copies of its own slice's value.
  const auto image = MakeImage<short, 3>({1, 1, 3}, {0, 9, 18});
  auto filter = RunFilter<short, 3>(image, 1);
  // A neighbourhood reaching into z would give slice 0 a maximum of 9 instead of 0.
  for (long z = 0; z < 3; ++z)
  {
    EXPECT_EQ(9.0 * z, (At<short, 3>(filter, Minimum, {0, 0, z})));
    EXPECT_EQ(9.0 * z, (At<short, 3>(filter, Maximum, {0, 0, z})));
    EXPECT_EQ(9.0 * z, (At<short, 3>(filter, Mean, {0, 0, z})));
    EXPECT_EQ(0.0, (At<short, 3>(filter, Deviation, {0, 0, z})));
    EXPECT_EQ(0.0, (At<short, 3>(filter, Range, {0, 0, z})));
  }
}

TEST(LocalStatisticFilter, ConstantRegionsAccumulateInNeighbourhoodOrder)
{
  // 121 terms of 1/121 add up to 0.9999999999999976, leaving a variance of 2.44e-15.
  {
    const auto image = MakeImage<double, 2>({11, 11}, std::vector<double>(121, 1.0));
    auto filter = RunFilter<double, 2>(image, 5);
    // Adding the 121 ones first and dividing once would give exactly 1, so this value pins the
    // division of each single term.
    EXPECT_EQ(0.9999999999999976, (At<double, 2>(filter, Mean, {5, 5})));
    EXPECT_EQ(std::sqrt(2.4424906541753444e-15), (At<double, 2>(filter, Deviation, {5, 5})));
    EXPECT_EQ(1.0, (At<double, 2>(filter, Minimum, {0, 10})));
    EXPECT_EQ(0.0, (At<double, 2>(filter, Range, {0, 10})));
  }
  {
    const auto image = MakeImage<float, 2>({11, 11}, std::vector<double>(121, 1.0));
    auto filter = RunFilter<float, 2>(image, 5);
    // The mean's error of 2.4e-15 is far below float resolution near 1 and vanishes, while the
    // deviation of about 4.9e-8 is representable and remains.
    EXPECT_EQ(1.0f, (At<float, 2>(filter, Mean, {5, 5})));
    EXPECT_EQ(static_cast<float>(std::sqrt(2.4424906541753444e-15)), (At<float, 2>(filter, Deviation, {5, 5})));
  }
  {
    // An integer output truncates the mean 0.99999... to 0.
    const auto image = MakeImage<unsigned short, 2>({11, 11}, std::vector<double>(121, 1.0));
    auto filter = RunFilter<unsigned short, 2>(image, 5);
    EXPECT_EQ(0.0, (At<unsigned short, 2>(filter, Mean, {5, 5})));
    EXPECT_EQ(0.0, (At<unsigned short, 2>(filter, Deviation, {5, 5})));
  }
  {
    // For 3s the difference meanOfSquares - mean^2 comes out -3.55e-15: clamped to a deviation of 0.
    const auto image = MakeImage<double, 2>({11, 11}, std::vector<double>(121, 3.0));
    auto filter = RunFilter<double, 2>(image, 5);
    EXPECT_EQ(0.0, (At<double, 2>(filter, Deviation, {5, 5})));
    // The mean lands just above 3, so its square exceeds the mean of squares; that is where the
    // negative difference comes from.
    EXPECT_EQ(3.000000000000003, (At<double, 2>(filter, Mean, {5, 5})));
  }
}

TEST(LocalStatisticFilter, SizeZeroIsTheVoxelItself)
{
  // With size 0 the divisor is 1 and the only term is the voxel, so the variance is x * x - x * x,
  // exactly 0.
  const auto image = MakeImage<float, 3>({3, 2, 2}, {1.5, -2, 7, 0, 4, 4, 9, -1, 3, 2, 8, 5});
  auto filter = RunFilter<float, 3>(image, 0);
  for (itk::ImageRegionConstIteratorWithIndex<itk::Image<float, 3>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
  {
    for (int s : {Minimum, Maximum, Mean})
    {
      EXPECT_EQ(it.Get(), filter->GetOutput(s)->GetPixel(it.GetIndex()));
    }
    EXPECT_EQ(0.0f, filter->GetOutput(Deviation)->GetPixel(it.GetIndex()));
    EXPECT_EQ(0.0f, filter->GetOutput(Range)->GetPixel(it.GetIndex()));
  }
}

TEST(LocalStatisticFilter, RangeWrapsInNarrowSignedTypes)
{
  // char: 127 - (-128) = 255 is stored through the low 8 bits as -1; unsigned char holds 255.
  auto charFilter = RunFilter<char, 2>(MakeImage<char, 2>({2, 1}, {-128, 127}), 1);
  EXPECT_EQ(-1.0, (At<char, 2>(charFilter, Range, {0, 0})));
  auto ucharFilter = RunFilter<unsigned char, 2>(MakeImage<unsigned char, 2>({2, 1}, {0, 255}), 1);
  EXPECT_EQ(255.0, (At<unsigned char, 2>(ucharFilter, Range, {0, 0})));
}

TEST(LocalStatisticFilter, AllNaNNeighbourhood)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto filter = RunFilter<float, 2>(MakeImage<float, 2>({2, 2}, {nan, nan, nan, nan}), 1);
  EXPECT_EQ(std::numeric_limits<float>::infinity(), (At<float, 2>(filter, Minimum, {0, 0}))); // DBL_MAX as float
  EXPECT_EQ(-std::numeric_limits<float>::infinity(), (At<float, 2>(filter, Maximum, {0, 0})));
  EXPECT_TRUE(std::isnan(At<float, 2>(filter, Mean, {0, 0})));
  EXPECT_TRUE(std::isnan(At<float, 2>(filter, Deviation, {0, 0})));
  EXPECT_EQ(-std::numeric_limits<float>::infinity(), (At<float, 2>(filter, Range, {0, 0})));
}

TEST(LocalStatisticFilter, SizeOutsideItsSpanIsRejectedAtUpdate)
{
  for (int size : {-1, 32768})
  {
    auto filter = itk::LocalStatisticFilter<itk::Image<short, 2>, itk::Image<short, 2>>::New();
    filter->SetInput(MakeImage<short, 2>({2, 2}));
    filter->SetSize(size);
    // SetSize takes both values without complaint; the exception comes from Update.
    EXPECT_THROW(filter->Update(), itk::ExceptionObject) << size;
  }
  auto withoutInput = itk::LocalStatisticFilter<itk::Image<short, 2>, itk::Image<short, 2>>::New();
  EXPECT_THROW(withoutInput->Update(), itk::ExceptionObject);
}

TEST(LocalStatisticFilter, MatchesFullNeighbourhoodScanBitForBit)
{
  struct Case
  {
    int size;
    unsigned int workUnits;
  };
  // Sizes below, around and beyond the image width; one and several threads.
  const Case cases[] = {{0, 1}, {1, 3}, {2, 1}, {3, 8}, {5, 4}, {9, 2}, {14, 5}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE("size " + std::to_string(c.size) + ", work units " + std::to_string(c.workUnits));
    EXPECT_EQ(0, (CountMismatches<double, 2>(MakeRandomImage<double, 2>({23, 17}, -50, 50, 1), c.size, c.workUnits)));
    EXPECT_EQ(0, (CountMismatches<float, 3>(MakeRandomImage<float, 3>({19, 9, 6}, -3, 3, 2), c.size, c.workUnits)));
    EXPECT_EQ(0, (CountMismatches<short, 3>(MakeRandomImage<short, 3>({21, 7, 5}, -1000, 1000, 3), c.size, c.workUnits)));
    EXPECT_EQ(0, (CountMismatches<unsigned char, 2>(MakeRandomImage<unsigned char, 2>({13, 29}, 0, 256, 4), c.size, c.workUnits)));
  }
  // NaN voxels: never a minimum or maximum, but they make mean and deviation NaN.
  auto withNaN = MakeRandomImage<double, 2>({16, 12}, 0, 10, 5);
  withNaN->SetPixel({{3, 4}}, std::numeric_limits<double>::quiet_NaN());
  // This NaN sits in a corner, so clamping repeats it: with size 2 the square centred on it reads
  // it 3 x 3 = 9 times.
  withNaN->SetPixel({{15, 0}}, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(0, (CountMismatches<double, 2>(withNaN, 2, 3)));
}
