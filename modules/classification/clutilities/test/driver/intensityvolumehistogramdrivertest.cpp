// Runs the built feature-class test driver with the intensity-volume histogram class on a small image
// written into a temporary folder and checks the table's columns and values.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  // Eight voxels 0.5, 0.5, 0.5, 0.5, 1.5, 1.5, 2.5, 3.5 in four bins of size 1 from 0: V = 1, 0.5, 0.25,
  // 0.125 (the class's own test works the seven values out).
  TEST(IntensityVolumeHistogramDriver, WritesTheSevenValues)
  {
    vexotest::ScratchFolder scratch("ivh-driver-test");
    const fs::path root = scratch.Path();
    drivertest::WriteImage<float, 2>(root / "image.nrrd", itk::Size<2>{{4, 2}}, {0.5f, 0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 2.5f, 3.5f});
    drivertest::WriteImage<unsigned char, 2>(root / "mask.nrrd", itk::Size<2>{{4, 2}}, std::vector<unsigned char>(8, 1));

    const auto run = vexotest::RunProgram(root, FEATURE_TEST_DRIVER,
                                          {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--intensity-volume-histogram",
                                           "--ivoh::minimum", "0", "--ivoh::maximum", "4", "--ivoh::bins", "4", "--header"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto [names, values] = drivertest::ReadHeaderAndRow(root / "table.csv");
    const std::vector<std::string> expectedNames = {
      "Description",
      "Intensity Volume Histogram::Volume fraction at 0.10 intensity",
      "Intensity Volume Histogram::Volume fraction at 0.90 intensity",
      "Intensity Volume Histogram::Intensity at 0.10 volume",
      "Intensity Volume Histogram::Intensity at 0.90 volume",
      "Intensity Volume Histogram::Difference volume fraction at 0.10 and 0.90 intensity",
      "Intensity Volume Histogram::Difference intensity at 0.10 and 0.90 volume",
      "Intensity Volume Histogram::Area under IVH curve",
      "EndOfMeasurement"};
    ASSERT_EQ(names, expectedNames);
    ASSERT_EQ(values.size(), names.size());
    const double expected[] = {0.5, 0.125, 4.5, 1.5, 0.375, 3.0, 0.4375};
    for (std::size_t i = 0; i < 7; ++i)
      EXPECT_DOUBLE_EQ(std::stod(values[i + 1]), expected[i]) << names[i + 1];
  }
} // namespace
