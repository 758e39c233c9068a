#include "vexovolumedensitystatistic.h"

#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkMultiThreaderBase.h>

#include <gtest/gtest.h>

#include "featuretesthelpers.h"
#include "shapetesthelpers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using featuretest::MakeItkImage;
  using vexo::FeatureValueList;

  /** The statistic of `values` (a row or plane of voxels) under `maskValues`, with mesh volume
   *  `volume`; one entry per name. */
  template <typename T>
  FeatureValueList Statistic(const std::array<unsigned int, 3> &size,
                             const std::vector<T> &values,
                             const std::vector<double> &maskValues,
                             const std::array<double, 3> &spacing = {1.0, 1.0, 1.0},
                             double volume = 1.0)
  {
    const auto image = MakeItkImage<T, 3>(size, values, spacing);
    const auto mask = shapetest::Volume<unsigned char>(
      size, [&](int x, int y, int z) { return maskValues[static_cast<std::size_t>(x + size[0] * (y + size[1] * z))]; },
      spacing);
    FeatureValueList list;
    vexo::GIFVolumetricDensityStatisticsParameters parameters;
    parameters.volume = volume;
    parameters.prefix = "P::";
    vexo::CalculateVolumeDensityStatistic(image.GetPointer(), mask, parameters, list);
    return list;
  }

  // Two voxels a != b at distance d: W = 2/d, cross products -(a-b)^2/(2d), squared differences
  // 2(a-b)^2/d, squared deviations (a-b)^2/2: Moran -1, Geary 1, whatever d.
  TEST(VolumeDensityStatistic, TwoVoxelsAreOppositeAndTheIntegratedIntensityIsTheMeanTimesTheVolume)
  {
    const auto list = Statistic<short>({3, 1, 1}, {2, 9, 7}, {1, 0, 1}, {1.5, 1, 1}, 10.0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].first, "P::Volume integrated intensity");
    EXPECT_EQ(list[1].first, "P::Volume Moran's I index");
    EXPECT_EQ(list[2].first, "P::Volume Geary's C measure");
    EXPECT_DOUBLE_EQ(list[0].second, 45.0);
    EXPECT_DOUBLE_EQ(list[1].second, -1.0);
    EXPECT_DOUBLE_EQ(list[2].second, 1.0);

    // Unsigned values: 3 - 5 is -2, not 2^32 - 2; and the full range of unsigned int stays exact.
    for (const auto &values : {std::vector<unsigned int>{3, 5}, std::vector<unsigned int>{4294967295u, 0}})
    {
      const auto unsignedList = Statistic<unsigned int>({2, 1, 1}, values, {1, 1});
      EXPECT_DOUBLE_EQ(unsignedList[1].second, -1.0);
      EXPECT_DOUBLE_EQ(unsignedList[2].second, 1.0);
    }
  }

  // 1, 2, 4 in a row at unit steps: mean 7/3, deviations -4/3, -1/3, 5/3 (squares 42/9); weights 1,
  // 1 and 1/2, each pair counted in both orders: W = 5, cross products 2 (4/9 - 5/9 - 20/18) =
  // -22/9, squared differences 2 (1 + 4 + 9/2) = 19. Moran (3/5)(-22/9)/(42/9) = -11/35, Geary
  // (2/2)/5 * 19 / (42/9) = 57/70.
  TEST(VolumeDensityStatistic, ThreeVoxelsWorkedByHand)
  {
    const auto list = Statistic<float>({3, 1, 1}, {1, 2, 4}, {1, 1, 1}, {1, 1, 1}, 3.0);
    EXPECT_NEAR(list[0].second, 7.0, 1e-12);
    EXPECT_NEAR(list[1].second, -11.0 / 35, 1e-12);
    EXPECT_NEAR(list[2].second, 57.0 / 70, 1e-12);
  }

  // The same values at (0,0,0), (1,0,0) and (0,1,0) with spacing (1, 2, 1): the distances are
  // physical, 1, 2 and sqrt(5), not the index distances 1, 1 and sqrt(2).
  TEST(VolumeDensityStatistic, DistancesArePhysical)
  {
    const auto list = Statistic<int>({2, 2, 1}, {1, 2, 4, 0}, {1, 1, 1, 0}, {1, 2, 1});
    const double r5 = std::sqrt(5.0);
    const double W = 2 * (1 + 0.5 + 1 / r5);
    const double cross = 2 * (4.0 / 9 - 20.0 / 18 - 5.0 / (9 * r5));
    const double squares = 2 * (1 + 9 * 0.5 + 4 / r5);
    const double deviations = 42.0 / 9;
    EXPECT_NEAR(list[1].second, 3 / W * cross / deviations, 1e-12);
    EXPECT_NEAR(list[2].second, 1 / W * squares / deviations, 1e-12);
  }

  TEST(VolumeDensityStatistic, OneVoxelNoVoxelAndConstantValues)
  {
    const auto one = Statistic<double>({3, 1, 1}, {1, 6, 2}, {0, 1, 0}, {1, 1, 1}, 2.0);
    EXPECT_EQ(one[0].second, 12.0);
    EXPECT_TRUE(std::isnan(one[1].second));
    EXPECT_TRUE(std::isnan(one[2].second));

    for (const auto &list : {Statistic<double>({3, 1, 1}, {1, 6, 2}, {0, 0, 0}), Statistic<double>({3, 1, 1}, {4, 4, 4}, {1, 1, 1}),
                             Statistic<double>({3, 1, 1}, {4, std::nan(""), 4}, {1, 1, 1})})
    {
      ASSERT_EQ(list.size(), 3u);
      EXPECT_TRUE(std::isnan(list[1].second));
      EXPECT_TRUE(std::isnan(list[2].second));
    }
  }

  // A ball of 515 voxels: nine blocks of pairs. The sums do not depend on the number of threads and
  // stay within 1e-9 of one sum over all ordered pairs in scan order.
  TEST(VolumeDensityStatistic, ThreadCountDoesNotChangeABit)
  {
    const std::array<unsigned int, 3> size = {11, 11, 11};
    std::vector<short> values;
    std::vector<double> maskValues;
    for (int z = 0; z < 11; ++z)
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
        {
          values.push_back(static_cast<short>((x * 7 + y * 13 + z * 29) % 17 - 5));
          maskValues.push_back(shapetest::Ball(5, 5)(x, y, z));
        }
    const std::array<double, 3> spacing = {0.7, 0.9, 1.3};

    const int threads = itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads();
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(1);
    const auto single = Statistic<short>(size, values, maskValues, spacing);
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(8);
    const auto eight = Statistic<short>(size, values, maskValues, spacing);
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(threads);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(std::memcmp(&single[i].second, &eight[i].second, sizeof(double)), 0) << single[i].first;

    // One scan-order sum over every ordered pair.
    struct Voxel
    {
      double value;
      itk::Point<double, 3> p;
    };
    const auto image = MakeItkImage<short, 3>(size, values, spacing);
    std::vector<Voxel> voxels;
    double sum = 0.0;
    for (itk::ImageRegionConstIteratorWithIndex<itk::Image<short, 3>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      if (maskValues[static_cast<std::size_t>(image->ComputeOffset(it.GetIndex()))] != 0)
      {
        Voxel v;
        v.value = it.Get();
        image->TransformIndexToPhysicalPoint(it.GetIndex(), v.p);
        voxels.push_back(v);
        sum += v.value;
      }
    ASSERT_EQ(voxels.size(), 515u);
    const double mean = sum / 515;
    double A = 0, B = 0, W = 0, V = 0;
    for (const Voxel &i : voxels)
    {
      for (const Voxel &j : voxels)
        if (&i != &j)
        {
          const double w = 1.0 / i.p.EuclideanDistanceTo(j.p);
          A += (i.value - mean) * w * (j.value - mean);
          B += (i.value - j.value) * w * (i.value - j.value);
          W += w;
        }
      V += (i.value - mean) * (i.value - mean);
    }
    EXPECT_NEAR(single[1].second, 515 / W * A / V, 1e-9 * std::abs(515 / W * A / V));
    EXPECT_NEAR(single[2].second, 514 * 0.5 / W * B / V, 1e-9 * std::abs(514 * 0.5 / W * B / V));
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
