// Runs the built feature-class test driver with the neighbourhood grey-level difference class on a small
// volume written into a temporary folder and checks the table's columns and values.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  // A 5x5x5 volume of zeros with 26 at its centre, inside a full mask. The 27 voxels of the inner 3x3x3 block
  // have all 26 neighbours: the centre has the neighbour mean 0 (difference 26), each of the other 26 has the
  // centre among its neighbours, mean 26 / 26 = 1 (difference 1). So N = 27 voxels in two grey levels, 26 of
  // grey level 0 with the difference sum 26 and 1 of grey level 26 with the sum 26: S = 52, P = (26 26 + 26) / 27
  // = 26, Coarseness 1 / 26 for any bin count.
  // With B bins of width w = 26 / B the two levels sit in the first and the last bin, centres w / 2 and 26 - w / 2,
  // d = 26 - w apart; the other B - 2 bins are empty and take part in Busyness and Strength only:
  //   Contrast   = 1 / (2 1) (2 26 d^2) / 27 / 27 (52 / 27 / 27)
  //   Busyness   = 26 / B' / 27, B' = 2 |b - a| + 2 (B - 2) (a + b), a = 26 w / 2, b = 26 - w / 2
  //   Complexity = 2 (26 26 + 26 1) d / 27 / 27 / 27 = 52 d / 729
  //   Strength   = T / 27 / 52, T = 2 (26 + 1) w^2 sum(k^2, k = 0 .. B - 1) (the bin centres are (k + 1/2) w)
  std::vector<double> Expected(int bins)
  {
    const double w = 26.0 / bins;
    const double d = 26 - w;
    const double a = 26 * w / 2;
    const double b = 26 - w / 2;
    double squares = 0;
    for (int k = 0; k < bins; ++k)
      squares += static_cast<double>(k) * k;
    const double busynessSum = 2 * std::abs(b - a) + 2.0 * (bins - 2) * (a + b);
    return {1.0 / 26, 26 * d * d / 729 * (52.0 / 729), 26 / busynessSum / 27, 52 * d / 729,
            2 * 27 * w * w * squares / 27 / 52};
  }

  TEST(NeighbourhoodGreyLevelDifferenceDriver, TwoRangesGiveTwoGroupsOfFiveUnprefixedColumns)
  {
    vexotest::ScratchFolder scratch("greyleveldifferencedriver-test");
    const fs::path root = scratch.Path();
    drivertest::WriteImageBy<short>(root / "image.nrrd", itk::Size<3>{{5, 5, 5}}, [](const itk::Index<3> &i) {
      return i[0] == 2 && i[1] == 2 && i[2] == 2 ? 26 : 0;
    });
    drivertest::WriteImage<unsigned char>(root / "mask.nrrd", itk::Size<3>{{5, 5, 5}}, std::vector<unsigned char>(125, 1));

    const auto run = vexotest::RunProgram(root, FEATURE_TEST_DRIVER,
                                          {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv",
                                           "--NeighbourhoodGreyLevelDifference", "1", "--ngld::range", "1;2.9", "--header"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto [names, values] = drivertest::ReadHeaderAndRow(root / "table.csv");
    ASSERT_EQ(names.size(), 10u + 2); // description and end marker around the features
    ASSERT_EQ(values.size(), names.size());

    const char *const features[] = {"Coarseness", "Contrast", "Busyness", "Complexity", "Strength"};
    const std::vector<std::pair<std::string, int>> groups = {{"256", 256}, {"2", 2}};
    for (std::size_t g = 0; g < groups.size(); ++g)
    {
      const std::vector<double> expected = Expected(groups[g].second);
      for (std::size_t f = 0; f < 5; ++f)
      {
        const std::size_t column = 1 + 5 * g + f;
        EXPECT_EQ(names[column], "NeighbourhoodGreyLevelDifference (" + groups[g].first + ") " + features[f] + " Means");
        EXPECT_NEAR(std::stod(values[column]), expected[f], 1e-5 * std::abs(expected[f])) << names[column];
      }
    }
    // Range 2.9: two bins of width 13, d = 13, B' = 2 |169 - 19.5|, T = 2 27 169.
    EXPECT_NEAR(Expected(2)[2], 26.0 / 299 / 27, 1e-15);
    EXPECT_NEAR(Expected(2)[4], 6.5, 1e-12);
  }
} // namespace
