// Runs the built feature-class test driver with the distance-zone class on a small image written into a
// temporary folder, with and without a morphological mask, and checks the table's columns and values.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  const std::string Prefix = "Grey Level Distance Zone::";

  std::map<std::string, double> ValuesByName(const drivertest::HeaderAndRow &table)
  {
    std::map<std::string, double> byName;
    for (std::size_t k = 1; k + 1 < table.header.size(); ++k)
      byName[table.header[k]] = std::stod(table.row[k]);
    return byName;
  }

  // A 7x5 image, columns 0 to 3 of value 1 and 4 to 6 of value 2, inside a full mask. Without background the
  // distances run to the image edge, so both zones lie at distance 1. The morphological mask leaves columns 5
  // and 6 out: the first zone's nearest voxel to them (column 3) is 2 away; the second zone reaches into them,
  // lies at distance 0 and is left out with a warning.
  TEST(GreyLevelDistanceZoneDriver, NineteenColumnsAndTheMorphologicalMask)
  {
    vexotest::ScratchFolder scratch("distancezonedriver-test");
    const fs::path root = scratch.Path();
    drivertest::WriteImageBy<short>(root / "image.nrrd", itk::Size<2>{{7, 5}},
                                    [](const itk::Index<2> &i) { return i[0] < 4 ? 1 : 2; });
    drivertest::WriteImage<unsigned char>(root / "mask.nrrd", itk::Size<2>{{7, 5}}, std::vector<unsigned char>(35, 1));
    drivertest::WriteImageBy<unsigned char>(root / "morph.nrrd", itk::Size<2>{{7, 5}},
                                            [](const itk::Index<2> &i) { return i[0] < 5 ? 1 : 0; });

    const std::vector<std::string> common = {"-i", "image.nrrd", "-m", "mask.nrrd", "--header", "--distance-zone"};
    std::vector<std::string> plain = common, morph = common;
    plain.insert(plain.end(), {"-o", "plain.csv"});
    morph.insert(morph.end(), {"-o", "morph.csv", "--morph-mask", "morph.nrrd"});

    const auto plainRun = vexotest::RunProgram(root, FEATURE_TEST_DRIVER, plain);
    ASSERT_EQ(plainRun.exitCode, 0) << plainRun.err;
    const auto table = drivertest::ReadHeaderAndRow(root / "plain.csv");
    ASSERT_EQ(table.header.size(), 19u + 2);
    EXPECT_EQ(table.header[1], Prefix + "Small Distance Emphasis");
    EXPECT_EQ(table.header[18], Prefix + "Zone Distance Entropy");
    EXPECT_EQ(table.header[19], Prefix + "Grey Level Entropy");
    EXPECT_EQ(table.row[18], table.row[19]);
    const auto plainValues = ValuesByName(table);
    EXPECT_EQ(plainValues.at(Prefix + "Zone Distance Mean"), 1.0);
    EXPECT_NEAR(plainValues.at(Prefix + "Zone Percentage"), 2.0 / 35, 1e-7);
    EXPECT_EQ(plainRun.err.find("Warning"), std::string::npos) << plainRun.err;

    const auto morphRun = vexotest::RunProgram(root, FEATURE_TEST_DRIVER, morph);
    ASSERT_EQ(morphRun.exitCode, 0) << morphRun.err;
    const auto morphValues = ValuesByName(drivertest::ReadHeaderAndRow(root / "morph.csv"));
    EXPECT_EQ(morphValues.at(Prefix + "Zone Distance Mean"), 2.0);
    EXPECT_EQ(morphValues.at(Prefix + "Large Distance Emphasis"), 4.0);
    EXPECT_NEAR(morphValues.at(Prefix + "Zone Percentage"), 1.0 / 20, 1e-9);
    EXPECT_NE(morphRun.err.find("Warning: 1 zones of the mask (15 voxels) lie outside"), std::string::npos) << morphRun.err;
  }
} // namespace
