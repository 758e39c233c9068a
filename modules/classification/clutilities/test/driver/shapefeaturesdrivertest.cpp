// Runs the built feature-class test driver with the three shape classes on a block of voxels written
// into a temporary folder and checks the table's columns, a few values worked out by hand and the one
// standard-output line of the density class. A mask of another size is refused by the driver
// itself, before any class runs.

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
  /** How many of `names` start with `prefix`. */
  std::size_t CountPrefixed(const std::vector<std::string> &names, const std::string &prefix)
  {
    std::size_t count = 0;
    for (const auto &name : names)
      count += name.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }

  std::string ValueOf(const drivertest::HeaderAndRow &table, const std::string &name)
  {
    for (std::size_t i = 0; i < table.header.size() && i < table.row.size(); ++i)
      if (table.header[i] == name)
        return table.row[i];
    ADD_FAILURE() << "no column " << name;
    return "nan";
  }

  /** 1 inside the 6 x 4 x 2 block starting at voxel (1, 1, 1) of an 8 x 6 x 4 image. */
  bool InBlock(const itk::Index<3> &i) { return i[0] >= 1 && i[0] <= 6 && i[1] >= 1 && i[1] <= 4 && i[2] >= 1 && i[2] <= 2; }

  TEST(ShapeFeaturesDriver, WritesTheThreeClassesAndOneEllipsoidLine)
  {
    vexotest::ScratchFolder scratch("shape-driver-test");
    const fs::path root = scratch.Path();
    const itk::Size<3> size = {{8, 6, 4}};
    drivertest::WriteImageBy<short, 3>(root / "image.nrrd", size, [](const itk::Index<3> &i) { return 10 * i[0] + i[1]; });
    drivertest::WriteImageBy<unsigned char, 3>(root / "mask.nrrd", size, [](const itk::Index<3> &i) { return InBlock(i) ? 1 : 0; });

    const auto run = vexotest::RunProgram(root, FEATURE_TEST_DRIVER,
                                          {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--volume",
                                           "--curvature", "--volume-density", "--header"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The log shares standard output; the ellipsoid line stands on a line of its own, once.
    std::size_t lines = 0;
    for (std::size_t at = run.out.find("\nInitialize Q \n"); at != std::string::npos; at = run.out.find("\nInitialize Q \n", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1u) << run.out;
    const auto table = drivertest::ReadHeaderAndRow(root / "table.csv");
    ASSERT_EQ(table.row.size(), table.header.size());
    EXPECT_EQ(CountPrefixed(table.header, "Volumetric Features::"), 38u);
    EXPECT_EQ(CountPrefixed(table.header, "Curvature Feature::"), 44u);
    EXPECT_EQ(CountPrefixed(table.header, "Morphological Density::"), 13u);
    EXPECT_EQ(table.header.size(), 38u + 44u + 13u + 2u);

    // Voxel volume 48; mesh volume 48 less the bevels of the marching-cubes surface along the
    // block's edges and at its corners: 128/3. The hull of a convex mesh is the mesh itself. The
    // table holds six significant digits.
    EXPECT_DOUBLE_EQ(std::stod(ValueOf(table, "Volumetric Features::Volume (voxel based)")), 48.0);
    EXPECT_NEAR(std::stod(ValueOf(table, "Volumetric Features::Volume (mesh based)")), 128.0 / 3, 1e-4);
    EXPECT_NEAR(std::stod(ValueOf(table, "Morphological Density::Volume density axis-aligned bounding box")),
                (128.0 / 3) / 48, 1e-5);
    EXPECT_NEAR(std::stod(ValueOf(table, "Morphological Density::Volume density convex hull")), 1.0, 1e-5);
  }
} // namespace
