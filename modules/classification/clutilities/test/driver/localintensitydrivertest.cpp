// Runs the built feature-class test driver with the local-intensity class on small volumes written into
// a temporary folder and checks the table's columns and values.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  // Background 1; (3,3,3) and (0,3,3) are 9 and masked; (6,6,6) is 5, masked, beside three unmasked 5s.
  // At 1 mm, range 3.1 takes the voxels up to 3 steps away (sqrt(10) = 3.16 is out): the local peak is
  // the border voxel's (76 + 16) / 76 = 23/19, the global peak the corner's (29 + 16) / 29 = 45/29 (the
  // class's own test works these counts out).
  class LocalIntensityDriver : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      const itk::Size<3> size{{7, 7, 7}};
      drivertest::WriteImageBy<short, 3>(m_Root / "image.nrrd", size, [](const itk::Index<3> &i) {
        if ((i[0] == 3 || i[0] == 0) && i[1] == 3 && i[2] == 3)
          return 9;
        return i[0] + i[1] + i[2] >= 17 && i[0] >= 5 && i[1] >= 5 && i[2] >= 5 ? 5 : 1;
      });
      drivertest::WriteImageBy<unsigned char, 3>(m_Root / "mask.nrrd", size, [](const itk::Index<3> &i) {
        if ((i[0] == 3 || i[0] == 0) && i[1] == 3 && i[2] == 3)
          return 1;
        return i[0] == 6 && i[1] == 6 && i[2] == 6 ? 1 : 0;
      });
      drivertest::WriteImage<short, 2>(m_Root / "flat.nrrd", itk::Size<2>{{3, 3}}, std::vector<short>(9, 1));
      drivertest::WriteImage<unsigned char, 2>(m_Root / "flatmask.nrrd", itk::Size<2>{{3, 3}}, std::vector<unsigned char>(9, 1));
    }

    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Root, FEATURE_TEST_DRIVER, arguments);
    }

    vexotest::ScratchFolder m_Scratch{"localintensity-driver-test"};
    fs::path m_Root = m_Scratch.Path();
  };

  TEST_F(LocalIntensityDriver, WritesTheTwoPeaks)
  {
    const auto run = Run({"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--local-intensity",
                          "--loci::range", "3.1", "--header"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto [names, values] = drivertest::ReadHeaderAndRow(m_Root / "table.csv");
    ASSERT_EQ(names, (std::vector<std::string>{"Description", "Local Intensity::2. Local Intensity Peak",
                                               "Local Intensity::2. Global Intensity Peak", "EndOfMeasurement"}));
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(std::stod(values[1]), 23.0 / 19, 1e-5);
    EXPECT_NEAR(std::stod(values[2]), 45.0 / 29, 1e-5);
  }

  TEST_F(LocalIntensityDriver, EncodesTheRangeInTheNames)
  {
    const auto run = Run({"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--local-intensity",
                          "--encode-parameter-in-name", "--header"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto [names, values] = drivertest::ReadHeaderAndRow(m_Root / "table.csv");
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[1], "Local Intensity::Range-6.2::2. Local Intensity Peak");
    EXPECT_EQ(names[2], "Local Intensity::Range-6.2::2. Global Intensity Peak");
  }

  TEST_F(LocalIntensityDriver, TwoDimensionalImageAddsNothingAndAZeroRangeFails)
  {
    const auto flat = Run({"-i", "flat.nrrd", "-m", "flatmask.nrrd", "-o", "flat.csv", "--local-intensity", "--header"});
    ASSERT_EQ(flat.exitCode, 0) << flat.err;
    EXPECT_EQ(drivertest::ReadHeaderAndRow(m_Root / "flat.csv").header,
              (std::vector<std::string>{"Description", "EndOfMeasurement"}));

    const auto zero = Run({"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "zero.csv", "--local-intensity", "--loci::range", "0"});
    EXPECT_NE(zero.exitCode, 0);
    EXPECT_NE(zero.err.find("the range must be a finite value above 0"), std::string::npos) << zero.err;
    EXPECT_FALSE(fs::exists(m_Root / "zero.csv"));
  }
} // namespace
