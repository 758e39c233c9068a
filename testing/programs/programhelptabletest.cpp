// Every program of the suite asked for help: "-h" alone prints its usage on standard output and
// exits 0, before it reads or writes anything. The programs without an option parser (the two
// configuration-driven classification programs and STAPLE) answer "--help" the same way and keep
// printing their usage on standard error, with exit code 1, when given no argument at all.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vexoprogramtesthelpers.h"
#include "vexotestparametername.h"

namespace
{
  namespace fs = std::filesystem;
  using ::testing::HasSubstr;

  struct HelpCase
  {
    const char *program;
    /** A text of this program's usage: an option of its own, or its title where the options are
     *  those of its neighbours. */
    const char *fragment;
    /** Has no option parser: its usage is its own text. */
    bool ownUsage = false;
  };

  const std::vector<HelpCase> &Cases()
  {
    static const std::vector<HelpCase> cases = {
      {"VexoCLVoxelFeatures", "--local-histogram2"},
      {"VexoCLVoxelClassification", "Usage: VexoCLVoxelClassification CONFIGURATION", true},
      {"VexoCLMultiForestPrediction", "Usage: VexoCLMultiForestPrediction CONFIGURATION", true},
      {"VexoCLSimpleVoxelClassification", "--forestSize"},
      {"VexoCLWeighter", "--prediction"},
      {"VexoRandomForestTraining", "--minsplitnodesize"},
      {"VexoNativeHeadCTSegmentation", "Native Head CT Segmentation"},
      {"VexoManualSegmentationEvaluation", "--csfmps"},
      {"VexoSingleImageArithmetic", "--expneg"},
      {"VexoImageAndValueArithmetic", "--image-right"},
      {"VexoTwoImageArithmetic", "--input-left"},
      {"VexoForwardWavelet", "--number-of-bands"},
      {"VexoMultiResolutionPyramid", "Multi-Resolution Pyramid"},
      {"VexoLaplacianOfGaussian", "--sigma"},
      {"VexoMaskRangeBasedFiltering", "--lower-limit"},
      {"VexoMaskOutlierFiltering", "Mask  Outlier filtering"},
      {"VexoResampleImage", "--round"},
      {"VexoResampleMask", "--interpolator-type"},
      {"VexoCLLungSegmentation", "Input folder: Input folder"},
      {"VexoCLResampleImageToReference", "--fix"},
      {"VexoRontixSimulationFromCT", "-zero_value"},
      {"VexoCLBrainMask", "--image2"},
      {"VexoCLPlanarFigureToNrrd", "--planar"},
      {"VexoCLPointSetToSegmentation", "--pointset"},
      {"VexoCLPolyToNrrd", "--polydata"},
      {"VexoCLNrrdToPoly", "Estimates a Mesh from a segmentation"},
      {"VexoCL2Dto3DImage", "Input file: Input file"},
      {"VexoCLRemoveEmptyVoxels", "--mask-input"},
      {"VexoCLStaple", "Usage: VexoCLStaple <output file> <segmentation>", true},
      {"VexoCLDicom2Nrrd", "--reader"},
      {"VexoCLRandomSampling", "--single-rate"},
      {"VexoCLSkullMask", "--image, -i <text> ..."},
      {"VexoCLOrvaneReg", "--interpolation"},
      {"VexoCLOverlayRoiCenterOfMass", "Image with Overlay Plotter"},
      {"VexoCLScreenshot", "--direction"},
      {"VexoCLFeatureTestDriver", "--morph-mask"},
    };
    return cases;
  }

  class ProgramHelp : public ::testing::TestWithParam<std::size_t>
  {
  protected:
    vexotest::ProgramRun Run(const std::vector<std::string> &arguments)
    {
      return vexotest::RunProgram(m_Folder.Path(), (fs::path(PROGRAM_FOLDER) / Cases().at(GetParam()).program).string(), arguments);
    }

    vexotest::ScratchFolder m_Folder{"programhelp"};
  };

  INSTANTIATE_TEST_SUITE_P(Programs, ProgramHelp, ::testing::Range<std::size_t>(0, Cases().size()),
                           [](const ::testing::TestParamInfo<std::size_t> &info) { return vexotest::ParameterName(Cases().at(info.param).program); });

  TEST_P(ProgramHelp, PrintsItsUsageOnStandardOutputAndExitsZero)
  {
    const HelpCase &c = Cases().at(GetParam());
    std::vector<std::vector<std::string>> requests = {{"-h"}};
    if (c.ownUsage)
      requests.push_back({"--help"});
    for (const auto &request : requests)
    {
      SCOPED_TRACE(request[0]);
      const vexotest::ProgramRun run = Run(request);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_THAT(run.out, HasSubstr(c.fragment));
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(vexotest::FolderSnapshot(m_Folder.Path()), (std::map<std::string, std::string>()));
    }
    if (!c.ownUsage)
      return;
    // a program without a parser still fails without arguments, its usage on standard error
    const vexotest::ProgramRun bare = Run({});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_THAT(bare.err, HasSubstr(c.fragment));
    EXPECT_EQ(bare.out.find("Usage:"), std::string::npos);
    EXPECT_EQ(vexotest::FolderSnapshot(m_Folder.Path()), (std::map<std::string, std::string>()));
  }

  // The usage of the configuration programs names how the lines after "+" are read.
  TEST(ConfigurationProgramHelp, NamesTheConfigurationLinesAndTheBlankRule)
  {
    vexotest::ScratchFolder folder("programhelp");
    for (const char *program : {"VexoCLVoxelClassification", "VexoCLMultiForestPrediction"})
    {
      SCOPED_TRACE(program);
      const vexotest::ProgramRun run = vexotest::RunProgram(folder.Path(), (fs::path(PROGRAM_FOLDER) / program).string(), {"--help"});
      EXPECT_THAT(run.out, HasSubstr("+ [Section] Key=Value"));
      EXPECT_THAT(run.out, HasSubstr("each \"_\" read as a blank"));
      EXPECT_THAT(run.out, HasSubstr("./-h"));
    }
  }
} // namespace
