// Runs the built VexoCLDicom2Nrrd on a folder of two DICOM series and checks the files it names
// after its output path. Its failures are in the small tools' error table.

#include "smalltooltesthelpers.h"
#include "vexoioutil.h"
#include "vexoplanarfigure.h"
#include "vexosurface.h"
#include "vexotestparametername.h"

#include <vtkCellArray.h>
#include <vtkPolyData.h>

#include <fstream>
#include <set>

using namespace smalltooltest;

namespace
{
  // One run over the two-series folder: the name labels the test, the arguments go to the program
  // unchanged, and the files are the full set it may add.
  struct Conversion
  {
    const char *name;
    Arguments arguments;
    std::vector<std::string> files; // relative to the run's folder
  };

  // Built at the first call, so the table is there for the suite's range, the name generator and
  // the test body, whichever asks first. References into it stay valid because the vector is
  // static and const.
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

  // The parameter is an index into Conversions(), not the row itself.
  class Dicom2Nrrd : public SmallToolTest, public ::testing::WithParamInterface<std::size_t>
  {
  };

  // The end of the range is exclusive: four rows give the indices 0 to 3, and a row added to the
  // table becomes a test without a change here.
  INSTANTIATE_TEST_SUITE_P(Outputs, Dicom2Nrrd, ::testing::Range<std::size_t>(0, Conversions().size()),
                           [](const ::testing::TestParamInfo<std::size_t> &info) { return vexotest::ParameterName(Conversions().at(info.param).name); });

  // Finds the program's output by difference: what the folder holds after the run, less what it
  // held before. An unexpected extra file therefore fails the test just as a missing one does.
  TEST_P(Dicom2Nrrd, WritesEverySeriesUnderTheOutputName)
  {
    const Conversion &conversion = Conversions().at(GetParam());
    fs::create_directory(Path("dicom"));
    // Voxel values 100 and 1000 on, the linear index added: the two series do not overlap.
    const std::vector<std::vector<double>> series = WriteTwoDicomSeries(Path("dicom"), "1.2.826.0.1.3680043.2.1125.7");
    // Taken after the DICOM files are written; taken earlier, they would count as output.
    const auto before = Snapshot(Root());

    const auto run = Run(DICOM2NRRD_PROGRAM, conversion.arguments);
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("", run.err);

    auto after = Snapshot(Root());
    for (const auto &[name, content] : before)
      after.erase(name);
    std::set<std::string> written;
    // A folder shows up in the snapshot with "<folder>" as its content, so a newly made "out" is
    // not mistaken for a written file.
    for (const auto &[name, content] : after)
      if (content != "<folder>")
        written.insert(name);
    EXPECT_EQ(std::set<std::string>(conversion.files.begin(), conversion.files.end()), written);

    // Which series comes first is the reader's order; each file holds one series whole.
    const std::set<std::vector<double>> expected(series.begin(), series.end());
    // A set, so the order of the series does not matter. If both files held the same series, it
    // would have one element and differ from the expected two.
    std::set<std::vector<double>> found;
    for (const std::string &name : conversion.files)
    {
      SCOPED_TRACE(name);
      const ImageFile file = ReadImage<3>(Path(name));
      // The reader gives the size as x, y, z: 4 x 3 x 5 makes 60 voxels per series.
      EXPECT_EQ((std::vector<unsigned int>{4, 3, 5}), file.size);
      found.insert(file.values);
    }
    EXPECT_EQ(expected, found);
  }

  /** The converter given one file that is no image: it writes the object as it is. */
  class Dicom2NrrdPassThrough : public SmallToolTest
  {
  protected:
    /** Converts `in/<input>` (written with `content`) to `out/<output>`, expects that file alone
     *  in "out" and no message, and loads it back. */
    std::vector<vexo::BaseData::Pointer> ConvertAndLoad(const std::string &input, const std::string &content, const std::string &output)
    {
      // The stream is a temporary, so it is flushed and closed at the end of this statement,
      // before the program reads the file.
      std::ofstream(Path("in/" + input)) << content;
      const auto run = Run(DICOM2NRRD_PROGRAM, {"-i", "in/" + input, "-o", "out/" + output});
      EXPECT_EQ(0, run.exitCode) << run.err;
      EXPECT_EQ("", run.err);
      std::set<std::string> names;
      for (const auto &[name, bytes] : Snapshot(Path("out")))
        names.insert(name);
      EXPECT_EQ((std::set<std::string>{output}), names);
      // Without the output file the list is empty, and the callers' check for one object ends the
      // test before they index it.
      return names.count(output) != 0 ? vexo::IOUtil::Load(Path("out/" + output).string()) : std::vector<vexo::BaseData::Pointer>{};
    }
  };

  using Dicom2NrrdSurface = Dicom2NrrdPassThrough;

  TEST_F(Dicom2NrrdSurface, PassesALegacyVtkSurfaceThroughAsASurface)
  {
    // Keeps the loaded object alive: the surface and mesh below are plain pointers that own
    // nothing.
    const std::vector<vexo::BaseData::Pointer> loaded = ConvertAndLoad("square.vtk", SquareSurfaceFile, "copy.vtk");
    ASSERT_EQ(1u, loaded.size());
    const auto *surface = dynamic_cast<const vexo::Surface *>(loaded[0].GetPointer());
    ASSERT_NE(nullptr, surface) << loaded[0]->GetNameOfClass();
    vtkPolyData *mesh = surface->GetVtkPolyData(0);
    ASSERT_NE(nullptr, mesh);
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    ASSERT_EQ(4, mesh->GetNumberOfPoints());
    for (vtkIdType p = 0; p < 4; ++p)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(corners[p][c], mesh->GetPoint(p)[c]) << "point " << p;
    // The two triangles and nothing else.
    EXPECT_EQ(2, mesh->GetNumberOfCells());
    // Equal to the cell total above, so no vertices, lines or strips came along. A wrong count has
    // to stop the test, since the loop reads both polygons.
    ASSERT_EQ(2, mesh->GetPolys()->GetNumberOfCells());
    // Point order counts too: a triangle written as {0, 2, 1} would face the other way and fail.
    const std::vector<std::vector<vtkIdType>> triangles = {{0, 1, 2}, {0, 2, 3}};
    for (vtkIdType t = 0; t < 2; ++t)
    {
      vtkIdType count = 0;
      const vtkIdType *ids = nullptr;
      // The ids stay in storage owned by VTK, so they are copied into a vector before the next
      // call.
      mesh->GetPolys()->GetCellAtId(t, count, ids);
      EXPECT_EQ(triangles[t], std::vector<vtkIdType>(ids, ids + count)) << "triangle " << t;
    }
  }

  using Dicom2NrrdPlanarFigure = Dicom2NrrdPassThrough;

  TEST_F(Dicom2NrrdPlanarFigure, WritesAPlanarFigureAsAPlanarFigureFile)
  {
    const std::vector<vexo::BaseData::Pointer> loaded = ConvertAndLoad("figure.pf", TriangleFigureFile, "copy.pf");
    ASSERT_EQ(1u, loaded.size());
    const auto *figure = dynamic_cast<const vexo::PlanarFigure *>(loaded[0].GetPointer());
    ASSERT_NE(nullptr, figure) << loaded[0]->GetNameOfClass();
    // The polygon's corners are 2-D, so the plane's position in space has to be checked through
    // its origin.
    EXPECT_EQ(3.0, figure->GetPlaneOrigin()[2]);
    // In-plane coordinates; 0.5 and 5 are exact in binary, which permits comparison without a
    // tolerance.
    const double corners[3][2] = {{0.5, 0.5}, {5, 0.5}, {0.5, 5}};
    ASSERT_EQ(3u, figure->GetPolygon().size());
    for (std::size_t p = 0; p < 3; ++p)
      for (unsigned int c = 0; c < 2; ++c)
        EXPECT_EQ(corners[p][c], figure->GetPolygon()[p][c]) << "point " << p;
  }

  using Dicom2NrrdHelp = SmallToolTest;

  TEST_F(Dicom2NrrdHelp, PrintsTheHelpTextAndLoadsNothing)
  {
    // The input names a folder this test never creates, so exit code 0 and an empty error stream
    // show that help ends the run before loading.
    const auto run = Run(DICOM2NRRD_PROGRAM, {"-i", "missing", "-o", "out/ct.nrrd", "-h"});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ("", run.err);
    // Position 0 means that nothing is printed ahead of the title.
    EXPECT_EQ(0u, run.out.find("Dicom Loader\nCategory: Preprocessing Tools\nContributor: QUO\n")) << run.out;
    for (const char *text : {"--input, -i", "Input folder: Input folder", "--output, -o", "Output file: Output file", "--reader, -r",
                             "Reader Name: Reader Name"})
      EXPECT_NE(std::string::npos, run.out.find(text)) << text << "\n" << run.out;
    EXPECT_TRUE(Snapshot(Path("out")).empty());
  }
} // namespace
