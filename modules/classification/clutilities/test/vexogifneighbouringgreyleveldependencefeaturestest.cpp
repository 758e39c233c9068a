/*
 * Checks the neighbouring grey level dependence code in two layers: free functions working on a
 * matrix, and the feature class that wraps them. The matrix tests turn an image and a mask into a
 * grey level grid, let CalculateDependenceMatrix fill a holder, and compare its cells and
 * counters, or the values Evaluate derives from them, with numbers worked out by hand or by a slow
 * reference. The holder must be created with enough levels and columns before it is filled, and
 * filled before it is evaluated. The class tests then cover parameters, ranges, refused input,
 * command line options and copying.
 */
#include "vexogifneighbouringgreyleveldependencefeatures.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <quolog.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "usany.h"
#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexogifneighbourhoodgreyleveldifference.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace
{
  using featuretest::MakeImage;
  using vexo::DependenceFeatureValues;
  using vexo::DependenceMatrixHolder;
  using vexo::FeatureValueList;
  using vexo::GIFNeighbouringGreyLevelDependenceFeature;

  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const std::string Prefix = "Neighbouring Grey Level Dependence::";

  /** The grid of a typed image inside a mask with `bins` levels of width `binSize` from 0; NaN left out. */
  template <typename T, unsigned int D>
  vexo::GreyLevelGrid Grid(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask, double binSize, int bins)
  {
    // T and D have to be the pixel type and dimension the image was made with, as the image is
    // turned into that exact ITK type. With minimum 0 and width 1 a whole number is its own level,
    // so tests can name matrix rows by intensity. The holder a caller fills from this grid needs
    // at least `bins` levels.
    vexo::GreyLevelFrame frame;
    frame.Minimum = 0.0;
    frame.BinSize = binSize;
    frame.Bins = static_cast<std::uint32_t>(bins);
    frame.NaNOutside = true;
    const auto typed = vexo::ToItkImage<itk::Image<T, D>>(image.GetPointer());
    return vexo::MakeGreyLevelGrid(typed.GetPointer(), mask.GetPointer(), frame, 0);
  }

  DependenceFeatureValues Evaluate(const DependenceMatrixHolder &holder)
  {
    // The braces set each entry to zero first, so an entry that is not written shows up as a
    // steady wrong 0 instead of a random number.
    DependenceFeatureValues values{};
    vexo::EvaluateDependenceMatrix(holder, values);
    return values;
  }

  void ExpectValue(double actual, double expected, const char *name)
  {
    // NaN compares unequal to everything, itself included, so an expected NaN needs its own
    // branch. Other values get a tolerance of 1e-12 that grows with the expected size but never
    // shrinks below that: 289/9 allows about 3.2e-11, an expected 0 allows 1e-12.
    if (std::isnan(expected))
      EXPECT_TRUE(std::isnan(actual)) << name << " " << actual;
    else
      EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::abs(expected))) << name;
  }

  void ExpectValues(const DependenceFeatureValues &actual, const std::vector<double> &expected)
  {
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test goes
    // on after it.
    ASSERT_EQ(expected.size(), vexo::NumberOfDependenceFeatures);
    for (std::size_t v = 0; v < expected.size(); ++v)
      ExpectValue(actual[v], expected[v], vexo::DependenceFeatureNames[v]);
  }

  // A 3x3 image of one value inside a full mask, range 1: all one grey level; the corners have 3 dependent
  // neighbours, the edge middles 5, the centre 8. Ns = 9, j = 4, 6, 9 with counts 4, 4, 1.
  std::vector<double> ThreeByThreeValues()
  {
    // The matrix column is the number of dependent neighbours k, while the formulas use j = k + 1,
    // so 3, 5 and 8 neighbours become j = 4, 6 and 9. The sums that recur are: j squared, 4*16 +
    // 4*36 + 81 = 289; the squared counts, 16 + 16 + 1 = 33; and the mean of j, (4*4 + 4*6 + 9) /
    // 9 = 49/9. The single grey level counts as 1, which is why several pairs of entries coincide.
    // p4 is the share of the corners and also of the edge middles, hence the factor 2 in the
    // entropy.
    const double p4 = 4.0 / 9, p9 = 1.0 / 9;
    return {(4.0 / 16 + 4.0 / 36 + 1.0 / 81) / 9,
            289.0 / 9,
            1,
            1,
            (4.0 / 16 + 4.0 / 36 + 1.0 / 81) / 9,
            (4.0 / 16 + 4.0 / 36 + 1.0 / 81) / 9,
            289.0 / 9,
            289.0 / 9,
            9,
            1,
            33.0 / 9,
            33.0 / 81,
            1,
            1,
            0,
            49.0 / 9,
            289.0 / 9 - (49.0 / 9) * (49.0 / 9),
            -(2 * p4 * std::log2(p4) + p9 * std::log2(p9)),
            33.0 / 81,
            8,
            40.0 / 9,
            4, // (40 - 8 * 1) / (9 - 1)
            1.0 / 9,
            1};
  }

  TEST(DependenceMatrix, ThreeByThreeOfOneValue)
  {
    // The value 7 is arbitrary; what matters is that the image holds one value, which makes the
    // intensity range empty.
    const auto image = MakeImage<short, 2>({3, 3}, std::vector<short>(9, 7));
    const auto mask = MakeImage<unsigned char, 2>({3, 3}, std::vector<unsigned char>(9, 1));
    // The quantifier's frame for one value: width 0, so 0 / 0 puts every voxel into level 0.
    vexo::GreyLevelFrame frame;
    frame.Minimum = 7;
    frame.BinSize = 0;
    frame.Bins = 256;
    frame.NaNOutside = true;
    const auto typed = vexo::ToItkImage<itk::Image<short, 2>>(image.GetPointer());
    const auto grid = vexo::MakeGreyLevelGrid(typed.GetPointer(), mask.GetPointer(), frame, 0);

    // Arguments are the minimum, the maximum, the number of levels and the number of columns. 37
    // columns hold dependent counts 0 to 36, plenty for the 8 neighbours possible here.
    DependenceMatrixHolder holder(7, 7, 256, 37);
    vexo::CalculateDependenceMatrix(grid, 0, vexo::DependenceRadii(1, 0, 2), holder);
    // Each centre adds one to exactly one cell, so the sum of the matrix is the number of centres.
    EXPECT_EQ(holder.Matrix.sum(), 9);
    EXPECT_EQ(holder.Matrix(0, 3), 4);
    EXPECT_EQ(holder.Matrix(0, 5), 4);
    EXPECT_EQ(holder.Matrix(0, 8), 1);
    // Neighbour pairs are counted from both ends: 4 corners * 3 + 4 edge middles * 5 + 1 centre *
    // 8 = 40. With one grey level all of them are dependent, so both counters agree.
    EXPECT_EQ(holder.NeighbourVoxels, 40u);
    EXPECT_EQ(holder.DependentNeighbourVoxels, 40u);
    EXPECT_EQ(holder.Neighbourhoods, 9u);
    // Only the middle voxel has its whole 3x3 box inside the image and the mask.
    EXPECT_EQ(holder.CompleteNeighbourhoods, 1u);
    // The size comes from the box alone, 3 * 3 - 1, and not from what the voxels really found.
    EXPECT_EQ(holder.ExpectedNeighbourhoodSize, 8);
    ExpectValues(Evaluate(holder), ThreeByThreeValues());

    // The class gives the same values under its names.
    auto feature = GIFNeighbouringGreyLevelDependenceFeature::New();
    // No setter is called, so this also pins the class defaults: range 1, direction 0 and an
    // intensity range taken from the data.
    const FeatureValueList list = feature->CalculateFeatures(image, mask);
    ASSERT_EQ(list.size(), 24u);
    const std::vector<double> expected = ThreeByThreeValues();
    for (std::size_t v = 0; v < 24; ++v)
    {
      EXPECT_EQ(list[v].first, Prefix + vexo::DependenceFeatureNames[v]);
      ExpectValue(list[v].second, expected[v], vexo::DependenceFeatureNames[v]);
    }
    EXPECT_EQ(list[0].first, "Neighbouring Grey Level Dependence::Low Dependence Emphasis");
    EXPECT_EQ(list[23].first, "Neighbouring Grey Level Dependence::Percentage of Dependence Neighbour Voxels");
  }

  TEST(DependenceMatrix, NeighbourhoodByRangeAndDirection)
  {
    const struct
    {
      // The range becomes the radius along each axis the image has; axes beyond the dimension get
      // 0. A direction of 2 or more flattens axis direction - 2, so 2 drops the first axis and 4
      // the third. Direction 4 in 2-D and direction 5 in 3-D point at an axis that has no extent
      // or does not exist, and change nothing, as do -1, 0 and 1. Example: range 3, direction 3 in
      // 3-D gives 7 * 1 * 7 - 1 = 48.
      int range, direction;
      unsigned int dimension;
      std::array<std::int64_t, 3> radii;
      double expected;
    } cases[] = {
      {1, 0, 2, {{1, 1, 0}}, 8},   {1, 1, 2, {{1, 1, 0}}, 8},   {1, 2, 2, {{0, 1, 0}}, 2}, // 1 x 3 along the second axis
      {1, 3, 2, {{1, 0, 0}}, 2},   {1, 4, 2, {{1, 1, 0}}, 8},   {1, -1, 2, {{1, 1, 0}}, 8},
      {1, 0, 3, {{1, 1, 1}}, 26},  {1, 4, 3, {{1, 1, 0}}, 8},   {1, 2, 3, {{0, 1, 1}}, 8},
      {1, 5, 3, {{1, 1, 1}}, 26},  {2, 0, 3, {{2, 2, 2}}, 124}, {0, 0, 3, {{0, 0, 0}}, 0},
      {3, 3, 3, {{3, 0, 3}}, 48},
    };
    for (const auto &c : cases)
    {
      const auto radii = vexo::DependenceRadii(c.range, c.direction, c.dimension);
      EXPECT_EQ(radii, c.radii) << c.range << " " << c.direction << " " << c.dimension;
      // The box count includes the centre, which is not its own neighbour, hence the 1 taken off.
      EXPECT_EQ(vexo::DependenceNeighbourhoodVoxels(radii) - 1, c.expected);
    }
    // Columns: at least 37, else the box or the masked voxels, whichever is fewer.
    EXPECT_EQ(vexo::DependenceColumnsFor(27, 1000), 37);
    // A centre can have at most min(box, masked voxels) - 1 dependent neighbours, so that minimum
    // is enough columns for counts from 0 up. Here it is 125; with 60 masked voxels it is 60, and
    // for 27 the floor of 37 takes over.
    EXPECT_EQ(vexo::DependenceColumnsFor(125, 1000), 125);
    EXPECT_EQ(vexo::DependenceColumnsFor(125, 60), 60);
    // A box count far beyond any integer type must still end in the number of masked voxels rather
    // than overflow.
    EXPECT_EQ(vexo::DependenceColumnsFor(1e30, 1u << 20), 1 << 20);
  }

  // Range 0: every centre is its own neighbourhood, complete, with no neighbour.
  TEST(DependenceMatrix, RangeZero)
  {
    const auto image = MakeImage<int, 2>({3, 2}, std::vector<int>{0, 1, 2, 0, 1, 2});
    const auto mask = MakeImage<unsigned char, 2>({3, 2}, std::vector<unsigned char>{1, 1, 1, 1, 1, 0});
    // The mask leaves out the last voxel, so five centres remain, and without neighbours each of
    // them lands in column 0 whatever its level.
    DependenceMatrixHolder holder(0, 3, 3, 37);
    vexo::CalculateDependenceMatrix(Grid<int, 2>(image, mask, 1, 3), 0, vexo::DependenceRadii(0, 0, 2), holder);
    EXPECT_EQ(holder.Matrix.col(0).sum(), 5);
    EXPECT_EQ(holder.Matrix.sum(), 5);
    EXPECT_EQ(holder.CompleteNeighbourhoods, 5u);
    const auto values = Evaluate(holder);
    // Expected and average size are both 0, the latter as 0 neighbours over 5 centres.
    EXPECT_EQ(values[19], 0);
    EXPECT_EQ(values[20], 0);
    // The average over incomplete neighbourhoods divides by 5 - 5 = 0, and below, the dependent
    // share divides by 0 neighbours; both are 0 / 0 and must come out as NaN. The complete share
    // between them is 5 / 5.
    EXPECT_TRUE(std::isnan(values[21]));
    EXPECT_EQ(values[22], 1);
    EXPECT_TRUE(std::isnan(values[23]));
  }

  // A float 3x3 with a NaN centre in a full mask: the NaN is no centre, and each of the eight others misses it.
  TEST(DependenceMatrix, NaNVoxelIsNoCentreAndAMissingNeighbour)
  {
    std::vector<float> values(9, 2.f);
    // Index 4 is the middle of the 3x3 image, the one voxel that lies in the box of all the
    // others.
    values[4] = std::numeric_limits<float>::quiet_NaN();
    const auto image = MakeImage<float, 2>({3, 3}, values);
    const auto mask = MakeImage<unsigned char, 2>({3, 3}, std::vector<unsigned char>(9, 1));
    DependenceMatrixHolder holder(0, 4, 4, 37);
    vexo::CalculateDependenceMatrix(Grid<float, 2>(image, mask, 1, 4), 0, vexo::DependenceRadii(1, 0, 2), holder);
    // The NaN lies inside the image and the mask, yet it counts as missing: eight centres are left
    // and none has a complete box.
    EXPECT_EQ(holder.Neighbourhoods, 8u);
    EXPECT_EQ(holder.CompleteNeighbourhoods, 0u);
    // Corners: 2 neighbours, edge middles 4 (the centre is missing).
    EXPECT_EQ(holder.Matrix(2, 2), 4);
    EXPECT_EQ(holder.Matrix(2, 4), 4);
    // 4 corners * 2 + 4 edge middles * 4 = 24.
    EXPECT_EQ(holder.NeighbourVoxels, 24u);

    // Different non-zero labels count alike.
    const auto labels = MakeImage<unsigned short, 2>({3, 3}, std::vector<unsigned short>{1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The mask is a test for non-zero, not a comparison of labels. If neighbours had to share the
    // centre's label, nine distinct labels would leave each voxel alone and the matrices would
    // differ.
    DependenceMatrixHolder labelled(0, 4, 4, 37);
    vexo::CalculateDependenceMatrix(Grid<float, 2>(image, labels, 1, 4), 0, vexo::DependenceRadii(1, 0, 2), labelled);
    EXPECT_EQ(labelled.Matrix, holder.Matrix);
  }

  // Levels 0, 1, 2 in a row: with tolerance 1 (or more) the ends depend on the middle and the middle on both;
  // a negative tolerance makes nothing dependent.
  TEST(DependenceMatrix, ToleranceWidensDependence)
  {
    const auto image = MakeImage<int, 2>({3, 1}, std::vector<int>{0, 1, 2});
    const auto mask = MakeImage<unsigned char, 2>({3, 1}, std::vector<unsigned char>(3, 1));
    // Two voxels count as dependent when their levels differ by no more than the tolerance. The
    // row has two adjacent pairs, each seen from both sides, so tolerance 1 gives 4; the ends are
    // two apart but never in each other's box, so tolerance 2 adds nothing. No difference is as
    // small as -1.
    for (const auto &[tolerance, dependent] : std::vector<std::pair<int, std::uint64_t>>{{0, 0}, {1, 4}, {2, 4}, {-1, 0}})
    {
      DependenceMatrixHolder holder(0, 3, 3, 37);
      vexo::CalculateDependenceMatrix(Grid<int, 2>(image, mask, 1, 3), tolerance, vexo::DependenceRadii(1, 0, 2), holder);
      EXPECT_EQ(holder.DependentNeighbourVoxels, dependent) << tolerance;
      // The tolerance decides only which neighbours are dependent. The number of neighbours and of
      // centres stays the same, with independent voxels going into column 0.
      EXPECT_EQ(holder.NeighbourVoxels, 4u);
      EXPECT_EQ(holder.Matrix.sum(), 3);
    }
  }

  // No masked voxel: the values of an empty matrix.
  TEST(DependenceMatrix, EmptyMatrixValues)
  {
    DependenceMatrixHolder holder(0, 1, 4, 37);
    const auto image = MakeImage<int, 3>({2, 2, 2}, std::vector<int>(8, 0));
    const auto mask = MakeImage<unsigned char, 3>({2, 2, 2}, std::vector<unsigned char>(8, 0));
    vexo::CalculateDependenceMatrix(Grid<int, 3>(image, mask, 1, 4), 0, vexo::DependenceRadii(1, 0, 3), holder);
    // Nearly all values are ratios over the number of centres or neighbours and become NaN at
    // zero. The exceptions are entry 12, which is 1 here as for the full matrix, the entropy, a
    // sum without terms, and the expected size 3 * 3 * 3 - 1 = 26, which needs no voxels.
    std::vector<double> expected(24, NaN);
    expected[12] = 1;
    expected[17] = 0;
    expected[19] = 26;
    ExpectValues(Evaluate(holder), expected);
  }

  /** The dependence matrix and counters by visiting every position of every box, read from the ITK image. */
  struct Reference
  {
    std::vector<std::vector<double>> matrix; // [level][k]
    std::uint64_t neighbours = 0, dependent = 0, neighbourhoods = 0, complete = 0;
  };

  Reference BruteForce(const itk::Image<float, 3> *image, const itk::Image<unsigned char, 3> *mask, int range, int bins)
  {
    Reference reference;
    // The box has n positions with the centre among them, so k runs from 0 to n - 1 and n columns
    // are enough.
    const int n = (2 * range + 1) * (2 * range + 1) * (2 * range + 1);
    reference.matrix.assign(bins, std::vector<double>(n, 0.0));
    const auto region = image->GetLargestPossibleRegion();
    // The region test has to come first: it stops the evaluation before GetPixel reads outside the
    // buffer.
    auto usable = [&](const itk::Index<3> &index) {
      return region.IsInside(index) && mask->GetPixel(index) != 0 && !std::isnan(image->GetPixel(index));
    };
    for (itk::ImageRegionConstIteratorWithIndex<itk::Image<float, 3>> it(image, region); !it.IsAtEnd(); ++it)
    {
      if (!usable(it.GetIndex()))
        continue;
      // Truncation equals the grid's binning only because the pictures hold whole numbers from 0
      // to bins - 1 and the grid uses width 1 from 0. Other values would give a different level or
      // index outside the matrix.
      const int level = static_cast<int>(it.Get());
      int k = 0;
      bool complete = true;
      for (int dz = -range; dz <= range; ++dz)
        for (int dy = -range; dy <= range; ++dy)
          for (int dx = -range; dx <= range; ++dx)
          {
            if (dx == 0 && dy == 0 && dz == 0)
              continue;
            itk::Index<3> q = it.GetIndex();
            q[0] += dx;
            q[1] += dy;
            q[2] += dz;
            if (!usable(q))
            {
              // One unusable position makes the box incomplete, but the remaining positions are
              // still counted.
              complete = false;
              continue;
            }
            ++reference.neighbours;
            // Plain equality, so this reference matches a tolerance of 0 only.
            if (static_cast<int>(image->GetPixel(q)) == level)
            {
              ++k;
              ++reference.dependent;
            }
          }
      reference.matrix[level][k] += 1;
      ++reference.neighbourhoods;
      reference.complete += complete ? 1 : 0;
    }
    return reference;
  }

  // Range 2 in 3-D: 124 neighbours, so dependent counts run past 36. A uniform block makes them reach 124.
  TEST(DependenceMatrix, RangeTwoInThreeDimensionsAgainstBruteForce)
  {
    // The seed is fixed, but standard distributions may draw different numbers on different
    // libraries. The checks compare with the reference or rest on the uniform block, so they do
    // not depend on particular draws.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> level(0, 2);
    std::bernoulli_distribution inside(0.9);
    const unsigned int sx = 9, sy = 8, sz = 7;
    std::vector<float> values(sx * sy * sz);
    std::vector<unsigned char> maskValues(values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
    {
      const unsigned int x = k % sx, y = (k / sx) % sy, z = static_cast<unsigned int>(k / (sx * sy));
      // In a 6x6x6 block only the voxels with coordinates 2 and 3 have their whole 5x5x5 box
      // inside it. This is what guarantees centres with far more than 36 dependent neighbours.
      const bool block = x < 6 && y < 6 && z < 6;
      values[k] = block ? 1.f : static_cast<float>(level(random));
      maskValues[k] = block || inside(random) ? 1 : 0;
    }
    // Index 252 is the voxel (0, 4, 3), inside the block. It spoils the four block centres with x
    // = 2, while the four with x = 3 only reach down to x = 1 and keep all 124 neighbours.
    values[(sx * sy * sz) / 2] = std::numeric_limits<float>::quiet_NaN();
    const auto typedImage = featuretest::MakeItkImage<float, 3>({{sx, sy, sz}}, values, {{1, 1, 1}});
    const auto typedMask = featuretest::MakeItkImage<unsigned char, 3>({{sx, sy, sz}}, maskValues, {{1, 1, 1}});
    vexo::Image::Pointer image, mask;
    vexo::ItkImageToVexoImage(typedImage.GetPointer(), image);
    vexo::ItkImageToVexoImage(typedMask.GetPointer(), mask);

    const auto grid = Grid<float, 3>(image, mask, 1, 3);
    const auto radii = vexo::DependenceRadii(2, 0, 3);
    // The columns must come from the box and the masked voxels here: 37 would be too few for
    // counts up to 124. The block alone supplies over 125 masked voxels, so the box decides.
    DependenceMatrixHolder holder(0, 3, 3, vexo::DependenceColumnsFor(vexo::DependenceNeighbourhoodVoxels(radii), grid.MaskedVoxels));
    ASSERT_EQ(holder.Matrix.cols(), 125);
    vexo::CalculateDependenceMatrix(grid, 0, radii, holder);

    const Reference reference = BruteForce(typedImage.GetPointer(), typedMask.GetPointer(), 2, 3);
    double beyond36 = 0;
    for (int g = 0; g < 3; ++g)
      for (int k = 0; k < 125; ++k)
      {
        EXPECT_EQ(holder.Matrix(g, k), reference.matrix[g][k]) << g << " " << k;
        beyond36 += k > 36 ? reference.matrix[g][k] : 0;
      }
    // These two checks look at the reference, not at the code under test: they prove that the
    // picture really exercises the columns past 36 and the very last one.
    EXPECT_GT(beyond36, 0);
    EXPECT_GT(reference.matrix[1][124], 0);
    EXPECT_EQ(holder.NeighbourVoxels, reference.neighbours);
    EXPECT_EQ(holder.DependentNeighbourVoxels, reference.dependent);
    EXPECT_EQ(holder.Neighbourhoods, reference.neighbourhoods);
    EXPECT_EQ(holder.CompleteNeighbourhoods, reference.complete);

    // The class at range 2 (levels 0, 1, 2 in three bins from 0 to 2) gives the values of that matrix.
    auto feature = GIFNeighbouringGreyLevelDependenceFeature::New();
    // A fractional range is cut to a whole radius, so 2.7 must match the matrix built with radius
    // 2.
    feature->SetRange(2.7);
    const FeatureValueList list = feature->CalculateFeatures(image, mask);
    ASSERT_EQ(list.size(), 24u);
    DependenceMatrixHolder classHolder(0, 2, 256, 125);
    vexo::GreyLevelFrame frame;
    frame.Minimum = 0;
    // The class spreads the range 0 to 2 over its default 256 bins, so the value 1 falls into
    // level 1 / (2 / 256) = 128 rather than 1. The values depend on the level numbers, which is
    // why the three-level holder above cannot be reused.
    frame.BinSize = 2.0 / 256;
    frame.Bins = 256;
    frame.NaNOutside = true;
    vexo::CalculateDependenceMatrix(vexo::MakeGreyLevelGrid(typedImage.GetPointer(), mask.GetPointer(), frame, 0), 0, radii,
                                    classHolder);
    const auto expected = Evaluate(classHolder);
    for (std::size_t v = 0; v < 24; ++v)
      EXPECT_EQ(list[v].second, expected[v]) << list[v].first;
  }

  // ----- the class

  ParameterMap SwitchedOn()
  {
    ParameterMap parameter;
    // CalculateFeaturesUsingParameters does nothing unless this key is in the map.
    parameter["neighbouring-grey-level-dependence"] = us::Any(true);
    return parameter;
  }

  vexo::Image::Pointer NumberedImage()
  {
    std::vector<int> values(36);
    for (int i = 0; i < 36; ++i)
      values[i] = (i * 7) % 5;
    return MakeImage<int, 2>({6, 6}, values);
  }

  vexo::Image::Pointer FullMask() { return MakeImage<unsigned char, 2>({6, 6}, std::vector<unsigned char>(36, 1)); }

  TEST(GIFNeighbouringGreyLevelDependenceFeature, RunsOnceForEveryRangeOnTheSecondMask)
  {
    auto feature = GIFNeighbouringGreyLevelDependenceFeature::New();
    FeatureValueList list = {{"earlier", 1.0}};
    {
      quolog::ScopedCapture log;
      // Without the switch the call neither logs nor touches the list. The first mask is null in
      // this test, so results can only come from the second one.
      feature->CalculateFeaturesUsingParameters(NumberedImage(), nullptr, FullMask(), list);
      EXPECT_TRUE(log.Messages().empty());
      EXPECT_EQ(list.size(), 1u);
    }

    feature->SetParameter(SwitchedOn());
    {
      quolog::ScopedCapture log;
      feature->CalculateFeaturesUsingParameters(NumberedImage(), nullptr, FullMask(), list);
      ASSERT_EQ(list.size(), 25u);
      EXPECT_EQ(list[1].first, Prefix + "Low Dependence Emphasis");
      // Results are appended after the earlier entry, so value 19 stands at index 20.
      EXPECT_EQ(list[20].second, 8); // expected neighbourhood size at range 1
      std::string lines;
      for (const auto &message : log.Messages())
        if (message.function == "vexo::GIFNeighbouringGreyLevelDependenceFeature::CalculateFeaturesUsingParameters")
          lines += std::to_string(message.level) + " " + message.text + "\n";
      EXPECT_EQ(lines, "0 Start calculating NGLD\n0 Finished calculating NGLD\n");
    }

    ParameterMap parameter = SwitchedOn();
    parameter["ngld::range"] = us::Any(std::string("1;2"));
    feature->SetParameter(parameter);
    // Without encoded parameters both ranges would produce the same 24 names and could not be told
    // apart.
    feature->SetEncodeParameters(true);
    FeatureValueList two;
    feature->CalculateFeaturesUsingParameters(NumberedImage(), nullptr, FullMask(), two);
    ASSERT_EQ(two.size(), 48u);
    // The loop over the ranges sets the range of the object itself, so the last one stays.
    EXPECT_EQ(feature->GetRange(), 2.0);
    const std::string first = two[0].first, second = two[24].first;
    EXPECT_NE(first.find("_Range-1::Low Dependence Emphasis"), std::string::npos) << first;
    EXPECT_NE(second.find("_Range-2::Low Dependence Emphasis"), std::string::npos) << second;
    EXPECT_EQ(two[19].second, 8);
    // The second block starts at 24, and at range 2 a 2-D box has 5 * 5 - 1 = 24 neighbours.
    EXPECT_EQ(two[24 + 19].second, 24);

    // Range 1.9 uses radius 1, and the encoding keeps the 1.9.
    feature->SetRange(1.9);
    const FeatureValueList fractional = feature->CalculateFeatures(NumberedImage(), FullMask());
    EXPECT_NE(fractional[0].first.find("_Range-1.9::"), std::string::npos) << fractional[0].first;
    for (std::size_t v = 0; v < 24; ++v)
      EXPECT_EQ(fractional[v].second, two[v].second) << two[v].first;
  }

  TEST(GIFNeighbouringGreyLevelDependenceFeature, RangesOutsideZeroToTheLargestIntAreRefused)
  {
    // 2147483648 is one more than the largest 32-bit int. The -0.5 would be cut to radius 0, so
    // the check has to look at the value before it is cut.
    for (const char *text : {"-1", "2147483648", "1e10", "1;-0.5"})
    {
      auto feature = GIFNeighbouringGreyLevelDependenceFeature::New();
      ParameterMap parameter = SwitchedOn();
      parameter["ngld::range"] = us::Any(std::string(text));
      feature->SetParameter(parameter);
      FeatureValueList list;
      quolog::ScopedCapture log;
      try
      {
        feature->CalculateFeaturesUsingParameters(NumberedImage(), nullptr, FullMask(), list);
        // Records the failure without leaving the test, so the other texts are still tried.
        ADD_FAILURE() << "no exception for \"" << text << "\"";
      }
      catch (const vexo::Exception &e)
      {
        // rfind with position 0 matches only at the start, so this asks whether the description
        // begins with the expected text and leaves the rest open.
        EXPECT_EQ(std::string(e.GetDescription()).rfind(std::string("Option \"ngld::range\"") + vexo::DependenceRangeText, 0), 0u)
          << e.GetDescription();
      }
      // For "1;-0.5" the first range is fine, yet nothing may be added or logged: all ranges are
      // checked before the first one is calculated.
      EXPECT_TRUE(list.empty()) << text;
      EXPECT_TRUE(log.Messages().empty()) << text;
    }
    auto feature = GIFNeighbouringGreyLevelDependenceFeature::New();
    // NaN is neither below 0 nor above the maximum, so a check for values outside the limits alone
    // would let it pass.
    feature->SetRange(NaN);
    EXPECT_THROW(feature->CalculateFeatures(NumberedImage(), FullMask()), vexo::Exception);
    // Range 0 is valid.
    feature->SetRange(0);
    EXPECT_EQ(feature->CalculateFeatures(NumberedImage(), FullMask())[19].second, 0);
  }

  TEST(GIFNeighbouringGreyLevelDependenceFeature, RefusedInputs)
  {
    auto feature = GIFNeighbouringGreyLevelDependenceFeature::New();
    const auto image = MakeImage<short, 2>({3, 3}, std::vector<short>(9, 1));
    try
    {
      // The limits are given, so the intensity range does not have to be found from image and
      // mask, and the size error expected below is the one of the dependence calculation. The
      // settings stay on for the later cases.
      feature->SetMinimumIntensity(0);
      feature->SetUseMinimumIntensity(true);
      feature->SetMaximumIntensity(4);
      feature->SetUseMaximumIntensity(true);
      feature->CalculateFeatures(image, MakeImage<unsigned char, 2>({3, 2}, std::vector<unsigned char>(6, 1)));
      ADD_FAILURE() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()),
                std::string(vexo::DependenceMaskSizeText) + "3x2" + vexo::MaskSizeImageText + "3x3");
    }

    auto typed4 = itk::Image<short, 4>::New();
    typed4->SetRegions(itk::Size<4>{{2, 2, 2, 2}});
    typed4->Allocate();
    typed4->FillBuffer(1);
    vexo::Image::Pointer image4;
    vexo::ItkImageToVexoImage(typed4.GetPointer(), image4);
    // The image is its own mask, so the sizes agree and the four dimensions are the only reason to
    // refuse.
    EXPECT_THROW(feature->CalculateFeatures(image4, image4), vexo::AccessByItkException);

    // A 3-D unsigned int image runs.
    const auto list = feature->CalculateFeatures(MakeImage<unsigned int, 3>({2, 2, 2}, std::vector<unsigned int>(8, 3000000000u)),
                                                 MakeImage<unsigned char, 3>({2, 2, 2}, std::vector<unsigned char>(8, 1)));
    ASSERT_EQ(list.size(), 24u);
    // The expected size is 26 although a 2x2x2 volume offers each voxel only 7 neighbours. The
    // intensity 3000000000 does not fit a signed 32-bit int.
    EXPECT_EQ(list[19].second, 26);
  }

  TEST(GIFNeighbouringGreyLevelDependenceFeature, NamesOptionsAndHierarchy)
  {
    auto feature = GIFNeighbouringGreyLevelDependenceFeature::New();
    EXPECT_EQ(feature->GetShortName(), "ngld");
    EXPECT_EQ(feature->GetLongName(), "neighbouring-grey-level-dependence");
    EXPECT_EQ(feature->GetFeatureClassName(), "Neighbouring Grey Level Dependence");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFNeighbouringGreyLevelDependenceFeature");
    const auto hierarchy = feature->GetClassHierarchy();
    ASSERT_GE(hierarchy.size(), 2u);
    EXPECT_EQ(hierarchy[0], "GIFNeighbouringGreyLevelDependenceFeature");
    EXPECT_EQ(hierarchy[1], "AbstractGlobalImageFeature");
    EXPECT_TRUE(feature->GetFeatureNames().empty());
    EXPECT_EQ(feature->GetDirection(), 0);

    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto arguments = parser.getArgumentList();
    // The order matters to the indexes below: the switch, then the range, then the quantifier's
    // options under the same "ngld" prefix.
    ASSERT_EQ(arguments.size(), 8u); // the switch, the range and six quantifier options
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("longarg")), "neighbouring-grey-level-dependence");
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("shortarg")), "ngld");
    EXPECT_EQ(us::any_cast<int>(arguments[0].at("valuetype")), 1);
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("arglabel")), "Calculate Neighbouring Grey Level Dependence Features");
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("arghelp")), "Calculate Neighbouring grey level dependence based features");
    EXPECT_EQ(us::any_cast<std::string>(arguments[1].at("longarg")), "ngld::range");
    EXPECT_EQ(us::any_cast<std::string>(arguments[1].at("shortarg")), "ngld::range");
    EXPECT_EQ(us::any_cast<int>(arguments[1].at("valuetype")), 0);
    EXPECT_EQ(us::any_cast<std::string>(arguments[1].at("arglabel")), "NGLD Range");
    EXPECT_EQ(us::any_cast<std::string>(arguments[1].at("arghelp")), "Define the range that is used (Semicolon-separated)");
    EXPECT_EQ(us::any_cast<std::string>(arguments[2].at("longarg")), "ngld::minimum");
    for (const auto &argument : arguments)
      EXPECT_TRUE(us::any_cast<bool>(argument.at("optional")));
  }

  // Both "ngld" classes on one parser, in either order: the range is registered once, "-ngld" is the switch of
  // the class registered first, and one range value reaches both.
  TEST(GIFNeighbouringGreyLevelDependenceFeature, SharesTheRangeOptionWithTheDifferenceClass)
  {
    for (const bool dependenceFirst : {true, false})
    {
      vexoCommandLineParser parser;
      // The first prefix is for long names, the second for short ones; the command line below uses
      // both.
      parser.setArgumentPrefix("--", "-");
      auto dependence = GIFNeighbouringGreyLevelDependenceFeature::New();
      auto difference = vexo::GIFNeighbourhoodGreyLevelDifference::New();
      if (dependenceFirst)
      {
        ASSERT_NO_THROW(dependence->AddArguments(parser));
        ASSERT_NO_THROW(difference->AddArguments(parser));
      }
      else
      {
        ASSERT_NO_THROW(difference->AddArguments(parser));
        ASSERT_NO_THROW(dependence->AddArguments(parser));
      }
      int ranges = 0;
      for (const auto &argument : parser.getArgumentList())
        ranges += us::any_cast<std::string>(argument.at("longarg")) == "ngld::range" ? 1 : 0;
      EXPECT_EQ(ranges, 1);
      // In the other order "-ngld" would turn on the difference class, so the command line below
      // fits only this one.
      if (!dependenceFirst)
        continue;
      bool ok = false;
      const ParameterMap parsed = parser.parseArguments(
        {"program", "-ngld", "-ngld::range", "2", "--NeighbourhoodGreyLevelDifference", "1"}, &ok);
      ASSERT_TRUE(ok);
      EXPECT_EQ(parsed.count("neighbouring-grey-level-dependence"), 1u);
      EXPECT_EQ(parsed.count("NeighbourhoodGreyLevelDifference"), 1u);
      EXPECT_EQ(parsed.at("ngld::range").ToString(), "2");
    }
  }

  TEST(GIFNeighbouringGreyLevelDependenceFeature, SettersMarkChangesCopiesKeepRangeAndAlpha)
  {
    auto feature = GIFNeighbouringGreyLevelDependenceFeature::New();
    EXPECT_EQ(feature->GetRange(), 1.0);
    EXPECT_EQ(feature->GetAlpha(), 0);
    const auto time = feature->GetMTime();
    feature->SetRange(1.0);
    feature->SetAlpha(0);
    // Setting a value that is already there must not count as a change, or everything that depends
    // on the modification time would be seen as outdated.
    EXPECT_EQ(feature->GetMTime(), time);
    feature->SetRange(NaN);
    EXPECT_GT(feature->GetMTime(), time);
    const auto afterNaN = feature->GetMTime();
    feature->SetRange(NaN);
    // NaN differs from itself, so setting it again counts as a change each time.
    EXPECT_GT(feature->GetMTime(), afterNaN);
    feature->SetRange(3);
    feature->SetAlpha(4);

    GIFNeighbouringGreyLevelDependenceFeature::Pointer copy = new GIFNeighbouringGreyLevelDependenceFeature(*feature);
    // The new object starts with one reference and the smart pointer adds another. This gives back
    // the first; without it the object would never be freed.
    copy->UnRegister();
    EXPECT_EQ(copy->GetRange(), 3.0);
    EXPECT_EQ(copy->GetAlpha(), 4);
    auto clone = feature->Clone();
    // Clone makes a fresh object with default settings, unlike the copy constructor above, which
    // carries range and alpha over.
    EXPECT_EQ(clone->GetRange(), 1.0);
    EXPECT_EQ(clone->GetAlpha(), 0);
  }
} // namespace
