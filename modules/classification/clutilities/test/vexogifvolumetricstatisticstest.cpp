#include "vexogifvolumetricstatistics.h"

#include <gtest/gtest.h>

#include <quolog.h>

#include "featuretesthelpers.h"
#include "shapetesthelpers.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "usany.h"
#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexoshapefeaturesupport.h"
#include "vexovoxelshapemeasures.h"

namespace
{
  using shapetest::Ball;
  using shapetest::Block;
  using shapetest::Constant;
  using shapetest::Volume;
  using vexo::FeatureValueList;
  using vexo::GIFVolumetricStatistics;

  const double Pi = 3.141592653589793;
  const std::string Prefix = "Volumetric Features::";

  double Get(const FeatureValueList &features, const std::string &name) { return shapetest::Value(features, Prefix + name); }

  FeatureValueList Calculate(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask)
  {
    return GIFVolumetricStatistics::New()->CalculateFeatures(image, mask);
  }

  // The 6 x 4 x 2 block of unit voxels. Voxel based: 48 voxels, faces 2 (24 + 12 + 8) = 88. Mesh: the
  // marching-cubes surface cuts every edge and corner of the block (see the support test): volume
  // 48 - (5 + 3 + 1) / 2 - 5/6 = 128/3; area: the flat faces 2 (5*3 + 5*1 + 3*1) = 46, the edge
  // bevels sqrt(2)/2 per unit of edge between centres (4 (5 + 3 + 1) = 36 units) and the eight
  // corner triangles of area sqrt(3)/8.
  // Principal axes: the sample variances (divisor 47) of x in 0..5, y in 0..3, z in 0..1 over 48
  // voxels: 140/47, 60/47, 12/47.
  void ExpectBlockValues(const FeatureValueList &features, double scale)
  {
    ASSERT_EQ(features.size(), 38u);
    const double V = 128.0 / 3 * scale, A = 46 + 18 * std::sqrt(2.0) + std::sqrt(3.0);
    EXPECT_DOUBLE_EQ(Get(features, "Voxel Volume"), scale);
    EXPECT_DOUBLE_EQ(Get(features, "Volume (voxel based)"), 48 * scale);
    EXPECT_NEAR(Get(features, "Volume (mesh based)"), V, 1e-9);
    EXPECT_NEAR(Get(features, "Surface to volume ratio (mesh based)") * V, Get(features, "Surface (mesh based)"), 1e-9);
    if (scale == 1.0)
    {
      EXPECT_DOUBLE_EQ(Get(features, "Surface (voxel based)"), 88);
      EXPECT_NEAR(Get(features, "PCA Elongation"), std::sqrt(3.0 / 7), 1e-9);
      EXPECT_NEAR(Get(features, "PCA Flatness"), std::sqrt(3.0 / 35), 1e-9);
      EXPECT_NEAR(Get(features, "Surface (mesh based)"), A, 1e-9);
      EXPECT_NEAR(Get(features, "PCA Major axis length"), 4 * std::sqrt(140.0 / 47), 1e-9);
      EXPECT_NEAR(Get(features, "PCA Minor axis length"), 4 * std::sqrt(60.0 / 47), 1e-9);
      EXPECT_NEAR(Get(features, "PCA Least axis length"), 4 * std::sqrt(12.0 / 47), 1e-9);
    }
  }

  TEST(GIFVolumetricStatistics, BlockInsideTheImageAndAsTheWholeImage)
  {
    const auto inside = Calculate(Volume<short>({8, 6, 4}, Constant(7)), Volume<unsigned char>({8, 6, 4}, Block({1, 1, 1}, {6, 4, 2})));
    const auto whole = Calculate(Volume<short>({6, 4, 2}, Constant(7)), Volume<unsigned char>({6, 4, 2}, Constant(1)));
    ExpectBlockValues(inside, 1.0);
    ExpectBlockValues(whole, 1.0);
    for (std::size_t i = 0; i < inside.size(); ++i)
    {
      EXPECT_EQ(inside[i].first, whole[i].first);
      EXPECT_NEAR(inside[i].second, whole[i].second, 1e-9) << inside[i].first;
    }
  }

  // The names in order: the seven voxel measurements, then the mesh, ratio and axis entries.
  TEST(GIFVolumetricStatistics, NamesInOrderAndRatiosFromTheirDefinitions)
  {
    const auto features = Calculate(Volume<short>({8, 6, 4}, Constant(7)), Volume<unsigned char>({8, 6, 4}, Block({1, 1, 1}, {6, 4, 2})));
    ASSERT_EQ(features.size(), 38u);
    std::vector<std::string> expected = {"Voxel Volume", "Volume (voxel based)"};
    expected.insert(expected.end(), vexo::VoxelShapeFeatureNames.begin(), vexo::VoxelShapeFeatureNames.end());
    expected.insert(expected.end(), vexo::VolumetricMeshAndAxisFeatureNames.begin(), vexo::VolumetricMeshAndAxisFeatureNames.end());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(features[i].first, Prefix + expected[i]);
    EXPECT_EQ(features[28].first, Prefix + "PCA Major axis length");
    EXPECT_EQ(features[37].first, Prefix + "PCA Flatness (uncorrected)");

    // Each ratio from its textbook form: sphericity pi^(1/3) (6V)^(2/3) / A, compactness 2 36 pi V^2 /
    // A^3, spherical disproportion A over the surface of the sphere of volume V, asphericity
    // (A^3 / (36 pi V^2))^(1/3) - 1.
    const double V = Get(features, "Volume (mesh based)"), A = Get(features, "Surface (mesh based)");
    const double Vv = 48, Av = 88;
    const auto sphereSurface = [&](double volume) { return 4 * Pi * std::pow(3 * volume / (4 * Pi), 2.0 / 3); };
    const struct
    {
      const char *name;
      double value;
    } ratios[] = {
      {"Sphericity (mesh based)", std::cbrt(Pi) * std::pow(6 * Vv, 2.0 / 3) / A},
      {"Sphericity (mesh, mesh based)", std::cbrt(Pi) * std::pow(6 * V, 2.0 / 3) / A},
      {"Sphericity (voxel based)", std::cbrt(Pi) * std::pow(6 * Vv, 2.0 / 3) / Av},
      {"Compactness 2 (mesh based)", 36 * Pi * Vv * Vv / (A * A * A)},
      {"Compactness 2 (mesh, mesh based)", 36 * Pi * V * V / (A * A * A)},
      {"Compactness 2 (voxel based)", 36 * Pi * Vv * Vv / (Av * Av * Av)},
      {"Compactness 1 (mesh based)", Vv / (std::sqrt(Pi) * A * std::sqrt(A))},
      {"Compactness 1 (mesh, mesh based)", V / (std::sqrt(Pi) * A * std::sqrt(A))},
      {"Compactness 1 (voxel based)", Vv / (std::sqrt(Pi) * Av * std::sqrt(Av))},
      {"Compactness 1 old (mesh based)", Vv / (std::sqrt(Pi) * std::cbrt(A * A))},
      {"Compactness 1 old (voxel based)", Vv / (std::sqrt(Pi) * std::cbrt(Av * Av))},
      {"Spherical disproportion (mesh based)", A / sphereSurface(Vv)},
      {"Spherical disproportion (mesh, mesh based)", A / sphereSurface(V)},
      {"Spherical disproportion (voxel based)", Av / sphereSurface(Vv)},
      {"Asphericity (mesh based)", std::cbrt(A * A * A / (36 * Pi * Vv * Vv)) - 1},
      {"Asphericity (mesh, mesh based)", std::cbrt(A * A * A / (36 * Pi * V * V)) - 1},
      {"Asphericity (voxel based)", std::cbrt(Av * Av * Av / (36 * Pi * Vv * Vv)) - 1},
      {"Surface to volume ratio (voxel based)", 88.0 / 48},
    };
    for (const auto &ratio : ratios)
      EXPECT_NEAR(Get(features, ratio.name), ratio.value, 1e-7 * std::abs(ratio.value)) << ratio.name;
  }

  // At spacing (0.5, 0.5, 2) every voxel holds half a unit: volumes halve, the ratios change with
  // the shape.
  TEST(GIFVolumetricStatistics, AnisotropicSpacingHalvesEveryVolume)
  {
    const std::array<double, 3> spacing = {0.5, 0.5, 2.0};
    const auto features = Calculate(Volume<float>({8, 6, 4}, Constant(7), spacing),
                                    Volume<unsigned char>({8, 6, 4}, Block({1, 1, 1}, {6, 4, 2}), spacing));
    ExpectBlockValues(features, 0.5);
    // Axis variances scale with the squared spacings: x by 1/4, y by 1/4, z by 4; z (48/47) is now
    // the major axis, then x (35/47) and y (15/47).
    EXPECT_NEAR(Get(features, "PCA Major axis length"), 4 * std::sqrt(48.0 / 47), 1e-9);
    EXPECT_NEAR(Get(features, "PCA Minor axis length"), 4 * std::sqrt(35.0 / 47), 1e-9);
    EXPECT_NEAR(Get(features, "PCA Least axis length"), 4 * std::sqrt(15.0 / 47), 1e-9);
  }

  // A ball of radius 10: doubling the spacing multiplies volumes by 8 and surfaces by 4 and keeps the
  // dimensionless ratios.
  TEST(GIFVolumetricStatistics, BallScalesWithTheSpacing)
  {
    const auto make = [](double s) {
      return Calculate(Volume<short>({25, 25, 25}, Constant(1), {s, s, s}), Volume<unsigned char>({25, 25, 25}, Ball(12, 10), {s, s, s}));
    };
    const auto one = make(1.0), two = make(2.0);
    const double V = Get(one, "Volume (mesh based)");
    EXPECT_NEAR(V, 4.0 / 3 * Pi * 1000, 0.02 * 4.0 / 3 * Pi * 1000);
    EXPECT_NEAR(Get(two, "Volume (mesh based)"), 8 * V, 1e-9 * V);
    EXPECT_NEAR(Get(two, "Surface (mesh based)"), 4 * Get(one, "Surface (mesh based)"), 1e-9 * V);
    EXPECT_NEAR(Get(two, "Volume (voxel based)"), 8 * Get(one, "Volume (voxel based)"), 1e-9 * V);
    for (const char *ratio : {"Sphericity (mesh based)", "Sphericity (mesh, mesh based)", "Compactness 2 (voxel based)",
                              "Spherical disproportion (mesh, mesh based)", "PCA Elongation", "PCA Flatness"})
      EXPECT_NEAR(Get(two, ratio), Get(one, ratio), 1e-9) << ratio;
    EXPECT_GT(Get(one, "Sphericity (mesh, mesh based)"), 0.9);
  }

  // NaN intensities leave their voxels out of the corrected principal axes only. The second layer of
  // the block (z = 2) is NaN: the corrected axes see a 6 x 4 x 1 slab.
  TEST(GIFVolumetricStatistics, NaNIntensitiesOnlyLeaveTheCorrectedAxes)
  {
    const auto image = Volume<double>({8, 6, 4}, [](int, int, int z) { return z == 2 ? std::nan("") : 3.0; });
    const auto features = Calculate(image, Volume<unsigned char>({8, 6, 4}, Block({1, 1, 1}, {6, 4, 2})));
    // 24 voxels: x variance 35/12 * 24/23 = 70/23, y 5/4 * 24/23 = 30/23, none along z.
    EXPECT_NEAR(Get(features, "PCA Major axis length"), 4 * std::sqrt(70.0 / 23), 1e-9);
    EXPECT_NEAR(Get(features, "PCA Least axis length"), 0.0, 1e-6);
    EXPECT_NEAR(Get(features, "PCA Major axis length (uncorrected)"), 4 * std::sqrt(140.0 / 47), 1e-9);
    EXPECT_NEAR(Get(features, "PCA Flatness (uncorrected)"), std::sqrt(3.0 / 35), 1e-9);
  }

  // Only label 1 counts for the voxel volume; the mesh and the axes take any value above 0.5 / 0.
  // From 2 to 0 the mask crosses 0.5 three quarters of a voxel out: the box 6.5 x 4.5 x 2.5 less
  // bevels of 0.75^2 / 2 along the 36 units of edges and corners (3/2)^3 times those at 1 (5/48).
  TEST(GIFVolumetricStatistics, MaskOfValueTwoHasNoVoxelVolume)
  {
    const auto features =
      Calculate(Volume<short>({8, 6, 4}, Constant(7)), Volume<unsigned char>({8, 6, 4}, [](int x, int y, int z) {
                  return 2 * Block({1, 1, 1}, {6, 4, 2})(x, y, z);
                }));
    EXPECT_EQ(Get(features, "Volume (voxel based)"), 0.0);
    EXPECT_NEAR(Get(features, "Volume (mesh based)"), 6.5 * 4.5 * 2.5 - 36 * 0.28125 - 8 * 3.375 * 5 / 48, 1e-9);
    EXPECT_NEAR(Get(features, "PCA Elongation"), std::sqrt(3.0 / 7), 1e-9);
    EXPECT_EQ(Get(features, "Compactness 2 (mesh based)"), 0.0);
    EXPECT_TRUE(std::isinf(Get(features, "Surface to volume ratio (voxel based)")));
  }

  TEST(GIFVolumetricStatistics, SingleVoxelAndEmptyMask)
  {
    const auto single = Calculate(Volume<short>({3, 3, 3}, Constant(1)), Volume<unsigned char>({3, 3, 3}, Block({1, 1, 1}, {1, 1, 1})));
    // One point has no spread: axis lengths 0, and elongation and flatness 0 with them.
    for (const char *name : {"PCA Major axis length", "PCA Least axis length", "PCA Elongation", "PCA Flatness (uncorrected)"})
      EXPECT_EQ(Get(single, name), 0.0) << name;
    EXPECT_GT(Get(single, "Volume (mesh based)"), 0.0);

    const auto empty = Calculate(Volume<short>({3, 3, 3}, Constant(1)), Volume<unsigned char>({3, 3, 3}, Constant(0)));
    ASSERT_EQ(empty.size(), 38u);
    EXPECT_EQ(Get(empty, "Volume (mesh based)"), 0.0);
    EXPECT_EQ(Get(empty, "Surface (mesh based)"), 0.0);
    for (std::size_t i = 28; i < 38; ++i)
      EXPECT_TRUE(std::isnan(empty[i].second)) << empty[i].first;
  }

  // A failing call fails before it logs or computes anything.
  TEST(GIFVolumetricStatistics, TwoDimensionalImagesGiveNothingAndBadInputsFailFirst)
  {
    auto feature = GIFVolumetricStatistics::New();
    const auto flat = featuretest::MakeImage<short>({3, 3}, std::vector<short>(9, 1));
    EXPECT_TRUE(feature->CalculateFeatures(flat, flat).empty());

    feature->SetParameter({{"volume", us::Any()}});
    const auto fourD = featuretest::MakeImage<short, 4>({3, 3, 3, 2}, std::vector<short>(54, 1));
    const auto image = Volume<short>({3, 3, 3}, Constant(1));
    FeatureValueList list = {{"earlier", 1.0}};
    quolog::ScopedCapture log;
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(fourD, fourD, fourD, list), vexo::AccessByItkException);
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(image, Volume<short>({3, 3, 2}, Constant(1)), nullptr, list),
                 vexo::Exception);
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(image, nullptr, nullptr, list), vexo::Exception);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(list.size(), 1u);
  }

  TEST(GIFVolumetricStatistics, ParametersLogNamesAndOptions)
  {
    auto feature = GIFVolumetricStatistics::New();
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFVolumetricStatistics");
    EXPECT_EQ(feature->GetClassHierarchy().front(), "GIFVolumetricStatistics");
    EXPECT_EQ(feature->GetLongName(), "volume");
    EXPECT_EQ(feature->GetOptionPrefix(), "vol");
    EXPECT_TRUE(feature->GetFeatureNames().empty());

    const auto image = Volume<short>({8, 6, 4}, Constant(7));
    const auto mask = Volume<unsigned char>({8, 6, 4}, Block({1, 1, 1}, {6, 4, 2}));
    FeatureValueList list = {{"earlier", 1.0}};
    feature->CalculateFeaturesUsingParameters(image, mask, nullptr, list);
    EXPECT_EQ(list.size(), 1u);

    feature->SetParameter({{"volume", us::Any(false)}});
    feature->SetEncodeParameters(true);
    quolog::ScopedCapture log;
    feature->CalculateFeaturesUsingParameters(image, mask, nullptr, list);
    ASSERT_EQ(list.size(), 39u);
    EXPECT_EQ(list[1].first, "Volumetric Features::::Voxel Volume");
    // The log shows the voxel-based surface and volume.
    EXPECT_EQ(log.Text(), std::string(vexo::VolumetricStartText) + "\nSurface: 88 Volume: 48\n" +
                            vexo::VolumetricFinishedText + "\n");

    vexoCommandLineParser parser;
    parser.setArgumentPrefix("--", "-");
    feature->AddArguments(parser);
    bool ok = false;
    const ParameterMap parsed = parser.parseArguments({"program", "-vol"}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(parsed.count("volume"), 1u);
  }
} // namespace
