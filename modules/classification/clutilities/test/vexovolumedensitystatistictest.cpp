#include "vexovolumedensitystatistic.h"

#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkMultiThreaderBase.h>

#include <gtest/gtest.h>

#include "featuretesthelpers.h"
#include "shapetesthelpers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexoinversedistancepairsums.h"

namespace
{
  using featuretest::MakeItkImage;
  using vexo::FeatureValueList;

  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

  /** Voxels of a test volume: size, spacing, direction, value and mask value of each voxel. */
  template <typename T>
  struct Volume
  {
    std::array<unsigned int, 3> size{{1, 1, 1}};
    std::array<double, 3> spacing{{1.0, 1.0, 1.0}};
    itk::Matrix<double, 3, 3> direction = itk::Matrix<double, 3, 3>::GetIdentity();
    std::vector<T> values;
    std::vector<unsigned char> mask;

    typename itk::Image<T, 3>::Pointer Image() const
    {
      auto image = MakeItkImage<T, 3>(size, values, spacing);
      image->SetDirection(direction);
      return image;
    }

    vexo::Image::Pointer Mask() const
    {
      return shapetest::Volume<unsigned char>(
        size, [&](int x, int y, int z) { return mask[static_cast<std::size_t>(x + size[0] * (y + size[1] * z))]; },
        spacing);
    }
  };

  /** The statistic's three values, and the direct sums' two autocorrelations. */
  struct Comparison
  {
    FeatureValueList list;
    double directMoran = NaN, directGeary = NaN;
  };

  /** a - b: exact for the integer types and for float (formed in double), in double for double.
   *  The convolution works on deviations in double, so its sums hold the exact differences of float
   *  values, not those rounded to single precision (which move Geary's C by up to about 1e-7 on a
   *  handful of voxels, 6e-10 on a ball of 1,376). */
  template <typename T>
  double Difference(T a, T b)
  {
    if constexpr (std::is_integral_v<T>)
      return static_cast<double>(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
    else
      return static_cast<double>(a) - static_cast<double>(b);
  }

  /** The reference: the sums over every ordered pair of distinct masked voxels, one pair at a time,
   *  in scan order, with distances between the voxels' physical points. */
  template <typename T>
  void DirectAutocorrelation(const Volume<T> &volume, double &moran, double &geary)
  {
    const auto image = volume.Image();
    struct Voxel
    {
      T value;
      itk::Point<double, 3> p;
    };
    std::vector<Voxel> voxels;
    double sum = 0.0, n = 0.0;
    for (itk::ImageRegionConstIteratorWithIndex<itk::Image<T, 3>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      if (volume.mask[static_cast<std::size_t>(image->ComputeOffset(it.GetIndex()))] != 0)
      {
        Voxel v{it.Get(), {}};
        image->TransformIndexToPhysicalPoint(it.GetIndex(), v.p);
        voxels.push_back(v);
        sum += static_cast<double>(v.value);
        n += 1.0;
      }
    const double mean = sum / n;
    double A = 0, B = 0, W = 0, V = 0;
    for (std::size_t i = 0; i < voxels.size(); ++i)
    {
      const double di = static_cast<double>(voxels[i].value) - mean;
      for (std::size_t j = 0; j < voxels.size(); ++j)
        if (i != j)
        {
          const double w = 1.0 / voxels[i].p.EuclideanDistanceTo(voxels[j].p);
          const double difference = Difference(voxels[i].value, voxels[j].value);
          A += di * w * (static_cast<double>(voxels[j].value) - mean);
          B += difference * w * difference;
          W += w;
        }
      V += di * di;
    }
    moran = ((n / W) * A) / V;
    geary = ((((n - 1) * 0.5) / W) * B) / V;
  }

  template <typename T>
  FeatureValueList Statistic(const Volume<T> &volume, double meshVolume = 1.0)
  {
    FeatureValueList list;
    vexo::GIFVolumetricDensityStatisticsParameters parameters;
    parameters.volume = meshVolume;
    parameters.prefix = "P::";
    vexo::CalculateVolumeDensityStatistic(volume.Image().GetPointer(), volume.Mask(), parameters, list);
    return list;
  }

  template <typename T>
  Comparison Compare(const Volume<T> &volume)
  {
    Comparison comparison;
    comparison.list = Statistic(volume);
    DirectAutocorrelation(volume, comparison.directMoran, comparison.directGeary);
    return comparison;
  }

  /** A value in [0, 1) that depends only on k. */
  double Noise(std::uint32_t k)
  {
    k ^= k >> 16;
    k *= 0x7feb352du;
    k ^= k >> 15;
    k *= 0x846ca68bu;
    k ^= k >> 16;
    return static_cast<double>(k % 100003u) / 100003.0;
  }

  /** A volume of the given size whose voxel k (first axis fastest) has value(x, y, z) and mask
   *  inside(x, y, z). */
  template <typename T>
  Volume<T> MakeVolume(const std::array<unsigned int, 3> &size,
                       const std::array<double, 3> &spacing,
                       const std::function<T(int, int, int)> &value,
                       const std::function<bool(int, int, int)> &inside)
  {
    Volume<T> volume;
    volume.size = size;
    volume.spacing = spacing;
    for (unsigned int z = 0; z < size[2]; ++z)
      for (unsigned int y = 0; y < size[1]; ++y)
        for (unsigned int x = 0; x < size[0]; ++x)
        {
          volume.values.push_back(value(int(x), int(y), int(z)));
          volume.mask.push_back(inside(int(x), int(y), int(z)) ? 1 : 0);
        }
    return volume;
  }

  std::function<bool(int, int, int)> BallInside(double cx, double cy, double cz, double radius)
  {
    return [=](int x, int y, int z) {
      const double dx = x - cx, dy = y - cy, dz = z - cz;
      return dx * dx + dy * dy + dz * dz <= radius * radius;
    };
  }

  struct Case
  {
    const char *what;
    std::function<Comparison()> run;
    /** Worked out by hand, or NaN where only the direct sums are the reference. */
    double moran = NaN, geary = NaN;
    /** Both autocorrelations are NaN. */
    bool undefined = false;
  };

  bool Close(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) <= 1e-9; }

  // The sums by convolution against the sums pair by pair: 1e-9 on values of order 1.
  TEST(VolumeDensityStatistic, ConvolutionSumsMatchThePairByPairSums)
  {
    const double r5 = std::sqrt(5.0);
    const std::vector<Case> cases = {
      // Two voxels a != b at distance d: W = 2/d, cross products -(a-b)^2/(2d), squared
      // differences 2(a-b)^2/d, squared deviations (a-b)^2/2: Moran -1, Geary 1, whatever d.
      {"two voxels 1.5 mm apart",
       [] {
         Volume<short> v;
         v.size = {3, 1, 1};
         v.spacing = {1.5, 1, 1};
         v.values = {2, 9, 7};
         v.mask = {1, 0, 1};
         return Compare(v);
       },
       -1.0, 1.0},
      // 1, 2, 4 in a row at unit steps: mean 7/3, deviations -4/3, -1/3, 5/3 (squares 42/9);
      // weights 1, 1 and 1/2, each pair in both orders: W = 5, cross products 2 (4/9 - 5/9 -
      // 20/18) = -22/9, squared differences 2 (1 + 4 + 9/2) = 19. Moran (3/5)(-22/9)/(42/9) =
      // -11/35, Geary (2/2)/5 * 19 / (42/9) = 57/70.
      {"three voxels in a row",
       [] {
         Volume<float> v;
         v.size = {3, 1, 1};
         v.values = {1, 2, 4};
         v.mask = {1, 1, 1};
         return Compare(v);
       },
       -11.0 / 35, 57.0 / 70},
      // The same values at (0,0,0), (1,0,0) and (0,1,0) with spacing (1, 2, 1): distances 1, 2
      // and sqrt(5), not the index distances 1, 1 and sqrt(2).
      {"three voxels, physical distances",
       [] {
         Volume<int> v;
         v.size = {2, 2, 1};
         v.spacing = {1, 2, 1};
         v.values = {1, 2, 4, 0};
         v.mask = {1, 1, 1, 0};
         return Compare(v);
       },
       3 / (2 * (1 + 0.5 + 1 / r5)) * (2 * (4.0 / 9 - 20.0 / 18 - 5.0 / (9 * r5))) / (42.0 / 9),
       1 / (2 * (1 + 0.5 + 1 / r5)) * (2 * (1 + 9 * 0.5 + 4 / r5)) / (42.0 / 9)},
      {"ball of 1,985 voxels, smooth values",
       [] {
         return Compare(MakeVolume<short>(
           {18, 18, 18}, {0.7, 0.9, 1.3},
           [](int x, int y, int z) { return short((x * 7 + y * 13 + z * 29) % 17 - 5 + 3 * x); },
           BallInside(8.5, 8.5, 8.5, 7.8)));
       }},
      {"random mask of about 3,000 voxels, spacing (0.5, 0.7, 2.0)",
       [] {
         return Compare(MakeVolume<double>(
           {24, 20, 16}, {0.5, 0.7, 2.0},
           [](int x, int y, int z) { return 100.0 * Noise(std::uint32_t(x + 24 * (y + 20 * z))) - 40.0 + x; },
           [](int x, int y, int z) { return Noise(std::uint32_t(7919 + x + 24 * (y + 20 * z))) < 0.4; }));
       }},
      {"rotated direction",
       [] {
         auto v = MakeVolume<int>(
           {14, 12, 10}, {0.8, 1.1, 1.7}, [](int x, int y, int z) { return (x * x + 3 * y - 2 * z * x) % 50; },
           [](int x, int y, int z) { return Noise(std::uint32_t(31 * x + 17 * y + 5 * z)) < 0.6; });
         // 30 degrees about z, then 20 degrees about x.
         const double cz = std::cos(M_PI / 6), sz = std::sin(M_PI / 6), cx = std::cos(M_PI / 9), sx = std::sin(M_PI / 9);
         const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
         const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
         for (int r = 0; r < 3; ++r)
           for (int c = 0; c < 3; ++c)
           {
             double e = 0;
             for (int k = 0; k < 3; ++k)
               e += rx[r][k] * rz[k][c];
             v.direction[r][c] = e;
           }
         return Compare(v);
       }},
      // Deviations from a mean near 2^32 are exact (both near 2^32): the convolution works on them,
      // not on the values, so nothing cancels.
      {"unsigned int values near 2^32",
       [] {
         return Compare(MakeVolume<unsigned int>(
           {16, 14, 12}, {1.0, 1.0, 1.5},
           [](int x, int y, int z) { return 4294967295u - unsigned(1000 * Noise(std::uint32_t(x + 16 * (y + 14 * z)))) - unsigned(9 * z); },
           BallInside(7.5, 6.5, 5.5, 6.0)));
       }},
      {"float values of every exponent, spacing (0.98, 0.98, 3)",
       [] {
         return Compare(MakeVolume<float>(
           {14, 14, 8}, {0.98, 0.98, 3.0},
           [](int x, int y, int z) { return float(std::pow(10.0, 4 * Noise(std::uint32_t(x + 14 * (y + 14 * z)))) - 300.0); },
           BallInside(6.5, 6.5, 3.5, 6.0)));
       }},
      {"float values with NaN",
       [] {
         return Compare(MakeVolume<float>(
           {8, 8, 8}, {1, 1, 1},
           [](int x, int y, int z) { return x == 3 && y == 4 && z == 5 ? std::nanf("") : float(x + y * z); },
           BallInside(3.5, 3.5, 3.5, 3.0)));
       },
       NaN, NaN, true},
      {"constant region",
       [] {
         return Compare(MakeVolume<short>({8, 8, 8}, {1, 1, 1}, [](int, int, int) { return short(42); },
                                          BallInside(3.5, 3.5, 3.5, 3.0)));
       },
       NaN, NaN, true},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.what);
      const Comparison comparison = c.run();
      ASSERT_EQ(comparison.list.size(), 3u);
      const double moran = comparison.list[1].second, geary = comparison.list[2].second;
      EXPECT_PRED2(Close, moran, comparison.directMoran);
      EXPECT_PRED2(Close, geary, comparison.directGeary);
      if (!std::isnan(c.moran))
      {
        EXPECT_NEAR(moran, c.moran, 1e-12);
        EXPECT_NEAR(geary, c.geary, 1e-12);
      }
      EXPECT_EQ(std::isnan(moran), c.undefined);
      EXPECT_EQ(std::isnan(geary), c.undefined);
    }
  }

  TEST(VolumeDensityStatistic, NamesAndTheIntegratedIntensity)
  {
    Volume<short> v;
    v.size = {3, 1, 1};
    v.values = {2, 9, 7};
    v.mask = {1, 0, 1};
    const auto list = Statistic(v, 10.0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].first, "P::Volume integrated intensity");
    EXPECT_EQ(list[1].first, "P::Volume Moran's I index");
    EXPECT_EQ(list[2].first, "P::Volume Geary's C measure");
    // Mean 4.5 times the mesh volume.
    EXPECT_EQ(list[0].second, 45.0);
  }

  // One voxel: no pair, W = A = B = V = 0; no voxel: the mean is NaN.
  TEST(VolumeDensityStatistic, OneVoxelAndNoVoxel)
  {
    Volume<double> one;
    one.size = {3, 1, 1};
    one.values = {1, 6, 2};
    one.mask = {0, 1, 0};
    const auto list = Statistic(one, 2.0);
    EXPECT_EQ(list[0].second, 12.0);
    EXPECT_TRUE(std::isnan(list[1].second));
    EXPECT_TRUE(std::isnan(list[2].second));

    Volume<double> none = one;
    none.mask = {0, 0, 0};
    for (const auto &entry : Statistic(none))
      EXPECT_TRUE(std::isnan(entry.second)) << entry.first;
  }

  // The transforms and the sums are split the same way whatever the number of threads. The ball's
  // box of 33 voxels a side is padded to 70: large enough for the threads.
  TEST(VolumeDensityStatistic, ThreadCountDoesNotChangeABit)
  {
    const auto volume = MakeVolume<short>(
      {36, 36, 36}, {0.7, 0.9, 1.3}, [](int x, int y, int z) { return short((x * 7 + y * 13 + z * 29) % 17 - 5); },
      BallInside(17, 17, 17, 16.2));
    const vexo::PairSumGrid grid = vexo::MakePairSumGrid({{33, 33, 33}}, 8);
    ASSERT_GE(double(grid.padded[0] * grid.padded[1] * grid.padded[2]), vexo::PairSumThreadedGridVoxels);
    const int threads = itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads();
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(1);
    const auto single = Statistic(volume);
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(8);
    const auto eight = Statistic(volume);
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(threads);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(std::memcmp(&single[i].second, &eight[i].second, sizeof(double)), 0) << single[i].first;
  }

  TEST(VolumeDensityStatistic, TransformSizesHaveOnlySmallPrimeFactors)
  {
    const std::uint64_t cases[][2] = {{0, 1}, {1, 1}, {11, 12}, {13, 14}, {53, 54}, {115, 120}, {121, 125}, {249, 250}, {1023, 1024}};
    for (const auto &c : cases)
      EXPECT_EQ(vexo::SmoothTransformSize(c[0]), c[1]) << c[0];
    // A box of n voxels needs 2n - 1 at least, so that no pair wraps around.
    const vexo::PairSumGrid grid = vexo::MakePairSumGrid({{58, 1, 27}}, 8);
    EXPECT_EQ(grid.padded[0], 120u);
    EXPECT_EQ(grid.padded[1], 1u);
    EXPECT_EQ(grid.padded[2], 54u);
  }

  // The memory figure is lowered so that an ordinary mask is refused: the error gives the bytes
  // and nothing is appended.
  TEST(VolumeDensityStatistic, GridsBeyondTheMemoryAreRefusedBeforeAppending)
  {
    // The block x 2 ... 10, y 1 ... 9, z 0 ... 7: a box of 9 x 9 x 8 voxels.
    const auto volume = MakeVolume<short>({12, 10, 8}, {1, 1, 1}, [](int x, int, int) { return short(x); },
                                          [](int x, int y, int) { return x >= 2 && x <= 10 && y >= 1 && y <= 9; });
    const vexo::PairSumGrid grid =
      vexo::MakePairSumGrid({{9, 9, 8}}, static_cast<unsigned int>(itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads()));
    FeatureValueList list = {{"earlier", 1.0}};
    vexo::GIFVolumetricDensityStatisticsParameters parameters;
    parameters.memoryBytes = grid.bytes - 1;
    try
    {
      vexo::CalculateVolumeDensityStatistic(volume.Image().GetPointer(), volume.Mask(), parameters, list);
      ADD_FAILURE() << "no exception";
    }
    catch (const vexo::Exception &e)
    {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(vexo::PairSumMemoryText, 0), 0u) << message;
      EXPECT_NE(message.find(" need " + std::to_string(grid.bytes) + " bytes, more than the " +
                             std::to_string(grid.bytes - 1) + " bytes"),
                std::string::npos)
        << message;
    }
    EXPECT_EQ(list.size(), 1u);

    // The check the density class makes before its mesh gives the same answer.
    EXPECT_THROW(vexo::CheckVolumeDensityStatisticMemory(volume.Mask(), grid.bytes - 1), vexo::Exception);
    EXPECT_NO_THROW(vexo::CheckVolumeDensityStatisticMemory(volume.Mask(), grid.bytes));
    // The machine's figure by default: the same mask passes.
    EXPECT_NO_THROW(Statistic(volume));
  }

  TEST(VolumeDensityStatistic, MaskOfAnotherSizeFailsBeforeAppending)
  {
    const auto image = MakeItkImage<short, 3>({3, 1, 1}, {1, 2, 3}, {1, 1, 1});
    FeatureValueList list;
    vexo::GIFVolumetricDensityStatisticsParameters parameters;
    EXPECT_THROW(vexo::CalculateVolumeDensityStatistic(image.GetPointer(),
                                                       shapetest::Volume<unsigned char>({2, 1, 1}, shapetest::Constant(1)),
                                                       parameters, list),
                 vexo::Exception);
    EXPECT_TRUE(list.empty());
  }
} // namespace
