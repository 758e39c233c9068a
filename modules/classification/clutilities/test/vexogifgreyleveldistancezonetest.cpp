/*
 * Tests the grey level distance zone features in three layers: the formulas on hand-filled
 * matrices, the matrix built from a grid of levels and distances, and the feature class with its
 * masks, options and log. A zone is a connected set of voxels of one grey level, and its distance
 * is the smallest one among its voxels. Matrix rows stand for grey levels and columns for
 * distances, with column 0 holding distance 1. A zone that reaches distance 0 therefore has no
 * column and is reported as left out instead. The random test rebuilds the matrix from separate
 * helpers and cross-checks it against the size-zone matrix.
 */
#include "vexogifgreyleveldistancezone.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"
#include "zonetesthelpers.h"

#include <quolog.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "usany.h"
#include "vexodistancetoborder.h"
#include "vexoexception.h"
#include "vexogifgreylevelsizezone.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"
#include "vexotextureoffsets.h"

namespace
{
  using featuretest::MakeImage;
  using vexo::DistanceZoneFeatureValues;
  using vexo::DistanceZoneMatrixHolder;
  using vexo::FeatureValueList;
  using vexo::GIFGreyLevelDistanceZone;

  // Marks expected values that are undefined; ExpectValues tests them with isnan, as a comparison
  // with NaN fails.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const std::string Prefix = "Grey Level Distance Zone::";

  // Runs the two steps in the order they depend on: the holder is reduced to the value struct,
  // then the values are appended under their names. The struct starts zeroed by the braces.
  FeatureValueList Appended(const DistanceZoneMatrixHolder &holder)
  {
    DistanceZoneFeatureValues values{};
    vexo::CalculateDistanceZoneFeatureValues(holder, values);
    FeatureValueList list;
    vexo::AppendDistanceZoneFeatures(values, Prefix, list);
    return list;
  }

  // Expects 19 values in the order of DistanceZoneFeatureNames. The assertion on the size returns
  // from this helper only, so the calling test goes on after it.
  void ExpectValues(const FeatureValueList &list, const std::vector<double> &expected, const char *name)
  {
    ASSERT_EQ(list.size(), 19u);
    for (std::size_t v = 0; v < 19; ++v)
    {
      EXPECT_EQ(list[v].first, Prefix + vexo::DistanceZoneFeatureNames[v]);
      if (std::isnan(expected[v]))
        EXPECT_TRUE(std::isnan(list[v].second)) << name << ": " << list[v].first;
      else
        EXPECT_NEAR(list[v].second, expected[v], 1e-12) << name << ": " << list[v].first;
    }
  }

  TEST(DistanceZoneFeatureValues, WorkedMatrices)
  {
    // 3 grey levels by 2 distances: M(1,1) = 1, M(2,1) = 2, M(3,2) = 1 over 8 voxels (s = 4).
    DistanceZoneMatrixHolder worked(3, 2);
    // Indices start at 0 while levels and distances start at 1, so Matrix(2, 1) is level 3 at
    // distance 2. Three zones lie at distance 1 and one at distance 2, which gives a small
    // distance emphasis of (3 + 1/4)/4 = 13/16 and a distance mean of (3 + 2)/4 = 5/4.
    worked.Matrix(0, 0) = 1;
    worked.Matrix(1, 0) = 2;
    worked.Matrix(2, 1) = 1;
    // Set by hand, as it does not follow from the matrix, which counts zones. It enters the zone
    // percentage: 4 zones / 8 voxels = 1/2.
    worked.VoxelCount = 8;
    ExpectValues(Appended(worked),
                 {13.0 / 16, 7.0 / 4, 29.0 / 72, 9.0 / 2, 55.0 / 144, 45.0 / 16, 35.0 / 72, 45.0 / 4, 3.0 / 2, 3.0 / 8,
                  5.0 / 2, 5.0 / 8, 1.0 / 2, 2, 1.0 / 2, 5.0 / 4, 3.0 / 16, 1.5, 1.5},
                 "worked");

    // No zone: 0 / 0 for the sums, every share 0 for the means, variances and entropies.
    DistanceZoneMatrixHolder empty(2, 3);
    // Entries 0 to 12 divide by the number of zones or voxels and become NaN. Entries 13 to 18 add
    // up terms weighted by shares of 0 and come out as 0.
    std::vector<double> emptyValues(19, NaN);
    for (std::size_t v = 13; v < 19; ++v)
      emptyValues[v] = 0;
    ExpectValues(Appended(empty), emptyValues, "empty");

    // One zone at grey level 2, distance 3, of 5 voxels.
    DistanceZoneMatrixHolder single(2, 4);
    // With one zone the emphases are plain powers: 1/3² = 1/9, 3² = 9, and 2² x 3² = 36 for high
    // level and large distance together. Variances and entropies are 0, and the fourth column
    // stays empty.
    single.Matrix(1, 2) = 1;
    single.VoxelCount = 5;
    ExpectValues(Appended(single),
                 {1.0 / 9, 9, 1.0 / 4, 4, 1.0 / 36, 4.0 / 9, 9.0 / 4, 36, 1, 1, 1, 1, 1.0 / 5, 2, 0, 3, 0, 0, 0}, "single");
  }

  // Random masks with background: every zone has the smallest distance of its voxels, and the zones and their
  // counts per level are those of the size-zone matrix.
  TEST(DistanceZoneMatrix, ZonesTakeTheirSmallestDistanceOnRandomMasks)
  {
    // The fixed seed gives the same generator sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 random(8);
    for (int round = 0; round < 8; ++round)
    {
      // Even rounds are 2-D and odd rounds 3-D. The 2-D volume has depth 1, so the loops over z
      // below serve both.
      const bool threeD = round % 2 == 1;
      const std::array<int, 3> size = threeD ? std::array<int, 3>{{8, 7, 6}} : std::array<int, 3>{{19, 14, 1}};
      const zonetest::Volume volume = zonetest::RandomVolume(random, size, 1 + round % 3, 0.9);
      const std::vector<unsigned int> extent =
        threeD ? std::vector<unsigned int>{8, 7, 6} : std::vector<unsigned int>{19, 14};
      const vexo::Image::Pointer levels = threeD ? MakeImage<int, 3>(extent, volume.levels) : MakeImage<int, 2>(extent, volume.levels);
      const vexo::Image::Pointer mask = threeD ? MakeImage<int, 3>(extent, volume.mask) : MakeImage<int, 2>(extent, volume.mask);

      // The distances, checked on their own elsewhere, and the zones of the union-find.
      vexo::Image::Pointer distanceImage = vexo::Image::New();
      // Filled in by the next call and later used to size the matrix.
      int maximum = 0;
      vexo::CalculateDistanceImage(mask, distanceImage, maximum);
      std::vector<unsigned short> distance;
      // Holds for each voxel the index of the voxel that represents its zone, or a negative number
      // if it belongs to none. Two voxels share a zone exactly when their roots are equal.
      const std::vector<int> roots = zonetest::ZoneRoots(volume, size, threeD ? 3 : 2);
      // Only the pointer of the round's dimension is set. The other is null and must not be used,
      // which is why the later uses branch on threeD.
      auto typedLevels3 = threeD ? vexo::ToItkImage<itk::Image<int, 3>>(levels.GetPointer()) : nullptr;
      auto typedLevels2 = threeD ? nullptr : vexo::ToItkImage<itk::Image<int, 2>>(levels.GetPointer());
      if (threeD)
      {
        const auto d = vexo::ToItkImage<itk::Image<unsigned short, 3>>(distanceImage.GetPointer());
        distance.assign(d->GetBufferPointer(), d->GetBufferPointer() + roots.size());
      }
      else
      {
        const auto d = vexo::ToItkImage<itk::Image<unsigned short, 2>>(distanceImage.GetPointer());
        distance.assign(d->GetBufferPointer(), d->GetBufferPointer() + roots.size());
      }
      // Smallest distance per zone, keyed by root. The first voxel sets it and later ones can only
      // lower it: distances 3, 1, 2 leave 3, then 1, then 1.
      std::map<int, unsigned short> zoneDistance;
      for (std::size_t p = 0; p < roots.size(); ++p)
        if (roots[p] >= 0)
        {
          auto found = zoneDistance.find(roots[p]);
          zoneDistance[roots[p]] = found == zoneDistance.end() ? distance[p] : std::min(found->second, distance[p]);
        }
      // Number of zones per pair of grey level, counted from 0, and distance, counted from 1. The
      // matrix is brought into the same form further down.
      std::map<std::pair<int, int>, double> expected;
      std::uint64_t voxels = 0;
      for (const auto &[root, d] : zoneDistance)
        expected[{volume.levels[root], d}] += 1;
      for (const int root : roots)
        voxels += root >= 0 ? 1 : 0;

      // With minimum 0, bin size 1 and three bins, the grey levels 0, 1 and 2 fall into the rows
      // of the same number, so rows and raw levels can be compared directly.
      vexo::GreyLevelFrame frame;
      frame.Minimum = 0;
      frame.BinSize = 1;
      frame.Bins = 3;
      auto grid = threeD ? vexo::MakeGreyLevelGrid(typedLevels3.GetPointer(), mask.GetPointer(), frame, 1)
                         : vexo::MakeGreyLevelGrid(typedLevels2.GetPointer(), mask.GetPointer(), frame, 1);
      // The grid has an index order of its own, so the distances cannot be handed over as they lie
      // in the image. Entries that no voxel maps to stay 0.
      std::vector<std::uint16_t> gridDistances(grid.Levels.size(), 0);
      // Reads the image buffer with x fastest: in the 8x7x6 volume, voxel (1, 2, 3) is at 1 + 8 *
      // (2 + 7 * 3) = 185.
      for (int z = 0; z < size[2]; ++z)
        for (int y = 0; y < size[1]; ++y)
          for (int x = 0; x < size[0]; ++x)
            gridDistances[grid.IndexOf(x, y, z)] = distance[x + size[0] * (y + size[1] * z)];
      // Both dimensions yield the same grid offset type, so the zone search after this line needs
      // no further branch.
      const auto offsets = threeD ? vexo::ToGridOffsets(vexo::HalfNeighborhoodOffsets<3>())
                                  : vexo::ToGridOffsets(vexo::HalfNeighborhoodOffsets<2>());
      // One column more than the largest distance needs. Distance d goes to column d - 1, so the
      // column with index maximum has to stay empty, which is checked below.
      DistanceZoneMatrixHolder holder(3, maximum + 1);
      const vexo::LeftOutZones leftOut =
        vexo::CalculateDistanceZoneMatrix(grid, gridDistances, vexo::ZoneSteps(grid, offsets), holder);

      // The distances come from the same mask as the grid, so no voxel inside it has distance 0.
      EXPECT_EQ(leftOut.Zones, 0u);
      EXPECT_EQ(holder.VoxelCount, voxels) << "round " << round;
      EXPECT_EQ(holder.Matrix.col(maximum).sum(), 0) << "round " << round;
      // Zero cells are skipped because the expected map has entries only for zones that occur; a
      // stored 0 would make the maps unequal.
      std::map<std::pair<int, int>, double> actual;
      for (Eigen::Index g = 0; g < holder.Matrix.rows(); ++g)
        for (Eigen::Index c = 0; c < holder.Matrix.cols(); ++c)
          if (holder.Matrix(g, c) != 0)
            actual[{static_cast<int>(g), static_cast<int>(c + 1)}] = holder.Matrix(g, c);
      EXPECT_EQ(actual, expected) << "round " << round;

      // The size-zone matrix of the same grey levels finds the same zones: equal counts and row sums.
      const zonetest::ZoneCounts counts = zonetest::CountZones(volume, size, threeD ? 3 : 2);
      // The size-zone run gets a newly made grid, so it does not depend on what the first
      // calculation did with the other one.
      auto sizeZone = threeD ? vexo::MakeGreyLevelGrid(typedLevels3.GetPointer(), mask.GetPointer(), frame, 1)
                             : vexo::MakeGreyLevelGrid(typedLevels2.GetPointer(), mask.GetPointer(), frame, 1);
      const vexo::SizeZoneMatrixHolder sizes =
        vexo::CalculateSizeZoneMatrix(sizeZone, vexo::ZoneSteps(sizeZone, offsets), 0, 3, 3);
      EXPECT_EQ(sizes.Matrix.sum(), holder.Matrix.sum()) << "round " << round;
      for (Eigen::Index g = 0; g < 3; ++g)
      {
        EXPECT_EQ(sizes.Matrix.row(g).sum(), holder.Matrix.row(g).sum()) << "round " << round << " level " << g;
        // A level without a zone has no entry in the map, and its matrix row must then add up to
        // 0.
        const auto level = counts.byLevel.find(static_cast<int>(g));
        EXPECT_EQ(holder.Matrix.row(g).sum(), level == counts.byLevel.end() ? 0.0 : level->second);
      }
    }
  }

  // Two voxels of one level at distances 1 and 2 form one zone at distance 1; a zone with a voxel at distance 0
  // (outside the mask the distances come from) is left out with its voxels.
  TEST(DistanceZoneMatrix, ZoneAtDistanceZeroIsLeftOut)
  {
    const auto levels = vexo::ToItkImage<itk::Image<int, 2>>(MakeImage<int, 2>({4, 1}, std::vector<int>{0, 0, 1, 1}).GetPointer());
    const auto mask = MakeImage<unsigned char, 2>({4, 1}, std::vector<unsigned char>(4, 1));
    vexo::GreyLevelFrame frame;
    frame.Bins = 2;
    auto grid = vexo::MakeGreyLevelGrid(levels.GetPointer(), mask.GetPointer(), frame, 1);
    std::vector<std::uint16_t> distances(grid.Levels.size(), 0);
    // Voxels 0 and 1 have level 0 and distances 1 and 2, so their zone counts in column 0. Voxels
    // 2 and 3 have level 1 and distances 3 and 0; the minimum 0 removes the whole zone, including
    // the voxel at distance 3.
    const std::uint16_t perVoxel[] = {1, 2, 3, 0};
    for (int x = 0; x < 4; ++x)
      distances[grid.IndexOf(x, 0, 0)] = perVoxel[x];
    DistanceZoneMatrixHolder holder(2, 4);
    const auto leftOut = vexo::CalculateDistanceZoneMatrix(
      grid, distances, vexo::ZoneSteps(grid, vexo::ToGridOffsets(vexo::HalfNeighborhoodOffsets<2>())), holder);
    EXPECT_EQ(holder.Matrix(0, 0), 1);
    EXPECT_EQ(holder.Matrix.sum(), 1);
    // Only the voxels of the zone that was kept are counted. The other two appear in the returned
    // counts, so 2 + 2 gives back the four voxels of the mask.
    EXPECT_EQ(holder.VoxelCount, 2u);
    EXPECT_EQ(leftOut.Zones, 1u);
    EXPECT_EQ(leftOut.Voxels, 2u);
  }

  // ----- the class

  // A 7x5 image, columns 0 to 3 of value 1 and 4 to 6 of value 2, inside a full mask: two zones.
  vexo::Image::Pointer TwoZoneImage()
  {
    std::vector<short> values(35);
    // k % 7 is the column, since x runs fastest. That gives 4 x 5 = 20 voxels of value 1 and 3 x 5
    // = 15 of value 2, the numbers behind the percentages below.
    for (int k = 0; k < 35; ++k)
      values[k] = k % 7 < 4 ? 1 : 2;
    return MakeImage<short, 2>({7, 5}, values);
  }
  vexo::Image::Pointer FullMask() { return MakeImage<unsigned char, 2>({7, 5}, std::vector<unsigned char>(35, 1)); }

  TEST(GIFGreyLevelDistanceZone, ComputesWithTheParametersOnTheSecondMask)
  {
    auto feature = GIFGreyLevelDistanceZone::New();
    FeatureValueList list = {{"earlier", 1.0}};
    {
      quolog::ScopedCapture log;
      // The first mask may be null here: with the switch off nothing is computed, and the second
      // call below gets its voxels from the other mask.
      feature->CalculateFeaturesUsingParameters(TwoZoneImage(), nullptr, FullMask(), list);
      EXPECT_TRUE(log.Messages().empty());
      EXPECT_EQ(list.size(), 1u);
    }
    ParameterMap parameter;
    parameter["distance-zone"] = us::Any(true);
    feature->SetParameter(parameter);
    quolog::ScopedCapture log;
    feature->CalculateFeaturesUsingParameters(TwoZoneImage(), nullptr, FullMask(), list);
    // The entry from before and the 19 features, so list[1] is the first feature and list[19] the
    // last.
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[1].first, "Grey Level Distance Zone::Small Distance Emphasis");
    EXPECT_EQ(list[19].first, "Grey Level Distance Zone::Grey Level Entropy");
    EXPECT_EQ(list[18].second, list[19].second);
    // A mask without background is measured to the image edge: both zones touch it, at distance 1.
    const auto values = featuretest::ByName(list);
    EXPECT_EQ(values.at(Prefix + "Zone Distance Mean"), 1.0);
    EXPECT_EQ(values.at(Prefix + "Zone Percentage"), 2.0 / 35);
    // Two zones, each with half of the matrix: one bit.
    EXPECT_EQ(values.at(Prefix + "Zone Distance Entropy"), 1.0);
    // The mask holds only the values 1 and 2, which fall into the first and the last of 256 bins,
    // that is levels 1 and 256. The mean of the two zones is 128.5.
    EXPECT_EQ(values.at(Prefix + "Grey Level Mean"), (1.0 + 256.0) / 2);

    std::string lines;
    for (const auto &message : log.Messages())
      lines += std::to_string(message.level) + " " + message.function + ": " + message.text + "\n";
    // The middle one of the five rows is the third from the top and from the bottom edge, hence
    // the maximum distance 3.
    EXPECT_EQ(lines, "0 vexo::GIFGreyLevelDistanceZone::CalculateFeaturesUsingParameters: Start calculating Grey Level Distance Zone ....\n"
                     "0 CalculateGreyLevelDistanceZoneFeatures: Maximum Distance: 3\n"
                     "0 vexo::GIFGreyLevelDistanceZone::CalculateFeaturesUsingParameters: Finished calculating Grey Level Distance Zone.\n");
  }

  // Distances follow the morphological mask (background in columns 5 and 6): the level-1 zone (columns 0 to 3)
  // lies at distance 2; the level-2 zone reaches into that background, so it is left out with a warning.
  TEST(GIFGreyLevelDistanceZone, DistancesFollowTheMorphologicalMask)
  {
    // Columns 0 to 4 are inside. Measured from the background in column 5, column 4 has distance
    // 1, column 3 has 2 and column 0 has 5, which is the maximum in the log. The image edge does
    // not count here, or column 0 would have distance 1.
    std::vector<unsigned char> morph(35);
    for (int k = 0; k < 35; ++k)
      morph[k] = k % 7 < 5 ? 1 : 0;
    auto feature = GIFGreyLevelDistanceZone::New();
    // This mask supplies only the distances. Which voxels are examined is still decided by the
    // mask given to CalculateFeatures.
    feature->SetMorphMask(MakeImage<unsigned char, 2>({7, 5}, morph));
    quolog::ScopedCapture log;
    const auto values = featuretest::ByName(feature->CalculateFeatures(TwoZoneImage(), FullMask()));
    EXPECT_EQ(values.at(Prefix + "Zone Distance Mean"), 2.0);
    EXPECT_EQ(values.at(Prefix + "Large Distance Emphasis"), 4.0);
    // One zone over its 20 voxels; the 15 voxels of the zone left out are missing from the
    // denominator too, so it is not 1/35.
    EXPECT_EQ(values.at(Prefix + "Zone Percentage"), 1.0 / 20);
    EXPECT_EQ(values.at(Prefix + "Grey Level Mean"), 1.0);

    std::vector<std::string> warnings;
    for (const auto &message : log.Messages())
      if (message.level == quolog::Warn)
        warnings.push_back(message.text);
    ASSERT_EQ(warnings.size(), 1u);
    // The text names first the number of zones left out, then the number of their voxels.
    EXPECT_EQ(warnings[0], std::string("1") + vexo::DistanceZoneLeftOutText + "15" + vexo::DistanceZoneLeftOutEnd);
    EXPECT_NE(log.Text().find("Maximum Distance: 5\n"), std::string::npos) << log.Text();

    // One row less than the image: the sizes must agree, and the message gives the morphological
    // mask's size before the image's.
    feature->SetMorphMask(MakeImage<unsigned char, 2>({7, 4}, std::vector<unsigned char>(28, 1)));
    try
    {
      feature->CalculateFeatures(TwoZoneImage(), FullMask());
      ADD_FAILURE() << "no exception for a morphological mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()),
                std::string(vexo::DistanceZoneMorphMaskSizeText) + "7x4" + vexo::MaskSizeImageText + "7x5");
    }
  }

  // Negative mask values are inside the mask (not 0 as unsigned short) but background for the distances.
  TEST(GIFGreyLevelDistanceZone, NegativeMaskValuesGiveLeftOutZones)
  {
    std::vector<int> mask(35, 1);
    // The last column of the first row, a voxel of the level-2 zone. Converted to unsigned short,
    // -1 becomes 65535, so the voxel stays in the zone, but its distance is 0 and the whole zone
    // of 15 voxels drops out.
    mask[6] = -1;
    auto feature = GIFGreyLevelDistanceZone::New();
    quolog::ScopedCapture log;
    const auto values = featuretest::ByName(feature->CalculateFeatures(TwoZoneImage(), MakeImage<int, 2>({7, 5}, mask)));
    EXPECT_EQ(values.at(Prefix + "Zone Percentage"), 1.0 / 20);
    int warnings = 0;
    for (const auto &message : log.Messages())
      warnings += message.level == quolog::Warn ? 1 : 0;
    EXPECT_EQ(warnings, 1);
  }

  // Direction 1 on a 2-D image links no voxels, in both zone classes: as many zones as voxels.
  TEST(GIFGreyLevelDistanceZone, DirectionOneInTwoDimensionsMakesEveryVoxelAZone)
  {
    auto distanceZone = GIFGreyLevelDistanceZone::New();
    auto sizeZone = vexo::GIFGreyLevelSizeZone::New();
    // Direction 1 leaves only steps along the third axis, which a 2-D image does not have. The
    // result is 35 zones over 35 voxels, a percentage of 1, whereas the run-length features throw
    // for this setting.
    distanceZone->SetDirection(1);
    sizeZone->SetDirection(1);
    quolog::ScopedCapture log;
    EXPECT_EQ(featuretest::ByName(distanceZone->CalculateFeatures(TwoZoneImage(), FullMask())).at(Prefix + "Zone Percentage"), 1.0);
    EXPECT_EQ(featuretest::ByName(sizeZone->CalculateFeatures(TwoZoneImage(), FullMask())).at("Grey Level Size Zone::Zone Percentage"), 1.0);
  }

  TEST(GIFGreyLevelDistanceZone, NamesOptionsAndHierarchy)
  {
    auto feature = GIFGreyLevelDistanceZone::New();
    EXPECT_EQ(feature->GetShortName(), "gldz");
    EXPECT_EQ(feature->GetLongName(), "distance-zone");
    EXPECT_EQ(feature->GetFeatureClassName(), "Grey Level Distance Zone");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFGreyLevelDistanceZone");
    EXPECT_EQ(feature->GetClassHierarchy().at(0), "GIFGreyLevelDistanceZone");
    EXPECT_EQ(feature->GetClassHierarchy().at(1), "AbstractGlobalImageFeature");
    // Unlike the first-order class, this one offers no names before a calculation, so callers have
    // to take them from the returned list.
    EXPECT_TRUE(feature->GetFeatureNames().empty());

    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto arguments = parser.getArgumentList();
    // The switch of the class comes first, followed by the six options of the quantifier. Without
    // a prefix the short name stands alone, as "gldz" instead of "P::gldz".
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("longarg")), "distance-zone");
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("shortarg")), "gldz");
    EXPECT_EQ(us::any_cast<int>(arguments[0].at("valuetype")), 1);
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("arglabel")), "Use Grey Level Distance Zone");
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("arghelp")), "Calculates the size zone based features.");
    EXPECT_EQ(us::any_cast<std::string>(arguments[1].at("longarg")), "gldz::minimum");

    // With parameters encoded, the quantifier's encoding comes before the name.
    feature->SetEncodeParameters(true);
    quolog::ScopedCapture log;
    const auto list = feature->CalculateFeatures(TwoZoneImage(), FullMask());
    // Read after the calculation, so it is compared with the encoding that the same run put
    // between the class name and the feature name.
    EXPECT_EQ(list[0].first, Prefix + feature->GetCurrentFeatureEncoding() + "::Small Distance Emphasis");
  }
} // namespace
