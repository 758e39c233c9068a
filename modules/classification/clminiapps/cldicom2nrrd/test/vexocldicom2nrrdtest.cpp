// Runs the built VexoCLDicom2Nrrd on a folder of two DICOM series and checks the files it names
// after its output path. Its failures are in the small tools' error table.

#include "smalltooltesthelpers.h"
#include "vexotestparametername.h"

#include <set>

using namespace smalltooltest;

namespace
{
  struct Conversion
  {
    const char *name;
    Arguments arguments;
    std::vector<std::string> files; // relative to the run's folder
  };

  const std::vector<Conversion> &Conversions()
  {
    static const std::vector<Conversion> conversions = {
      {"folder and extension", {"-i", "dicom", "-o", "out/ct.nrrd"}, {"out/ct.nrrd", "out/ct_1.nrrd"}},
      {"backslash and double extension", {"-i", "dicom", "-o", "out\\ct.nii.gz"}, {"out/ct.nii.gz", "out/ct_1.nii.gz"}},
      {"working folder", {"-i", "dicom", "-o", "ct.nrrd"}, {"ct.nrrd", "ct_1.nrrd"}},
      {"named reader", {"-i", "dicom", "-o", "out/ct.nrrd", "-r", "DICOM image"}, {"out/ct.nrrd", "out/ct_1.nrrd"}},
    };
    return conversions;
  }

  class Dicom2Nrrd : public SmallToolTest, public ::testing::WithParamInterface<std::size_t>
  {
  };

  INSTANTIATE_TEST_SUITE_P(Outputs, Dicom2Nrrd, ::testing::Range<std::size_t>(0, Conversions().size()),
                           [](const ::testing::TestParamInfo<std::size_t> &info) { return vexotest::ParameterName(Conversions().at(info.param).name); });

  TEST_P(Dicom2Nrrd, WritesEverySeriesUnderTheOutputName)
  {
    const Conversion &conversion = Conversions().at(GetParam());
    fs::create_directory(Path("dicom"));
    // Voxel values 100 and 1000 on, the linear index added: the two series do not overlap.
    const std::vector<std::vector<double>> series = WriteTwoDicomSeries(Path("dicom"), "1.2.826.0.1.3680043.2.1125.7");
    const auto before = Snapshot(Root());

    const auto run = Run(DICOM2NRRD_PROGRAM, conversion.arguments);
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("", run.err);

    auto after = Snapshot(Root());
    for (const auto &[name, content] : before)
      after.erase(name);
    std::set<std::string> written;
    for (const auto &[name, content] : after)
      if (content != "<folder>")
        written.insert(name);
    EXPECT_EQ(std::set<std::string>(conversion.files.begin(), conversion.files.end()), written);

    // Which series comes first is the reader's order; each file holds one series whole.
    const std::set<std::vector<double>> expected(series.begin(), series.end());
    std::set<std::vector<double>> found;
    for (const std::string &name : conversion.files)
    {
      SCOPED_TRACE(name);
      const ImageFile file = ReadImage<3>(Path(name));
      EXPECT_EQ((std::vector<unsigned int>{4, 3, 5}), file.size);
      found.insert(file.values);
    }
    EXPECT_EQ(expected, found);
  }

  using Dicom2NrrdHelp = SmallToolTest;

  TEST_F(Dicom2NrrdHelp, PrintsTheHelpTextAndLoadsNothing)
  {
    const auto run = Run(DICOM2NRRD_PROGRAM, {"-i", "missing", "-o", "out/ct.nrrd", "-h"});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0u, run.out.find("Dicom Loader\nCategory: Preprocessing Tools\nContributor: QUO\n")) << run.out;
    for (const char *text : {"--input, -i", "Input folder: Input folder", "--output, -o", "Output file: Output file", "--reader, -r",
                             "Reader Name: Reader Name"})
      EXPECT_NE(std::string::npos, run.out.find(text)) << text << "\n" << run.out;
    EXPECT_TRUE(Snapshot(Path("out")).empty());
  }
} // namespace
