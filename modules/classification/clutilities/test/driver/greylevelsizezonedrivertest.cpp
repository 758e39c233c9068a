// Runs the built feature-class test driver with the size-zone class on a small image written into a
// temporary folder and checks the table's columns and values.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  // Rows 1 1 2 2 / 1 1 2 2 / 3 3 3 3 in three bins: three zones of 4 voxels, one per grey level.
  TEST(GreyLevelSizeZoneDriver, EighteenColumns)
  {
    vexotest::ScratchFolder scratch("sizezonedriver-test");
    const fs::path root = scratch.Path();
    drivertest::WriteImage<short>(root / "image.nrrd", itk::Size<2>{{4, 3}}, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 3, 3});
    drivertest::WriteImage<unsigned char>(root / "mask.nrrd", itk::Size<2>{{4, 3}}, std::vector<unsigned char>(12, 1));

    const auto run = vexotest::RunProgram(root, FEATURE_TEST_DRIVER,
                                          {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--header",
                                           "--grey-level-sizezone", "--glsz::bins", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto [names, values] = drivertest::ReadHeaderAndRow(root / "table.csv");
    // The features sit between the leading description column and the closing end marker, so they
    // occupy indices 1 to 18.
    ASSERT_EQ(names.size(), 18u + 2);
    ASSERT_EQ(values.size(), names.size());
    EXPECT_EQ(names[1], "Grey Level Size Zone::Small Zone Emphasis");
    EXPECT_EQ(names[18], "Grey Level Size Zone::Zone Size Entropy");
    std::map<std::string, double> byName;
    // Starting at 1 and stopping one short of the end skips those two outer columns, whose cells
    // are not feature values.
    for (std::size_t k = 1; k + 1 < names.size(); ++k)
    {
      ASSERT_EQ(names[k].rfind("Grey Level Size Zone::", 0), 0u) << names[k];
      // The prefix checked above is 22 characters long, so the map key is the bare feature name.
      byName[names[k].substr(22)] = std::stod(values[k]);
    }
    // Every zone has 4 voxels, so the mean of 1 / size^2 is 1/16, and the mean of size^2 below is
    // 16.
    EXPECT_NEAR(byName.at("Small Zone Emphasis"), 1.0 / 16, 1e-7);
    EXPECT_NEAR(byName.at("Large Zone Emphasis"), 16, 1e-5);
    // Mean of 1 / level^2 over the levels 1, 2 and 3, one zone each: about 0.4537.
    EXPECT_NEAR(byName.at("Low Grey Level Emphasis"), (1 + 1.0 / 4 + 1.0 / 9) / 3, 1e-6);
    // 3 zones over 12 voxels.
    EXPECT_NEAR(byName.at("Zone Percentage"), 0.25, 1e-7);
    // The mean level is 2, so the variance is (1 + 0 + 1) / 3.
    EXPECT_NEAR(byName.at("Grey Level Variance"), 2.0 / 3, 1e-6);
    EXPECT_NEAR(byName.at("Zone Size Variance"), 0, 1e-9);
    // Three equally likely combinations of level and size, p = 1/3 each, give log2(3), about
    // 1.585.
    EXPECT_NEAR(byName.at("Zone Size Entropy"), std::log2(3.0), 1e-5);
  }
} // namespace
