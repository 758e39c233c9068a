// VexoCLVoxelClassification with point-based weighting, end to end: the weights it estimates from
// the training patient's test mask must move the forest's leaves towards the test patients.
//
// One feature F, 16 x 16 x 4 voxels. The training patient pat1 has F = x + 0.5 (plus a little
// noise) and every voxel labelled; in column x, 1/8, 7/8 or 3/8 of the voxels are class 2 for
// x < 4, 4 <= x < 12 and x >= 12, so the classes overlap everywhere. Its test mask marks x >= 12,
// the part that looks like the test patient pat2, whose F lies in 12.5 to 15.5 only. Trees are
// stumps (depth 1).
//
// Unweighted, the best cut is at 4 (mean Gini 0.365; 0.404 at 3, 0.417 at 5, 0.469 at 12), so
// every pat2 voxel falls in the leaf of x >= 4 and gets P(class 2) = (8 * 7/8 + 4 * 3/8) / 12 =
// 17/24. Weighted, the voxels of x < 12 weigh almost nothing, the cut moves to 12 and pat2 gets
// close to 3/8.

#include <algorithm>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classificationtestvolumes.h"
#include "vexoimagetesthelpers.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"

namespace
{
  namespace fs = std::filesystem;
  using classificationtest::SizeX;
  using classificationtest::SizeY;
  using classificationtest::SizeZ;

  /** How many of the 16 voxels of a row of column x are class 2 (the others are class 1). */
  int ClassTwoRows(int x) { return x < 4 ? 2 : x < 12 ? 14 : 6; }

  /** A raw NRRD of the NRRD type `type` (T in memory) with the value f(x, y) in every slice. */
  template <typename T, typename F>
  void WriteVolume(const fs::path &path, const char *type, F f)
  {
    classificationtest::WriteNrrd(path, type, classificationtest::Volume<T>([&](int x, int y, int) { return f(x, y); }));
  }

  const char *const Configuration = R"([General]
Patient Collection = coll.xml
Forest Path = out/model.forest
Output Folder = out/result
{Training Group}
pat1
{Test Group}
pat2
{Modalities}
F
{Output Filter}
prob1
[Data]
Training Mask = TRAIN
Complete Training Mask = TRAIN
Test Mask = TEST
Result Mask = RESULT
Result Propability = prob
[Forest]
File to write data to = unused
Number of Trees = 20
Maximum Tree Depth = 1
Samples per Tree = 1
Precision = 0
Weight Lambda = 0
[Evaluation]
Statistic output file = out/stats.txt
Statistic short output file = out/short.csv
Index for short file = run
{LabelsA}
1
{LabelsB}
2
)";

  class PointWeighting : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      const fs::path &root = m_Folder.Path();
      std::mt19937 engine(7);
      std::uniform_real_distribution<double> noise(-0.2, 0.2);
      const auto label = [](int x, int y) { return y < ClassTwoRows(x) ? 2 : 1; };
      WriteVolume<double>(root / "pat1/F.nrrd", "double", [&](int x, int) { return x + 0.5 + noise(engine); });
      WriteVolume<double>(root / "pat2/F.nrrd", "double", [&](int x, int) { return 12.5 + x / 5.0 + noise(engine) / 4.0; });
      WriteVolume<unsigned char>(root / "pat1/TEST.nrrd", "uchar", [](int x, int) { return x >= 12; });
      WriteVolume<unsigned char>(root / "pat2/TEST.nrrd", "uchar", [](int, int) { return 1; });
      for (const char *patient : {"pat1", "pat2"})
      {
        WriteVolume<unsigned char>(root / patient / "TRAIN.nrrd", "uchar", label);
        // the gold standard the evaluation needs: the labels of a column of x >= 12
        WriteVolume<unsigned char>(root / patient / "GTV.nrrd", "uchar", [&](int, int y) { return label(12, y); });
      }
      std::ofstream collection(root / "coll.xml");
      collection << "<col name=\"coll\" >\n";
      for (const std::string patient : {"pat1", "pat2"})
      {
        collection << "<subcol name=\"" << patient << "\" filepath=\"\" id=\"" << patient << "\" >\n<data name=\"" << patient
                   << "\" filepath=\"\" id=\"" << patient << "\" >\n";
        for (const std::string item : {"F", "TRAIN", "TEST", "GTV"})
          collection << "<item name=\"" << item << "\" filepath=\"\" link=\"" << patient << "/" << item << ".nrrd\" />\n";
        collection << "</data>\n</subcol>\n";
      }
      collection << "</col>\n";
      fs::create_directories(root / "out");
      std::ofstream(root / "run.ini") << Configuration;
    }

    /** Trains and classifies once; the mean probability of class 2 over pat2's voxels (all of
     *  them are test voxels). */
    double MeanClassTwoProbability(const std::vector<std::string> &extra)
    {
      std::vector<std::string> arguments = {"run.ini", "+", "[Forest]"};
      arguments.insert(arguments.end(), extra.begin(), extra.end());
      const vexotest::ProgramRun run = vexotest::RunProgram(m_Folder.Path(), VOXEL_CLASSIFICATION_PROGRAM, arguments);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      const fs::path result = m_Folder.Path() / "out/result";
      std::smatch link;
      const std::string xml = vexotest::ReadFile(result / "result_collection.xml");
      if (!std::regex_search(xml, link, std::regex("<item name=\"prob1\"[^>]* link=\"([^\"]+)\"")))
      {
        ADD_FAILURE() << "no prob1 in the result collection:\n" << xml;
        return -1.0;
      }
      const vexo::Image::Pointer image = vexo::IOUtil::Load<vexo::Image>((result / link[1].str()).string());
      const std::vector<double> voxels = vexotest::ImageVoxels<double>(image.GetPointer());
      EXPECT_EQ(voxels.size(), static_cast<std::size_t>(SizeX * SizeY * SizeZ));
      double sum = 0.0;
      for (double p : voxels)
        sum += p;
      return voxels.empty() ? -1.0 : sum / static_cast<double>(voxels.size());
    }

    vexotest::ScratchFolder m_Folder{"clpointweighting"};
  };

  TEST_F(PointWeighting, MovesTheLeavesTowardsTheTestPatients)
  {
    std::vector<double> unweighted;
    for (int i = 0; i < 3; ++i)
      unweighted.push_back(MeanClassTwoProbability({}));
    const double weighted = MeanClassTwoProbability({"Use_point-based_weighting=1"});
    SCOPED_TRACE(::testing::Message() << "unweighted " << unweighted[0] << ", " << unweighted[1] << ", " << unweighted[2]
                                      << "; weighted " << weighted);
    const auto [lowest, highest] = std::minmax_element(unweighted.begin(), unweighted.end());
    const double spread = *highest - *lowest;
    double mean = 0.0;
    for (double p : unweighted)
      mean += p / 3.0;

    // The forest draws its samples anew in every run: only a change beyond that noise counts.
    EXPECT_GT(mean - weighted, spread);
    EXPECT_NEAR(mean, 17.0 / 24.0, 0.03);
    EXPECT_NEAR(weighted, 3.0 / 8.0, 0.06);
  }
} // namespace
