// Runs the built feature-class test driver with the neighbourhood grey-tone difference class on a
// small image written into a temporary folder and checks the table's columns and values.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  // The 5x4 picture of the class's own test, with levels equal to the intensities 1 to 3 (three bins
  // of size 1 from 1), where the five values are worked out.
  TEST(GreyToneDifferenceDriver, WritesTheFiveValues)
  {
    vexotest::ScratchFolder scratch("ngtd-driver-test");
    const fs::path root = scratch.Path();
    drivertest::WriteImage<short, 2>(root / "image.nrrd", itk::Size<2>{{5, 4}},
                                     {1, 2, 1, 1, 1, 3, 3, 1, 2, 1, 2, 1, 1, 1, 1, 1, 3, 1, 1, 1});
    drivertest::WriteImage<unsigned char, 2>(root / "mask.nrrd", itk::Size<2>{{5, 4}},
                                             {1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0});

    const auto run = vexotest::RunProgram(
      root, FEATURE_TEST_DRIVER,
      {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--neighbourhood-grey-tone-difference", "--ngtd::minimum",
       "1", "--ngtd::maximum", "4", "--ngtd::bins", "3", "--ngtd::range", "1", "--header"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto [names, values] = drivertest::ReadHeaderAndRow(root / "table.csv");
    const std::string p = "Neighbourhood Grey Tone Difference::";
    ASSERT_EQ(names, (std::vector<std::string>{"Description", p + "Coarsness", p + "Contrast", p + "Busyness",
                                               p + "Complexity", p + "Strength", "EndOfMeasurement"}));
    ASSERT_EQ(values.size(), names.size());
    const double expected[] = {490.0 / 1011, 13787.0 / 72030, 337.0 / 280, 12403.0 / 4900, 1160.0 / 811};
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_NEAR(std::stod(values[i + 1]), expected[i], 1e-5 * expected[i]) << names[i + 1];
  }
} // namespace
