/*
 * Checks the density features on masks simple enough to work out by hand: a 6 x 4 x 2 block, three
 * small balls, and a mask that selects no voxel. Most tests go through one helper that runs a new
 * calculator on an image and mask and returns the feature list with the captured standard output;
 * the expected values are then looked up by name. The last two tests drive the calculator through
 * its parameters instead, to check errors, log, names and options. Standard output and the default
 * thread count are global to the process, so a test that changes them must put them back.
 */
#include "vexogifvolumetricdensitystatistics.h"

#include <gtest/gtest.h>

#include <quolog.h>

#include "featuretesthelpers.h"
#include "shapetesthelpers.h"

#include <itkMultiThreaderBase.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "usany.h"
#include "vexoaccessbyitkexception.h"
#include "vexoenclosingshapes.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexopixeltypetraits.h"
#include "vexovolumedensitystatistic.h"

namespace
{
  using shapetest::Block;
  using shapetest::Constant;
  using shapetest::Volume;
  using vexo::FeatureValueList;
  using vexo::GIFVolumetricDensityStatistics;

  const double Pi = 3.141592653589793;
  const std::string Prefix = "Morphological Density::";

  double Get(const FeatureValueList &features, const std::string &name) { return shapetest::Value(features, Prefix + name); }

  /** The features of one call, with what it wrote to standard output; the log is kept apart. */
  struct DensityRun
  {
    FeatureValueList features;
    std::string out;
  };

  // Each call uses a new calculator, so no parameter carries over from one run to the next.
  DensityRun Calculate(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask)
  {
    quolog::ScopedCapture log;
    testing::internal::CaptureStdout();
    DensityRun run;
    try
    {
      run.features = GIFVolumetricDensityStatistics::New()->CalculateFeatures(image, mask);
    }
    catch (...)
    {
      // GoogleTest allows one standard output capture at a time. Without ending it here, the next
      // CaptureStdout after an exception would abort the test program.
      testing::internal::GetCapturedStdout();
      throw;
    }
    run.out = testing::internal::GetCapturedStdout();
    return run;
  }

  // The block fills x 1..6, y 1..4 and z 1..2 of the 8 x 6 x 4 image, which leaves one background
  // voxel on each side.
  vexo::Image::Pointer BlockMask(const std::array<double, 3> &spacing = {1, 1, 1})
  {
    return Volume<unsigned char>({8, 6, 4}, Block({1, 1, 1}, {6, 4, 2}), spacing);
  }

  // The 6 x 4 x 2 block (mesh volume 128/3, area 46 + 18 sqrt(2) + sqrt(3), see the volumetric test)
  // against its box of 6 x 4 x 2 voxels: 8/9 and A / 88. The mesh is convex: the hull is the mesh.
  // The oriented box is the axis-aligned one. The principal-axes ellipsoid has semi-axes twice the
  // roots of the variances 140/47, 60/47, 12/47.
  void ExpectBlockDensities(const FeatureValueList &features)
  {
    ASSERT_EQ(features.size(), 13u);
    // The box holds 48 voxels and has the surface 2 (24 + 12 + 8) = 88. So V / 48 = 42.667 / 48 =
    // 8/9, and A / 88 is about 73.19 / 88 = 0.832.
    const double A = 46 + 18 * std::sqrt(2.0) + std::sqrt(3.0), V = 128.0 / 3;
    EXPECT_NEAR(Get(features, "Volume density axis-aligned bounding box"), 8.0 / 9, 1e-9);
    EXPECT_NEAR(Get(features, "Surface density axis-aligned bounding box"), A / 88, 1e-9);
    EXPECT_NEAR(Get(features, "Volume density oriented minimum bounding box"), 8.0 / 9, 1e-9);
    EXPECT_NEAR(Get(features, "Surface density oriented minimum bounding box"), A / 88, 1e-9);
    EXPECT_NEAR(Get(features, "Volume density convex hull"), 1.0, 1e-9);
    EXPECT_NEAR(Get(features, "Surface density convex hull"), 1.0, 1e-9);
    // Along x, six positions have squared deviations summing to 17.5; the 8 rows give 140, divided
    // by 48 - 1 = 47. This ellipsoid follows the spread and need not hold the mesh: its volume is
    // about 33.0, so the density expected below is about 1.29, above 1.
    const double a = 2 * std::sqrt(140.0 / 47), b = 2 * std::sqrt(60.0 / 47), c = 2 * std::sqrt(12.0 / 47);
    EXPECT_NEAR(Get(features, "Volume density approx. enclosing ellipsoid"), V / (4 * Pi * a * b * c / 3), 1e-9);
    EXPECT_NEAR(Get(features, "Surface density approx. enclosing ellipsoid"), A / vexo::ApproximateEllipsoidSurface(a, b, c), 1e-9);
    // The enclosing ellipsoid holds the mesh: more volume.
    const double enclosing = Get(features, "Volume density approx. minimum volume enclosing ellipsoid");
    // The fit is approximate, so only a range is checked. A full box fills 2 / (pi sqrt(3)), about
    // 0.37, of its smallest enclosing ellipsoid, which puts 0.3 a little below a tight fit.
    EXPECT_GT(enclosing, 0.3);
    EXPECT_LT(enclosing, 1.0);
    EXPECT_TRUE(std::isfinite(Get(features, "Surface density approx. minimum volume enclosing ellipsoid")));
  }

  TEST(GIFVolumetricDensityStatistics, BlockInsideTheImageAndAsTheWholeImage)
  {
    const DensityRun inside = Calculate(Volume<short>({8, 6, 4}, Constant(7)), BlockMask());
    // Here the mask reaches the image border on all sides. The same values are expected, so the
    // surface must close there as it does against background voxels.
    const DensityRun whole = Calculate(Volume<short>({6, 4, 2}, Constant(7)), Volume<unsigned char>({6, 4, 2}, Constant(1)));
    ExpectBlockDensities(inside.features);
    ExpectBlockDensities(whole.features);
    for (const DensityRun *run : {&inside, &whole})
    {
      EXPECT_EQ(run->out, "Initialize Q \n");
      // The mean intensity is multiplied by the mesh volume, not by the 48 voxels: 7 * 128/3 is
      // about 298.7, where the voxel volume would give 336.
      EXPECT_NEAR(Get(run->features, "Volume integrated intensity"), 7 * 128.0 / 3, 1e-9);
      // Constant intensities have no spread to correlate.
      EXPECT_TRUE(std::isnan(Get(run->features, "Volume Moran's I index")));
    }

    // The order of the entries is checked too: the density statistics come first, then the shape
    // densities.
    std::vector<std::string> names(vexo::VolumeDensityStatisticNames.begin(), vexo::VolumeDensityStatisticNames.end());
    names.insert(names.end(), vexo::VolumetricDensityShapeFeatureNames.begin(), vexo::VolumetricDensityShapeFeatureNames.end());
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(inside.features[i].first, Prefix + names[i]);
  }

  // Every volume and surface scales with the voxel: the densities stay.
  TEST(GIFVolumetricDensityStatistics, AnisotropicSpacingKeepsTheBoxDensities)
  {
    const std::array<double, 3> spacing = {0.5, 0.5, 2.0};
    const DensityRun run = Calculate(Volume<short>({8, 6, 4}, Constant(7), spacing), BlockMask(spacing));
    // Only volume ratios are compared. This spacing halves volumes whatever the shape, but the
    // area of a face changes with its direction: by 0.25 across z, by 1 across x or y.
    EXPECT_NEAR(Get(run.features, "Volume density axis-aligned bounding box"), 8.0 / 9, 1e-9);
    EXPECT_NEAR(Get(run.features, "Volume density oriented minimum bounding box"), 8.0 / 9, 1e-9);
    EXPECT_NEAR(Get(run.features, "Volume density convex hull"), 1.0, 1e-9);
    // A voxel now has the volume 0.5 * 0.5 * 2 = 0.5, so the mesh volume falls from 128/3 to 64/3.
    EXPECT_NEAR(Get(run.features, "Volume integrated intensity"), 7 * 64.0 / 3, 1e-9);
  }

  // A NaN intensity in a corner of the block: the principal axes leave it out, the axis-aligned box
  // keeps it, and the mean intensity becomes NaN.
  TEST(GIFVolumetricDensityStatistics, NaNIntensitiesLeaveOnlyThePrincipalAxes)
  {
    const auto image = Volume<float>({8, 6, 4}, [](int x, int y, int z) { return x == 1 && y == 1 && z == 1 ? std::nan("") : 7.0; });
    const DensityRun run = Calculate(image, BlockMask());
    // The reference has the same float pixels and mask, so the two runs differ in the one NaN
    // voxel alone.
    const DensityRun reference = Calculate(Volume<float>({8, 6, 4}, Constant(7)), BlockMask());
    EXPECT_EQ(Get(run.features, "Volume density axis-aligned bounding box"),
              Get(reference.features, "Volume density axis-aligned bounding box"));
    EXPECT_NE(Get(run.features, "Volume density approx. enclosing ellipsoid"),
              Get(reference.features, "Volume density approx. enclosing ellipsoid"));
    EXPECT_TRUE(std::isnan(Get(run.features, "Volume integrated intensity")));
  }

  // The pair sums' transforms, the hull and the fits are split the same way whatever the number of
  // threads: every value keeps its bits. Small balls at three corners of a 40-voxel cube: few
  // voxels, but a box whose padded grid (80 a side) is large enough for the pair sums to run on the
  // threads.
  TEST(GIFVolumetricDensityStatistics, OneAndEightThreadsGiveTheSameBits)
  {
    // Balls of radius 3 centred at 4 and 37 reach from 1 to 40 on each axis: a box 40 voxels wide
    // with one voxel of margin in an image of 42.
    const std::array<unsigned int, 3> size = {42, 42, 42};
    // The remainder varies from voxel to voxel and x adds a slope, so the intensities have a
    // spread to correlate, unlike the constant images.
    const auto image = Volume<short>(size, [](int x, int y, int z) { return (x * 7 + y * 13 + z * 29) % 17 - 5 + x; },
                                     {0.7, 0.9, 1.3});
    const auto mask = Volume<unsigned char>(size, [](int x, int y, int z) {
      const auto ball = [&](int cx, int cy, int cz) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= 9;
      };
      return ball(4, 4, 4) || ball(37, 37, 4) || ball(20, 37, 37) ? 1.0 : 0.0;
    });
    // The thread count is a process-wide default. It is saved here and restored after both runs,
    // so later tests keep the original setting.
    const int threads = itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads();
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(1);
    const DensityRun single = Calculate(image, mask);
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(8);
    const DensityRun eight = Calculate(image, mask);
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(threads);
    ASSERT_EQ(single.features.size(), 13u);
    ASSERT_EQ(eight.features.size(), 13u);
    // Comparing bytes is stricter than EXPECT_EQ on doubles, which takes 0.0 and -0.0 as equal,
    // and it also lets two NaNs with the same bits match.
    for (std::size_t i = 0; i < 13; ++i)
      EXPECT_EQ(std::memcmp(&single.features[i].second, &eight.features[i].second, sizeof(double)), 0)
        << single.features[i].first << ": " << single.features[i].second << " and " << eight.features[i].second;
  }

  TEST(GIFVolumetricDensityStatistics, EmptyMaskGivesNaNAndStillWritesTheLine)
  {
    // The mask is 0.25 everywhere: not zero, yet it selects no voxel. All 13 entries must still be
    // present, each as NaN.
    const DensityRun run = Calculate(Volume<short>({4, 4, 4}, Constant(7)), Volume<float>({4, 4, 4}, Constant(0.25)));
    EXPECT_EQ(run.out, "Initialize Q \n");
    ASSERT_EQ(run.features.size(), 13u);
    for (const auto &feature : run.features)
      EXPECT_TRUE(std::isnan(feature.second)) << feature.first;
  }

  // Failing calls fail before they write or log anything; 2-D images give nothing and write nothing.
  TEST(GIFVolumetricDensityStatistics, TwoDimensionalImagesAndBadInputsWriteNothing)
  {
    const auto flat = featuretest::MakeImage<short>({3, 3}, std::vector<short>(9, 1));
    const DensityRun flatRun = Calculate(flat, flat);
    EXPECT_TRUE(flatRun.features.empty());
    EXPECT_EQ(flatRun.out, "");

    auto feature = GIFVolumetricDensityStatistics::New();
    // The key has to be set for a calculation by parameters to add features; the value may stay
    // empty.
    feature->SetParameter({{"volume-density", us::Any()}});
    const auto fourD = featuretest::MakeImage<short, 4>({3, 3, 3, 2}, std::vector<short>(54, 1));
    const auto image = Volume<short>({3, 3, 3}, Constant(1));
    const auto longs = shapetest::ZeroImage(vexo::ScalarPixelTypeOf<long>(), {3, 3, 3});
    FeatureValueList list;
    // Both captures start after the images are built, so they hold only what the four failing
    // calls write.
    quolog::ScopedCapture log;
    testing::internal::CaptureStdout();
    // The exception type tells the cases apart: an unsupported dimension or pixel type gives
    // AccessByItkException, while a mask of another size gives vexo::Exception.
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(fourD, fourD, nullptr, list), vexo::AccessByItkException);
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(image, Volume<short>({3, 3, 2}, Constant(1)), nullptr, list),
                 vexo::Exception);
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(image, longs, nullptr, list), vexo::AccessByItkException);
    EXPECT_THROW(feature->CalculateFeatures(longs, image), vexo::AccessByItkException);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_TRUE(list.empty());
  }

  TEST(GIFVolumetricDensityStatistics, ParametersLogNamesAndOptions)
  {
    auto feature = GIFVolumetricDensityStatistics::New();
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFVolumetricDensityStatistics");
    EXPECT_EQ(feature->GetClassHierarchy().front(), "GIFVolumetricDensityStatistics");
    EXPECT_EQ(feature->GetLongName(), "volume-density");
    EXPECT_EQ(feature->GetOptionPrefix(), "volden");
    EXPECT_TRUE(feature->GetFeatureNames().empty());

    const auto image = Volume<short>({8, 6, 4}, Constant(7));
    // The earlier entry shows that results are appended. Without the parameter the list keeps its
    // one entry; with it, it grows to 1 + 13 = 14, and the first new feature is at index 1.
    FeatureValueList list = {{"earlier", 1.0}};
    feature->CalculateFeaturesUsingParameters(image, BlockMask(), nullptr, list);
    EXPECT_EQ(list.size(), 1u);

    // The presence of the key switches the calculation on, not its value: even false makes it run.
    feature->SetParameter({{"volume-density", us::Any(false)}});
    // With encoding on, the name checked below has a second "::" after the prefix, which is why
    // Get would not find it.
    feature->SetEncodeParameters(true);
    quolog::ScopedCapture log;
    testing::internal::CaptureStdout();
    feature->CalculateFeaturesUsingParameters(image, BlockMask(), nullptr, list);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Initialize Q \n");
    ASSERT_EQ(list.size(), 14u);
    EXPECT_EQ(list[1].first, "Morphological Density::::Volume integrated intensity");
    // This must stop the test on a wrong count, because the lines below index up to message 3.
    ASSERT_EQ(log.Messages().size(), 4u);
    EXPECT_EQ(log.Messages()[0].text, vexo::VolumetricDensityStartText);
    EXPECT_EQ(log.Messages()[2].text, " Mean: 7");
    EXPECT_EQ(log.Messages()[3].text, vexo::VolumetricDensityFinishedText);

    vexoCommandLineParser parser;
    parser.setArgumentPrefix("--", "-");
    feature->AddArguments(parser);
    bool ok = false;
    // The short option "-volden" is stored under the long name, the same key that SetParameter
    // takes above.
    const ParameterMap parsed = parser.parseArguments({"program", "-volden"}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(parsed.count("volume-density"), 1u);
  }
} // namespace
