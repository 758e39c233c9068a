/*
 * Checks the size-zone features at three depths: the formulas on matrices written out by hand, the
 * zone search on small and random masks, and the feature class with its options, log lines and
 * names. Evaluate turns a matrix holder into the 18 values; Holder builds such a holder from
 * literal counts, Matrix from an image and a mask. The random masks tie the depths together: zones
 * counted by union-find go through Holder and Evaluate and must give the very numbers the class
 * returns. Tests that calculate with the class hold a ScopedCapture, and some of them read the
 * logged lines from it.
 */
#include "vexogifgreylevelsizezone.h"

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
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexotextureoffsets.h"

namespace
{
  using featuretest::MakeImage;
  using vexo::FeatureValueList;
  using vexo::GIFGreyLevelSizeZone;
  using vexo::SizeZoneFeatureValues;
  using vexo::SizeZoneMatrixHolder;

  // Marks an expected "not a number"; it equals nothing, itself included, so comparisons have to
  // go through std::isnan.
  const double NaN = std::numeric_limits<double>::quiet_NaN();

  SizeZoneFeatureValues Evaluate(const SizeZoneMatrixHolder &holder)
  {
    // Value-initialized, so an entry the calculation left unwritten would read as 0 instead of an
    // indeterminate number.
    SizeZoneFeatureValues values{};
    vexo::CalculateSizeZoneFeatureValues(holder, values);
    return values;
  }

  /** A holder of the given counts, rows grey levels and one column per entry of `sizes`. */
  SizeZoneMatrixHolder Holder(const std::vector<std::vector<double>> &counts, const std::vector<std::int64_t> &sizes)
  {
    // Rows come from `counts`, columns from `sizes`, so each row of `counts` needs an entry per
    // size. {{}, {}} without sizes gives two rows and no column.
    SizeZoneMatrixHolder holder(0, 1, static_cast<int>(counts.size()), sizes);
    for (std::size_t g = 0; g < counts.size(); ++g)
      for (std::size_t c = 0; c < sizes.size(); ++c)
        holder.Matrix(static_cast<Eigen::Index>(g), static_cast<Eigen::Index>(c)) = counts[g][c];
    return holder;
  }

  // Expected values stand in the order of SizeZoneFeatureNames. In the diagonal case the first is
  // (1/1 + 1/4) / 2 = 0.625, the second (1 + 4) / 2 = 2.5, the thirteenth zones over voxels, 2 /
  // 3, and the last the entropy of two equally likely cells, log2(2) = 1. Grey levels enter the
  // formulas counted from 1, which is why the lone zone in row 3 yields 1 / 9 and 9.
  TEST(SizeZoneFeatureValues, WorkedMatrices)
  {
    const struct
    {
      const char *name;
      SizeZoneMatrixHolder holder;
      std::vector<double> expected;
    } cases[] = {
      {"one zone of size 1", Holder({{1}}, {1}), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0}},
      // m(1, 1) = m(2, 2) = 1: Nz = 2, Nv = 3.
      {"2 x 2 diagonal",
       Holder({{1, 0}, {0, 1}}, {1, 2}),
       {0.625, 2.5, 0.625, 2.5, 0.53125, 1, 1, 8.5, 1, 0.5, 1, 0.5, 2.0 / 3, 1.5, 0.25, 1.5, 0.25, 1}},
      // Empty grey levels still count: one zone of size 1 in row 3.
      {"3 x 1, row 3",
       Holder({{0}, {0}, {1}}, {1}),
       {1, 1, 1.0 / 9, 9, 1.0 / 9, 9, 1.0 / 9, 9, 1, 1, 1, 1, 1, 3, 0, 1, 0, 0}},
      // A mask without a zone: rows but no columns.
      {"no zone",
       Holder({{}, {}}, {}),
       {NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases)
    {
      const SizeZoneFeatureValues values = Evaluate(c.holder);
      for (std::size_t v = 0; v < vexo::NumberOfSizeZoneFeatures; ++v)
      {
        // EXPECT_NEAR fails on NaN even when both sides are NaN, hence the separate branch. The
        // tolerance leaves room for rounding in values such as 2 / 3 and 1 / 9.
        if (std::isnan(c.expected[v]))
          EXPECT_TRUE(std::isnan(values[v])) << c.name << ": " << vexo::SizeZoneFeatureNames[v];
        else
          EXPECT_NEAR(values[v], c.expected[v], 1e-12) << c.name << ": " << vexo::SizeZoneFeatureNames[v];
      }
    }
  }

  // Columns of sizes that do not occur add exactly 0: the compact matrix gives the dense matrix's values bit for bit.
  TEST(SizeZoneFeatureValues, OnlyOccurringSizesNeedAColumn)
  {
    const SizeZoneMatrixHolder compact = Holder({{3, 0, 1}, {0, 2, 0}, {1, 0, 5}}, {1, 4, 9});
    std::vector<std::vector<double>> dense(3, std::vector<double>(9, 0.0));
    std::vector<std::int64_t> sizes;
    for (std::int64_t j = 1; j <= 9; ++j)
      sizes.push_back(j);
    // Size s belongs in dense column s - 1: the two zones of size 4 in row 1 move from compact
    // column 1 to dense column 3.
    for (int g = 0; g < 3; ++g)
      for (int c = 0; c < 3; ++c)
        dense[g][compact.ZoneSizes[c] - 1] = compact.Matrix(g, c);
    // Compared without tolerance, which works because both matrices hold zones and so none of
    // their values is NaN.
    EXPECT_EQ(Evaluate(compact), Evaluate(Holder(dense, sizes)));
  }

  /** The size-zone matrix of levels (voxel values, one level each) inside a mask, with the offsets of `direction`. */
  template <unsigned int D>
  SizeZoneMatrixHolder Matrix(const vexo::Image::Pointer &levels, const vexo::Image::Pointer &mask, int bins, int direction)
  {
    // Bins of width 1 starting at 0 make the row index equal to the voxel value: level 1 is
    // counted in row 1. Levels therefore have to lie in 0 to bins - 1.
    vexo::GreyLevelFrame frame;
    frame.Minimum = 0;
    frame.BinSize = 1;
    frame.Bins = static_cast<std::uint32_t>(bins);
    const auto typed = vexo::ToItkImage<itk::Image<int, D>>(levels.GetPointer());
    auto grid = vexo::MakeGreyLevelGrid(typed.GetPointer(), mask.GetPointer(), frame, 1);
    // The steps are derived from the grid, so the grid comes first and the same one goes on to the
    // zone search.
    const auto steps = vexo::ZoneSteps(grid, vexo::ToGridOffsets(vexo::SelectTextureOffsets<D>(1.0, direction)));
    return vexo::CalculateSizeZoneMatrix(grid, steps, 0, bins, bins);
  }

  // Two masked voxels of one level at (0,0,0) and (1,1,1) touch only at a corner.
  TEST(SizeZoneMatrix, CornerNeighboursByDirection)
  {
    // Index 0 is (0,0,0); index 7 = 1 + 2 * 1 + 4 * 1 is (1,1,1). The six voxels between them stay
    // unmasked, so no path of face or edge neighbours can join the pair.
    std::vector<int> mask(8, 0);
    mask[0] = 1;
    mask[7] = 2; // another label counts alike
    const auto levels = MakeImage<int, 3>({2, 2, 2}, std::vector<int>(8, 1));
    const auto maskImage = MakeImage<int, 3>({2, 2, 2}, mask);
    for (int direction = 0; direction <= 5; ++direction)
    {
      const SizeZoneMatrixHolder holder = Matrix<3>(levels, maskImage, 2, direction);
      // Only directions 0 and 5 link voxels that differ along all three axes, giving one zone of
      // 2; the others leave two zones of 1. Either way there is a single column, since just the
      // sizes that occur get one.
      const bool joined = direction == 0 || direction == 5;
      EXPECT_EQ(holder.ZoneSizes, joined ? std::vector<std::int64_t>{2} : std::vector<std::int64_t>{1}) << direction;
      EXPECT_EQ(holder.Matrix(1, 0), joined ? 1 : 2) << direction;
      EXPECT_EQ(holder.Matrix.sum(), joined ? 1 : 2) << direction;
    }
  }

  // Voxels of one level split by an unmasked voxel, and a row end that is no neighbour of the next row's start.
  TEST(SizeZoneMatrix, ZonesStopAtUnmaskedVoxelsAndTheRegionEdge)
  {
    // 3x2 (first axis fastest), one level; the mask leaves out the middle column:
    //   1 . 1
    //   1 . 1      direction 3 (steps along the first axis only): four zones of 1.
    const auto levels = MakeImage<int, 2>({3, 2}, std::vector<int>(6, 0));
    // Index 2 ends the first row and index 3 starts the second: both are masked and adjacent in
    // memory. A step that ran past the row end would join them and add a size 2 beside the
    // expected 1.
    const auto mask = MakeImage<unsigned char, 2>({3, 2}, std::vector<unsigned char>{1, 0, 1, 1, 0, 1});
    SizeZoneMatrixHolder alongRows = Matrix<2>(levels, mask, 1, 3);
    EXPECT_EQ(alongRows.ZoneSizes, std::vector<std::int64_t>{1});
    EXPECT_EQ(alongRows.Matrix(0, 0), 4);
    // All eight directions: the columns are two zones of 2.
    SizeZoneMatrixHolder all = Matrix<2>(levels, mask, 1, 0);
    // The two columns are two voxels apart in x, so even diagonal steps do not bridge the gap. A
    // link from index 2 to index 3 would merge all four voxels into one zone.
    EXPECT_EQ(all.ZoneSizes, std::vector<std::int64_t>{2});
    EXPECT_EQ(all.Matrix(0, 0), 2);
  }

  // Random 2-D and 3-D masks and levels against a union-find over every pair of touching voxels; the class's
  // values equal those of the dense matrix (every size from 1 to the largest) of the same zones.
  TEST(SizeZoneMatrix, MatchesUnionFindOnRandomMasks)
  {
    // The fixed seed repeats the same engine sequence on each run, so a failing round can be
    // reproduced.
    std::mt19937 random(3);
    for (int round = 0; round < 8; ++round)
    {
      const bool threeD = round % 2 == 1;
      // Even rounds are flat, odd rounds are volumes. A third extent of 1 lets one array type
      // describe both, while the images are built with their true dimension.
      const std::array<int, 3> size = threeD ? std::array<int, 3>{{8, 7, 6}} : std::array<int, 3>{{19, 14, 1}};
      const zonetest::Volume volume = zonetest::RandomVolume(random, size, 2 + round % 3, 0.8);
      const vexo::Image::Pointer levels =
        threeD ? MakeImage<int, 3>({8, 7, 6}, volume.levels) : MakeImage<int, 2>({19, 14}, volume.levels);
      const vexo::Image::Pointer mask =
        threeD ? MakeImage<int, 3>({8, 7, 6}, volume.mask) : MakeImage<int, 2>({19, 14}, volume.mask);
      // Four rows in each round. The range 0 to 4 given to the class below then has bins of width
      // (4 - 0) / 4 = 1, the same binning as Matrix uses, so that both paths count the same zones.
      const int bins = 4;
      const SizeZoneMatrixHolder holder = threeD ? Matrix<3>(levels, mask, bins, 0) : Matrix<2>(levels, mask, bins, 0);

      const zonetest::ZoneCounts expected = zonetest::CountZones(volume, size, threeD ? 3 : 2);
      // Keyed by row and zone size like the reference counts. Zero cells are left out: a size that
      // occurs in one row has a column in all rows, and those zeros stand for no zone.
      std::map<std::pair<int, std::int64_t>, double> actual;
      for (Eigen::Index g = 0; g < holder.Matrix.rows(); ++g)
        for (Eigen::Index c = 0; c < holder.Matrix.cols(); ++c)
          if (holder.Matrix(g, c) != 0)
            actual[{static_cast<int>(g), holder.ZoneSizes[c]}] = holder.Matrix(g, c);
      EXPECT_EQ(actual, expected.bySize) << "round " << round;

      // One column per size up to the largest zone, so size s is found at s - 1 and sizes that do
      // not occur stay 0.
      std::vector<std::vector<double>> dense(bins, std::vector<double>(expected.largest, 0.0));
      std::vector<std::int64_t> sizes;
      for (std::int64_t j = 1; j <= expected.largest; ++j)
        sizes.push_back(j);
      for (const auto &[key, count] : expected.bySize)
        dense[key.first][key.second - 1] = count;

      auto feature = GIFGreyLevelSizeZone::New();
      feature->SetMinimumIntensity(0);
      feature->SetUseMinimumIntensity(true);
      feature->SetMaximumIntensity(bins);
      feature->SetUseMaximumIntensity(true);
      feature->SetBins(bins);
      quolog::ScopedCapture log;
      const FeatureValueList list = feature->CalculateFeatures(levels, mask);
      const SizeZoneFeatureValues denseValues = Evaluate(Holder(dense, sizes));
      // ASSERT rather than EXPECT, because the loop indexes 18 entries and must not run on a
      // shorter list.
      ASSERT_EQ(list.size(), 18u);
      for (std::size_t v = 0; v < 18; ++v)
        EXPECT_EQ(list[v].second, denseValues[v]) << "round " << round << ": " << list[v].first;
    }
  }

  // ----- the class

  vexo::Image::Pointer RowImage() { return MakeImage<short, 2>({4, 3}, std::vector<short>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 3, 3}); }
  // Masks all 12 voxels of RowImage, which makes 12 the divisor of the zone percentage.
  vexo::Image::Pointer RowMask() { return MakeImage<unsigned char, 2>({4, 3}, std::vector<unsigned char>(12, 1)); }

  // The switch in the parameters decides whether anything runs. Without it the list keeps its one
  // earlier entry and nothing is logged; with it 18 values are appended behind that entry. The
  // first mask is null in both calls, so the calculation has to manage without it.
  TEST(GIFGreyLevelSizeZone, ComputesWithTheParametersOnTheSecondMask)
  {
    auto feature = GIFGreyLevelSizeZone::New();
    FeatureValueList list = {{"earlier", 1.0}};
    {
      quolog::ScopedCapture log;
      feature->CalculateFeaturesUsingParameters(RowImage(), nullptr, RowMask(), list);
      EXPECT_TRUE(log.Messages().empty());
      EXPECT_EQ(list.size(), 1u);
    }
    ParameterMap parameter;
    // The switch goes by the long name, the bin count by the short name followed by "::bins".
    parameter["grey-level-sizezone"] = us::Any(true);
    parameter["glsz::bins"] = us::Any(3);
    feature->SetParameter(parameter);
    quolog::ScopedCapture log;
    feature->CalculateFeaturesUsingParameters(RowImage(), nullptr, RowMask(), list);
    ASSERT_EQ(list.size(), 19u);
    EXPECT_EQ(list[1].first, "Grey Level Size Zone::Small Zone Emphasis");
    EXPECT_EQ(list[18].first, "Grey Level Size Zone::Zone Size Entropy");
    // Three bins over 1 to 3: zones 1 1 / 1 1 (4), 2 2 / 2 2 (4), 3 3 3 3 (4): three zones of 4 voxels.
    EXPECT_DOUBLE_EQ(list[1].second, 1.0 / 16);
    // The earlier entry shifts value v to position v + 1. Three zones over 12 voxels give 3 / 12,
    // the mean grey level is (1 + 2 + 3) / 3 = 2, the mean size 12 / 3 = 4, and three cells of
    // probability 1 / 3 have entropy log2(3).
    EXPECT_DOUBLE_EQ(list[13].second, 3.0 / 12);
    EXPECT_DOUBLE_EQ(list[14].second, 2.0);
    EXPECT_DOUBLE_EQ(list[16].second, 4.0);
    EXPECT_DOUBLE_EQ(list[18].second, std::log2(3.0));

    std::string lines;
    for (const auto &message : log.Messages())
      lines += message.function + ": " + message.text + "\n";
    // Compares the whole log, wording and order included. Four offsets are enough for eight
    // neighbours: the missing four are their opposites and link the same pairs.
    EXPECT_EQ(lines, "vexo::GIFGreyLevelSizeZone::CalculateFeaturesUsingParameters: Start calculating  Grey leve size zone ...\n"
                     "CalculateGreyLevelSizeZoneFeatures: [-1, -1]\n"
                     "CalculateGreyLevelSizeZoneFeatures: [0, -1]\n"
                     "CalculateGreyLevelSizeZoneFeatures: [1, -1]\n"
                     "CalculateGreyLevelSizeZoneFeatures: [-1, 0]\n"
                     "vexo::GIFGreyLevelSizeZone::CalculateFeaturesUsingParameters: Finished calculating Grey level size zone ...\n");
  }

  // A 3-D neighbourhood has 26 / 2 = 13 offsets up to sign; direction 4 leaves the four whose
  // third component is 0, so zones cannot grow from slice to slice.
  TEST(GIFGreyLevelSizeZone, DirectionNarrowsTheOffsets)
  {
    auto feature = GIFGreyLevelSizeZone::New();
    feature->SetDirection(4);
    quolog::ScopedCapture log;
    feature->CalculateFeatures(MakeImage<short, 3>({2, 2, 2}, std::vector<short>(8, 1)),
                               MakeImage<unsigned char, 3>({2, 2, 2}, std::vector<unsigned char>(8, 1)));
    EXPECT_EQ(log.Text(), "[-1, -1, 0]\n[0, -1, 0]\n[1, -1, 0]\n[-1, 0, 0]\n");
  }

  // Direction 1 on a 2-D image links no voxels: every masked voxel is a zone of its own.
  TEST(GIFGreyLevelSizeZone, DirectionOneInTwoDimensionsMakesEveryVoxelAZone)
  {
    auto feature = GIFGreyLevelSizeZone::New();
    feature->SetDirection(1);
    quolog::ScopedCapture log;
    const auto values = featuretest::ByName(feature->CalculateFeatures(RowImage(), RowMask()));
    // The offset [0, 0] leads a voxel back to itself, so there are 12 zones for 12 voxels: 12 / 12
    // = 1, each of size 1.
    EXPECT_EQ(values.at("Grey Level Size Zone::Zone Percentage"), 1.0);
    EXPECT_EQ(values.at("Grey Level Size Zone::Zone Size Mean"), 1.0);
    EXPECT_EQ(log.Text(), "[0, 0]\n");
  }

  // A mask without a voxel under a given range: 18 values, the first 13 not a number.
  TEST(GIFGreyLevelSizeZone, EmptyMaskWithAGivenRange)
  {
    // With both ends of the range set, none has to be found among the masked voxels, and the
    // calculation gets as far as a matrix without zones. The result splits as in the "no zone"
    // case of WorkedMatrices.
    auto feature = GIFGreyLevelSizeZone::New();
    feature->SetMinimumIntensity(0);
    feature->SetUseMinimumIntensity(true);
    feature->SetMaximumIntensity(4);
    feature->SetUseMaximumIntensity(true);
    quolog::ScopedCapture log;
    const auto list = feature->CalculateFeatures(RowImage(), MakeImage<unsigned char, 2>({4, 3}, std::vector<unsigned char>(12, 0)));
    ASSERT_EQ(list.size(), 18u);
    for (std::size_t v = 0; v < 13; ++v)
      EXPECT_TRUE(std::isnan(list[v].second)) << list[v].first;
    for (std::size_t v = 13; v < 18; ++v)
      EXPECT_EQ(list[v].second, 0) << list[v].first;
    // Without a given range the quantifier refuses the empty mask.
    auto defaults = GIFGreyLevelSizeZone::New();
    EXPECT_THROW(defaults->CalculateFeatures(RowImage(), MakeImage<unsigned char, 2>({4, 3}, std::vector<unsigned char>(12, 0))),
                 vexo::Exception);
  }

  // The prefix goes in front of the switch's short name but not its long name, whereas the option
  // after the switch carries it in the long name. Parameter maps use these names as keys, so
  // renaming one breaks callers that set it.
  TEST(GIFGreyLevelSizeZone, NamesOptionsAndHierarchy)
  {
    auto feature = GIFGreyLevelSizeZone::New();
    EXPECT_EQ(feature->GetShortName(), "glsz");
    EXPECT_EQ(feature->GetLongName(), "grey-level-sizezone");
    EXPECT_EQ(feature->GetFeatureClassName(), "Grey Level Size Zone");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFGreyLevelSizeZone");
    EXPECT_EQ(feature->GetClassHierarchy().at(0), "GIFGreyLevelSizeZone");
    EXPECT_EQ(feature->GetClassHierarchy().at(1), "AbstractGlobalImageFeature");
    EXPECT_TRUE(feature->GetFeatureNames().empty());

    feature->SetPrefix("P");
    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto arguments = parser.getArgumentList();
    // Guards the indexing below. Each any_cast also checks the stored type, as it throws when
    // asked for another one.
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("longarg")), "grey-level-sizezone");
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("shortarg")), "P::glsz");
    EXPECT_EQ(us::any_cast<int>(arguments[0].at("valuetype")), 1);
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("arglabel")), "Use Grey Level Size Zone");
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("arghelp")), "Calculates the size zone based features.");
    EXPECT_EQ(us::any_cast<std::string>(arguments[1].at("longarg")), "P::glsz::minimum");
  }
} // namespace
