// Every program of the suite with a named pipe at each of its file options: the program must refuse
// the pipe at once, exit with 1 and name the path on standard error, instead of waiting for a
// writer that never comes. The other options get valid files, so that the pipe's option is
// reached. A second table gives the options that name a folder (or the folder of an output) a
// named pipe, a regular file, a socket or /dev/null there, and a folder that does not exist: the
// message names the path and says what it is. Each run is guarded by `timeout`, which ends a
// program still running after 10 seconds: a program that waits fails its case and never holds up
// the run. Nothing here opens a pipe for writing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "vexoprogramtesthelpers.h"
#include "vexosockettesthelpers.h"
#include "vexotestparametername.h"

namespace
{
  namespace fs = std::filesystem;
  using ::testing::HasSubstr;

  const fs::path ProgramFolder(PROGRAM_FOLDER);
  const fs::path AlgorithmFolder(TEST_ALGORITHM_FOLDER);

  // ---- The files every case starts with ------------------------------------------------------

  constexpr int Side = 8;

  /** A raw NRRD image of Side^3 voxels (or Side^2 in 2-D) whose values f(x, y, z) gives. */
  template <class T, class F>
  void WriteNrrd(const fs::path &path, const char *type, F f, int dimension = 3)
  {
    // T has to be the C++ type that `type` names, because the voxels are written as raw bytes of
    // T. They go out in the machine's own byte order, while the header says little-endian. The
    // third size is the literal 8 and must change together with Side.
    std::ofstream file(path, std::ios::binary);
    file << "NRRD0004\ntype: " << type << "\ndimension: " << dimension << "\nsizes: " << Side << " " << Side
         << (dimension == 3 ? " 8" : "") << "\nspacings: 1 1" << (dimension == 3 ? " 1" : "") << "\nendian: little\nencoding: raw\n\n";
    // NRRD lists the fastest axis first, so x is the innermost loop. In 2-D only the slice z = 0
    // is written: 64 values instead of 512.
    for (int z = 0; z < (dimension == 3 ? Side : 1); ++z)
      for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
        {
          const T value = static_cast<T>(f(x, y, z));
          file.write(reinterpret_cast<const char *>(&value), sizeof(value));
        }
  }

  void WriteText(const fs::path &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

  // A cube of 4 x 4 x 4 = 64 voxels, indices 2 to 5 on each axis, with a margin of two empty
  // voxels on every side of the image.
  bool InCube(int x, int y, int z) { return x >= 2 && x < 6 && y >= 2 && y < 6 && z >= 2 && z < 6; }

  // The valid settings that a case overrules one entry at a time. F1, TRAIN and TEST are items
  // that Collection writes, and the forest path is where TrainedForest picks up its result, so
  // these names have to change together.
  const char *const Configuration = R"([General]
Patient Collection = coll.xml
Forest Path = out/model.forest
Output Folder = out/result
{Training Group}
pat1
{Test Group}
pat1
{Modalities}
F1
{Output Filter}
RESULT
[Data]
Training Mask = TRAIN
Complete Training Mask = TRAIN
Test Mask = TEST
Result Mask = RESULT
Result Propability = prob
[Forest]
File to write data to = unused
Number of Trees = 3
Samples per Tree = 0.6
Precision = 0
Weight Lambda = 0
[Evaluation]
Statistic output file = out/stats.txt
Statistic short output file = out/short.csv
Index for short file = run1
{LabelsA}
1
{LabelsB}
2
)";

  /** A collection of one patient whose item F1 is the file `f1`. */
  std::string Collection(const std::string &f1)
  {
    // Only the link of F1 varies. The masks stay valid, so that a run can fail on nothing but the
    // image under test.
    std::string text = "<col name=\"coll\" >\n  <subcol name=\"pat1\" filepath=\"\" id=\"pat1\" >\n  <data name=\"pat1\" filepath=\"\" id=\"pat1\" >\n";
    for (const auto &[item, file] : std::vector<std::pair<std::string, std::string>>{
           {"F1", f1}, {"TRAIN", "pat1/TRAIN.nrrd"}, {"TEST", "pat1/TEST.nrrd"}, {"GTV", "pat1/GTV.nrrd"}})
      text += "    <item name=\"" + item + "\" filepath=\"\" link=\"" + file + "\" />\n";
    return text + "  </data>\n  </subcol>\n</col>\n";
  }

  /** Images, a mask and labels, the toolkit's own files, a collection with its configuration, and
   *  matrices; the forest file is the one `forest` names. */
  void WriteInputs(const fs::path &folder, const fs::path &forest)
  {
    // Values run from 100 to 149 and vary along each axis. The voxel (1, 2, 3) gives 7 + 6 + 15 =
    // 28, hence 128.
    const auto image = [](int x, int y, int z) { return (x * 7 + y * 3 + z * 5) % 50 + 100; };
    const auto mask = [](int x, int y, int z) { return InCube(x, y, z) ? 1 : 0; };
    // Splits the cube at x = 4 into two classes of 32 voxels each: x of 2 and 3 gets label 1, x of
    // 4 and 5 gets label 2, and everything outside is 0.
    const auto labels = [](int x, int y, int z) { return InCube(x, y, z) ? (x < 4 ? 1 : 2) : 0; };
    // Made first, because an output stream does not create missing folders and would silently
    // write nothing.
    for (const fs::path &sub : {fs::path("out"), fs::path("pat1"), fs::path("features"), fs::path("home")})
      fs::create_directories(folder / sub);
    WriteNrrd<std::int16_t>(folder / "image.nrrd", "short", image);
    WriteNrrd<std::uint8_t>(folder / "mask.nrrd", "uchar", mask);
    WriteNrrd<std::uint8_t>(folder / "labels.nrrd", "uchar", labels);
    WriteNrrd<std::int16_t>(folder / "image2d.nrrd", "short", image, 2);
    // The only file in this folder, which serves as the valid input folder of the programs that
    // take one.
    WriteNrrd<std::int16_t>(folder / "features" / "a.nrrd", "short", image);
    WriteNrrd<std::int16_t>(folder / "pat1" / "F1.nrrd", "short", image);
    WriteNrrd<std::uint8_t>(folder / "pat1" / "TRAIN.nrrd", "uchar", labels);
    WriteNrrd<std::uint8_t>(folder / "pat1" / "TEST.nrrd", "uchar", mask);
    WriteNrrd<std::uint8_t>(folder / "pat1" / "GTV.nrrd", "uchar", labels);
    // The points, the planar figure and the outline below all lie within the 8 x 8 x 8 grid, the
    // last two in the plane z = 3, so they fit the image they are used with.
    WriteText(folder / "points.mps", "<pointset version=\"1\"><timestep><point id=\"0\" x=\"1\" y=\"1\" z=\"1\"/>"
                                     "<point id=\"1\" x=\"4\" y=\"4\" z=\"4\"/></timestep></pointset>\n");
    WriteText(folder / "figure.pf", "<planarfigure version=\"1\"><plane><origin x=\"0\" y=\"0\" z=\"3\"/><axis x=\"1\" y=\"0\" z=\"0\"/>"
                                    "<axis x=\"0\" y=\"1\" z=\"0\"/></plane><polygon><point u=\"0.5\" v=\"0.5\"/><point u=\"5\" v=\"0.5\"/>"
                                    "<point u=\"0.5\" v=\"5\"/></polygon></planarfigure>\n");
    WriteText(folder / "outline.vtk", "# vtk DataFile Version 3.0\noutline\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n1 1 3 5 1 3 1 5 3\n"
                                      "POLYGONS 1 4\n3 0 1 2\n");
    WriteText(folder / "project.vexo", "<project version=\"1\"><member file=\"image.nrrd\"/><member file=\"labels.nrrd\"/></project>\n");
    // Names a pipe that is not made here. The case about a project member creates it, and the
    // second member is a valid file.
    WriteText(folder / "fifoproject.vexo", "<project version=\"1\"><member file=\"fifo.nrrd\"/><member file=\"labels.nrrd\"/></project>\n");
    WriteText(folder / "coll.xml", Collection("pat1/F1.nrrd"));
    // Leads to a pipe inside the patient's folder, again made only by the cases that use it.
    WriteText(folder / "linked.xml", Collection("pat1/fifo.nrrd"));
    // A label-set image is a NRRD file read by a reader of its own, which checks the header's data
    // files as the NRRD reader does; the field's name here is in another case than NrrdIO writes it.
    WriteText(folder / "pat1" / "F1.lset", "NRRD0004\ntype: short\ndimension: 3\nsizes: 8 8 8\nendian: little\nencoding: raw\nData File: fifo.raw\n");
    // Reaches its pipe in two steps: the collection links the label-set header, and the header
    // names fifo.raw as its data file.
    WriteText(folder / "lset.xml", Collection("pat1/F1.lset"));
    WriteText(folder / "run.ini", Configuration);
    // Lists the forest copied below under the name model.forest. The other list names a pipe
    // instead.
    WriteText(folder / "forests.ini", "{Forests}\nmodel.forest\n");
    WriteText(folder / "fifoforests.ini", "{Forests}\nfifo.forest\n");
    // Both tables have two columns, so that each is a valid partner when the other one is replaced
    // by a pipe.
    WriteText(folder / "t.csv", "1,2\n3,4\n5,7\n");
    WriteText(folder / "p.csv", "2,2\n4,5\n");
    // Empty for programs that read no ready-made forest, and also when the training failed. In
    // both cases model.forest is absent from the folder.
    if (!forest.empty())
      fs::copy_file(forest, folder / "model.forest");
    // The registration program finds its algorithms in the home folder.
    fs::copy_file(AlgorithmFolder / "orvdemocentroid.orvalg.so", folder / "home" / "orvdemocentroid.orvalg.so");
  }

  // ---- The table -----------------------------------------------------------------------------

  struct FifoCase
  {
    std::string program;
    /** The option (or entry) given the pipe, for the case's name. */
    std::string option;
    // Given to the program as they stand, with paths relative to the working folder. The pipe's
    // path need not be among them: a program may derive it from an output prefix or read it from
    // another file.
    std::vector<std::string> arguments;
    /** The named pipe, relative to the working folder; the message must name it. */
    std::string pipe;
  };

  // Each row puts a pipe at one place and valid files at all others. The program must get as far
  // as that place, so a new row needs arguments that pass every earlier check; otherwise the run
  // also exits with 1, but its message lacks the pipe's path. Program and option together form the
  // test's name and must not repeat.
  std::vector<FifoCase> Cases()
  {
    const std::string image = "image.nrrd", mask = "mask.nrrd", labels = "labels.nrrd", pipe = "fifo.nrrd";
    std::vector<FifoCase> cases;
    const auto add = [&](const std::string &program, const std::string &option, std::vector<std::string> arguments, std::string fifo) {
      cases.push_back({program, option, std::move(arguments), std::move(fifo)});
    };

    add("VexoCLVoxelFeatures", "image", {"-i", pipe, "-o", "out/f", "-e", ".nrrd", "-g", "1"}, pipe);
    // The argument is only the prefix out/f. The pipe sits at the name the program builds from the
    // prefix, the filter with its value 1 and the extension.
    add("VexoCLVoxelFeatures", "an output it names", {"-i", image, "-o", "out/f", "-e", ".nrrd", "-g", "1"}, "out/f-gaussian-1.nrrd");

    // The two configuration programs: the files and entries of their configuration.
    for (const std::string program : {"VexoCLVoxelClassification", "VexoCLMultiForestPrediction"})
    {
      // The prediction takes a second file with the list of forests, and its cases would stop
      // early without one.
      const std::vector<std::string> base =
        program == "VexoCLVoxelClassification" ? std::vector<std::string>{"run.ini"} : std::vector<std::string>{"run.ini", "forests.ini"};
      // Puts lines after a "+", which sets them apart from the configuration files. For the
      // classification program the result is, for instance: run.ini + [General]
      // Patient_Collection=fifo.xml. Keys are spelled here with underscores where the file has
      // spaces.
      const auto with = [&](std::vector<std::string> lines) {
        std::vector<std::string> arguments = base;
        arguments.push_back("+");
        arguments.insert(arguments.end(), lines.begin(), lines.end());
        return arguments;
      };
      add(program, "configuration file", {"fifo.ini"}, "fifo.ini");
      // The first file is valid, so the program has to check the later ones too and not just the
      // first.
      add(program, "further configuration file", {"run.ini", "fifo.ini"}, "fifo.ini");
      add(program, "Patient Collection", with({"[General]", "Patient_Collection=fifo.xml"}), "fifo.xml");
      // This entry is absent from the configuration file, so the line adds it instead of
      // overruling one.
      add(program, "Patient Test Collection", with({"[General]", "Patient_Test_Collection=fifo.xml"}), "fifo.xml");
      // The collection itself is a regular file. The pipe comes up only when its item F1 is
      // followed.
      add(program, "an image of the collection", with({"[General]", "Patient_Collection=linked.xml"}), "pat1/fifo.nrrd");
      // The data file is named relative to its header in pat1, so the expected path is
      // pat1/fifo.raw and not fifo.raw.
      add(program, "the data file of a label-set image of the collection", with({"[General]", "Patient_Collection=lset.xml"}), "pat1/fifo.raw");
      add(program, "Statistic output file", with({"[Evaluation]", "Statistic_output_file=fifo.txt"}), "fifo.txt");
      // The pipe takes the place of the companion file whose name is the statistic file's plus
      // ".timing". No entry of the configuration names that file.
      add(program, "timing file", with({"[Evaluation]", "Statistic_output_file=stats.txt"}), "stats.txt.timing");
      add(program, "Statistic short output file", with({"[Evaluation]", "Statistic_short_output_file=fifo.csv"}), "fifo.csv");
      // A pipe stands where a folder is expected. The second table checks the wording of that
      // message; here the path is enough.
      add(program, "Output Folder", with({"[General]", "Output_Folder=fifo"}), "fifo");
    }
    add("VexoCLVoxelClassification", "Forest Path written", {"run.ini", "+", "[General]", "Forest_Path=fifo.forest"}, "fifo.forest");
    // Uses the same pipe as the row before, but with training turned off the forest is read
    // instead of written.
    add("VexoCLVoxelClassification", "Forest Path read", {"run.ini", "+", "[General]", "Do_Training=0", "Forest_Path=fifo.forest"}, "fifo.forest");
    // The pipe is named inside the list of forests, not on the command line.
    add("VexoCLMultiForestPrediction", "Forests", {"run.ini", "fifoforests.ini"}, "fifo.forest");

    const std::vector<std::string> simple = {"-c", "pat1", "-t", "pat1", "-b", "F1", "-m", "TRAIN", "-f", "3"};
    // Puts the options under test in front of the common ones; the options are named, so their
    // order does not matter to the cases.
    const auto simpleWith = [&](std::vector<std::string> arguments) {
      arguments.insert(arguments.end(), simple.begin(), simple.end());
      return arguments;
    };
    add("VexoCLSimpleVoxelClassification", "loadFile", simpleWith({"-l", "fifo.xml", "-o", "out"}), "fifo.xml");
    add("VexoCLSimpleVoxelClassification", "an image of the collection", simpleWith({"-l", "linked.xml", "-o", "out"}), "pat1/fifo.nrrd");
    add("VexoCLSimpleVoxelClassification", "output", simpleWith({"-l", "coll.xml", "-o", "fifo"}), "fifo");
    add("VexoCLSimpleVoxelClassification", "stats", simpleWith({"-l", "coll.xml", "-o", "out", "-s", "fifo.txt"}), "fifo.txt");

    add("VexoCLWeighter", "training", {"-t", "fifo.csv", "-p", "p.csv", "-o", "out/w.txt"}, "fifo.csv");
    add("VexoCLWeighter", "prediction", {"-t", "t.csv", "-p", "fifo.csv", "-o", "out/w.txt"}, "fifo.csv");
    add("VexoCLWeighter", "output", {"-t", "t.csv", "-p", "p.csv", "-o", "fifo.txt"}, "fifo.txt");

    // The folder options get the pipe itself, in place of a folder that holds files.
    add("VexoRandomForestTraining", "inputdir", {"-i", "fifo", "-o", "out", "-m", labels}, "fifo");
    add("VexoRandomForestTraining", "outputdir", {"-i", "features", "-o", "fifo", "-m", labels}, "fifo");
    add("VexoRandomForestTraining", "classmask", {"-i", "features", "-o", "out", "-m", pipe}, pipe);
    add("VexoNativeHeadCTSegmentation", "inputdir", {"-i", "fifo", "-o", "out"}, "fifo");
    add("VexoNativeHeadCTSegmentation", "outputdir", {"-i", "features", "-o", "fifo"}, "fifo");

    // Fills all six options, so that a row replaces one of them and keeps the other five valid.
    const auto evaluation = [&](const std::string &folder, const std::string &out, const std::string &project, const std::string &csf,
                                const std::string &les, const std::string &bra) {
      return std::vector<std::string>{"-i", folder, "-o", out, "-d", project, "-csf", csf, "-les", les, "-bra", bra};
    };
    const std::string program = "VexoManualSegmentationEvaluation", points = "points.mps";
    add(program, "inputdir", evaluation("fifo", "out", "project.vexo", points, points, points), "fifo");
    add(program, "outputdir", evaluation(".", "fifo", "project.vexo", points, points, points), "fifo");
    add(program, "vexoprojectdata", evaluation(".", "out", "fifo.vexo", points, points, points), "fifo.vexo");
    // The project file is valid and its first member is the pipe, so the message has to name the
    // member and not the project.
    add(program, "a member of the project", evaluation(".", "out", "fifoproject.vexo", points, points, points), pipe);
    add(program, "csfmps", evaluation(".", "out", "project.vexo", "fifo.mps", points, points), "fifo.mps");
    add(program, "lesmps", evaluation(".", "out", "project.vexo", points, "fifo.mps", points), "fifo.mps");
    add(program, "bramps", evaluation(".", "out", "project.vexo", points, points, "fifo.mps"), "fifo.mps");

    // The ten processing tools.
    for (const std::string tool : {"VexoSingleImageArithmetic", "VexoLaplacianOfGaussian", "VexoResampleImage", "VexoResampleMask"})
    {
      // Gives each tool the least it needs besides input and output: a sigma-like value, an
      // operation or a spacing per axis, so that the missing setting is not what stops the run.
      const std::vector<std::string> settings = tool == "VexoLaplacianOfGaussian" ? std::vector<std::string>{"-s", "1"}
                                                : tool == "VexoSingleImageArithmetic" ? std::vector<std::string>{"-sqrt"}
                                                                                      : std::vector<std::string>{"-x", "1", "-y", "1", "-z", "1"};
      const auto run = [&](const std::string &input, const std::string &output) {
        std::vector<std::string> arguments = {"-i", input, "-o", output};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        return arguments;
      };
      add(tool, "input", run(pipe, "out/o.nrrd"), pipe);
      // The mask resampler gets a mask as its valid input, the others the grey-value image, so
      // that the output is what stops the run.
      add(tool, "output", run(tool == "VexoResampleMask" ? mask : image, pipe), pipe);
    }
    add("VexoImageAndValueArithmetic", "image", {"-i", pipe, "-o", "out/o.nrrd", "-v", "1", "-add"}, pipe);
    add("VexoImageAndValueArithmetic", "output", {"-i", image, "-o", pipe, "-v", "1", "-add"}, pipe);
    add("VexoTwoImageArithmetic", "input-left", {"-i1", pipe, "-i2", image, "-o", "out/o.nrrd", "-add"}, pipe);
    // The left input is valid here, so the row shows that the right one is checked on its own.
    add("VexoTwoImageArithmetic", "input-right", {"-i1", image, "-i2", pipe, "-o", "out/o.nrrd", "-add"}, pipe);
    add("VexoTwoImageArithmetic", "output", {"-i1", image, "-i2", image, "-o", pipe, "-add"}, pipe);
    const auto wavelet = [](const std::string &input) {
      return std::vector<std::string>{"-i", input, "-o", "out/w", "-e", ".nrrd", "-levels", "1", "-bands", "1", "-w", "0", "-border", "0"};
    };
    add("VexoForwardWavelet", "image", wavelet(pipe), pipe);
    // With the prefix out/w the first output is out/w0.nrrd, and that is where the pipe waits.
    add("VexoForwardWavelet", "an output it names", wavelet(image), "out/w0.nrrd");
    add("VexoMultiResolutionPyramid", "image", {"-i", pipe, "-o", "out/py", "-e", ".nrrd", "-levels", "1"}, pipe);
    add("VexoMultiResolutionPyramid", "an output it names", {"-i", image, "-o", "out/py", "-e", ".nrrd", "-levels", "1"}, "out/py0.nrrd");
    for (const std::string tool : {"VexoMaskRangeBasedFiltering", "VexoMaskOutlierFiltering"})
    {
      // The range filter gets a lower limit; the outlier filter runs without a setting.
      const std::vector<std::string> limit = tool == "VexoMaskRangeBasedFiltering" ? std::vector<std::string>{"-lL", "1"} : std::vector<std::string>{};
      const auto run = [&](const std::string &input, const std::string &maskFile, const std::string &output) {
        std::vector<std::string> arguments = {"-i", input, "-m", maskFile, "-o", output};
        arguments.insert(arguments.end(), limit.begin(), limit.end());
        return arguments;
      };
      add(tool, "image", run(pipe, mask, "out/o.nrrd"), pipe);
      add(tool, "mask", run(image, pipe, "out/o.nrrd"), pipe);
      add(tool, "output", run(image, mask, pipe), pipe);
    }

    add("VexoCLLungSegmentation", "input", {"-i", pipe, "-o", "out/o.nrrd"}, pipe);
    add("VexoCLLungSegmentation", "output", {"-i", image, "-o", pipe}, pipe);
    add("VexoCLResampleImageToReference", "fix", {"-f", pipe, "-m", image, "-o", "out/o.nrrd"}, pipe);
    add("VexoCLResampleImageToReference", "moving", {"-f", image, "-m", pipe, "-o", "out/o.nrrd"}, pipe);
    add("VexoCLResampleImageToReference", "output", {"-f", image, "-m", image, "-o", pipe}, pipe);
    add("VexoRontixSimulationFromCT", "input", {"-i", pipe, "-m", mask, "-o", "out/x"}, pipe);
    add("VexoRontixSimulationFromCT", "mask", {"-i", image, "-m", pipe, "-o", "out/x"}, pipe);
    add("VexoRontixSimulationFromCT", "an output it names", {"-i", image, "-m", mask, "-o", "out/x"}, "out/x1.nrrd");
    add("VexoCLBrainMask", "image", {"-i", pipe, "-i2", image, "-m", mask, "-o", "out/o.nrrd"}, pipe);
    add("VexoCLBrainMask", "image2", {"-i", image, "-i2", pipe, "-m", mask, "-o", "out/o.nrrd"}, pipe);
    add("VexoCLBrainMask", "mask", {"-i", image, "-i2", image, "-m", pipe, "-o", "out/o.nrrd"}, pipe);
    add("VexoCLBrainMask", "output", {"-i", image, "-i2", image, "-m", mask, "-o", pipe}, pipe);

    add("VexoCLPlanarFigureToNrrd", "planar", {"-p", "fifo.pf", "-i", image, "-o", "out/o.nrrd"}, "fifo.pf");
    add("VexoCLPlanarFigureToNrrd", "image", {"-p", "figure.pf", "-i", pipe, "-o", "out/o.nrrd"}, pipe);
    add("VexoCLPlanarFigureToNrrd", "output", {"-p", "figure.pf", "-i", image, "-o", pipe}, pipe);
    add("VexoCLPointSetToSegmentation", "pointset", {"-p", "fifo.mps", "-i", image, "-o", "out/o.nrrd"}, "fifo.mps");
    add("VexoCLPointSetToSegmentation", "image", {"-p", "points.mps", "-i", pipe, "-o", "out/o.nrrd"}, pipe);
    add("VexoCLPointSetToSegmentation", "output", {"-p", "points.mps", "-i", image, "-o", pipe}, pipe);
    add("VexoCLPolyToNrrd", "polydata", {"-p", "fifo.vtk", "-i", image, "-o", "out/seg"}, "fifo.vtk");
    add("VexoCLPolyToNrrd", "image", {"-p", "outline.vtk", "-i", pipe, "-o", "out/seg"}, pipe);
    // One prefix leads to two outputs, a surface and a segmentation. This row and the next block
    // one each, so that neither goes unchecked.
    add("VexoCLPolyToNrrd", "the surface it names", {"-p", "outline.vtk", "-i", image, "-o", "out/seg"}, "out/seg.vtk");
    add("VexoCLPolyToNrrd", "the segmentation it names", {"-p", "outline.vtk", "-i", image, "-o", "out/seg"}, "out/seg.nrrd");
    add("VexoCLNrrdToPoly", "mask", {"-m", pipe, "-o", "out/s.vtk"}, pipe);
    add("VexoCLNrrdToPoly", "output", {"-m", mask, "-o", "fifo.vtk"}, "fifo.vtk");
    add("VexoCL2Dto3DImage", "input", {"-i", pipe, "-o", "out/o.nrrd"}, pipe);
    add("VexoCL2Dto3DImage", "output", {"-i", "image2d.nrrd", "-o", pipe}, pipe);

    add("VexoCLRemoveEmptyVoxels", "mask-input", {"-mi", pipe, "-mo", "out/m.nrrd"}, pipe);
    add("VexoCLRemoveEmptyVoxels", "mask-output", {"-mi", mask, "-mo", pipe}, pipe);
    // An image and its output come as a numbered pair. Both mask options stay valid here, so that
    // the pair is reached.
    add("VexoCLRemoveEmptyVoxels", "input0", {"-mi", mask, "-mo", "out/m.nrrd", "-i0", pipe, "-o0", "out/i.nrrd"}, pipe);
    add("VexoCLRemoveEmptyVoxels", "output0", {"-mi", mask, "-mo", "out/m.nrrd", "-i0", image, "-o0", pipe}, pipe);
    // This program takes plain positions instead of options: the output first, then the
    // segmentations.
    add("VexoCLStaple", "output file", {pipe, mask, labels}, pipe);
    add("VexoCLStaple", "first segmentation", {"out/o.nrrd", pipe, labels}, pipe);
    add("VexoCLStaple", "second segmentation", {"out/o.nrrd", mask, pipe}, pipe);
    add("VexoCLDicom2Nrrd", "input", {"-i", pipe, "-o", "out/o.nrrd"}, pipe);
    // WriteInputs makes no folder of this name. The test creates it as the pipe's parent, so the
    // pipe is the only file in it.
    add("VexoCLDicom2Nrrd", "a file of the input folder", {"-i", "dicom", "-o", "out/o.nrrd"}, "dicom/fifo");
    add("VexoCLDicom2Nrrd", "output", {"-i", image, "-o", pipe}, pipe);
    add("VexoCLRandomSampling", "input", {"-i", pipe, "-o", "out/o.nrrd", "-sr", "0.5"}, pipe);
    add("VexoCLRandomSampling", "output", {"-i", image, "-o", pipe, "-sr", "0.5"}, pipe);
    add("VexoCLSkullMask", "image", {"-i", pipe, "-m", "out/o.nrrd"}, pipe);
    // Here -m names the file to write, unlike in most other programs of the table; the row above
    // gives it an output path.
    add("VexoCLSkullMask", "mask", {"-i", image, "-m", pipe}, pipe);
    add("VexoCLOrvaneReg", "moving", {"-m", pipe, "-f", image, "-o", "out/o.nrrd", "-r", "0"}, pipe);
    add("VexoCLOrvaneReg", "fixed", {"-m", image, "-f", pipe, "-o", "out/o.nrrd", "-r", "0"}, pipe);
    add("VexoCLOrvaneReg", "output", {"-m", image, "-f", image, "-o", pipe, "-r", "0"}, pipe);

    add("VexoCLOverlayRoiCenterOfMass", "image", {"-i", pipe, "-m", mask, "-o", "out/o"}, pipe);
    add("VexoCLOverlayRoiCenterOfMass", "mask", {"-i", image, "-m", pipe, "-o", "out/o"}, pipe);
    add("VexoCLOverlayRoiCenterOfMass", "the picture it names", {"-i", image, "-m", mask, "-o", "out/o"}, "out/o.png");
    add("VexoCLScreenshot", "image", {"-i", pipe, "-o", "out/s"}, pipe);
    add("VexoCLScreenshot", "a picture it names", {"-i", image, "-o", "out/s"}, "out/sscreenshot_step-0.png");

    add("VexoCLFeatureTestDriver", "image", {"-i", pipe, "-m", mask, "-o", "out/t.csv", "-fo"}, pipe);
    add("VexoCLFeatureTestDriver", "mask", {"-i", image, "-m", pipe, "-o", "out/t.csv", "-fo"}, pipe);
    // An optional second mask. The first one is valid, so that the program gets to it.
    add("VexoCLFeatureTestDriver", "morph-mask", {"-i", image, "-m", mask, "-morph", pipe, "-o", "out/t.csv", "-fo"}, pipe);
    add("VexoCLFeatureTestDriver", "output", {"-i", image, "-m", mask, "-o", "fifo.csv", "-fo"}, "fifo.csv");
    // Writing the header of a new table may look at the file before the rows do, so this way in
    // has a row of its own.
    add("VexoCLFeatureTestDriver", "output, header for a new table", {"-i", image, "-m", mask, "-o", "fifo.csv", "-fo", "-fl-head"}, "fifo.csv");
    return cases;
  }

  /** The forest VexoCLMultiForestPrediction's cases read, trained by VexoCLVoxelClassification on
   *  first use; empty when that failed. */
  fs::path TrainedForest()
  {
    // Both statics are set up once per process, in this order: the folder has to exist before the
    // training fills it, and it has to outlive the forest path that points into it.
    static const vexotest::ScratchFolder folder("programfifo-forest");
    static const fs::path forest = [] {
      WriteInputs(folder.Path(), {});
      // No pipe is made in this folder, so the run goes without the guard the table cases use.
      const vexotest::ProgramRun run = vexotest::RunProgram(folder.Path(), (ProgramFolder / "VexoCLVoxelClassification").string(), {"run.ini"});
      // A fatal assertion cannot stand in a lambda that returns a value. The failure is recorded,
      // and the empty path tells later cases that there is no forest to copy.
      EXPECT_EQ(0, run.exitCode) << run.err;
      return run.exitCode == 0 ? folder.Path() / "out" / "model.forest" : fs::path();
    }();
    return forest;
  }

  class ProgramFifoTable : public ::testing::TestWithParam<FifoCase>
  {
  protected:
    // Google Test builds a new fixture for each case, so every case starts with a folder of its
    // own and no pipe left by another.
    vexotest::ScratchFolder m_Folder{"programfifo"};
  };

  TEST_P(ProgramFifoTable, ANamedPipeIsRefusedAtOnce)
  {
    const FifoCase &c = GetParam();
    const fs::path &folder = m_Folder.Path();
    // The forest is asked for only where it is needed, which spares the other cases the training
    // run.
    WriteInputs(folder, c.program == "VexoCLMultiForestPrediction" ? TrainedForest() : fs::path());
    // Needed for dicom/fifo, whose folder no input file creates. For a pipe directly in the
    // working folder nothing is left to do.
    fs::create_directories((folder / c.pipe).parent_path());
    // Fatal, because without the pipe the case would test nothing. mkfifo also fails when the name
    // is taken, which catches a row whose pipe collides with an input file.
    ASSERT_EQ(0, ::mkfifo((folder / c.pipe).c_str(), 0600)) << c.pipe;
    // Taken after the pipe is made, so that the pipe itself does not count as a difference later.
    const std::map<std::string, std::string> before = vexotest::FolderSnapshot(folder);

    // The program is started through env, which sets HOME for this one process. The registration
    // program then finds the demo algorithm copied there, and the user's own home folder plays no
    // part.
    std::vector<std::string> arguments = {"HOME=" + (folder / "home").string(), (ProgramFolder / c.program).string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const vexotest::ProgramRun run = vexotest::RunProgramGuarded(folder, "env", arguments);
    // Fatal: after a timeout the exit code and the messages say nothing about how the program
    // refuses the pipe.
    ASSERT_NE(vexotest::TimedOut, run.exitCode) << "the program waited for the pipe";
    EXPECT_EQ(1, run.exitCode) << run.err;
    // For derived outputs this is the derived path. A message that names only the prefix given as
    // the argument fails the case.
    EXPECT_THAT(run.err, HasSubstr(c.pipe));
    // A program that deletes the pipe and writes a regular file in its place would otherwise go
    // unnoticed.
    EXPECT_TRUE(fs::is_fifo(folder / c.pipe)) << "the pipe was replaced";
    EXPECT_EQ(vexotest::SnapshotDifferences(before, vexotest::FolderSnapshot(folder)), std::vector<std::string>()) << "a failed run wrote files";
  }

  // Google Test needs a different name for each case, which is why the option's text goes into it
  // besides the program.
  INSTANTIATE_TEST_SUITE_P(EveryFileOption, ProgramFifoTable, ::testing::ValuesIn(Cases()), [](const auto &info) {
    return vexotest::ParameterName(info.param.program + " " + info.param.option);
  });

  // ---- Folders that are something else ---------------------------------------------------------

  /** What the entry named by the option is made as before the run. */
  enum class Entry
  {
    NamedPipe,
    RegularFile,
    Socket,
    DevNull,
    Missing
  };

  /** The entry's path: "/dev/null", else "entry" in the working folder. */
  std::string EntryPath(Entry entry) { return entry == Entry::DevNull ? "/dev/null" : "entry"; }

  /** How the regular-file helper names the entry, worked out by hand. */
  std::string KindText(Entry entry)
  {
    // Missing would fall into the default branch too, but no message for a missing entry contains
    // "%" or "#", so this text is never asked for there.
    switch (entry)
    {
      case Entry::NamedPipe:
        return "a named pipe";
      case Entry::RegularFile:
        return "a regular file";
      case Entry::Socket:
        return "a socket";
      default:
        return "a character device";
    }
  }

  /** In arguments and messages: "@" stands for the entry's path, "%" for "is not a folder (<kind>)"
   *  and "#" for "is not a regular file (<kind>)". */
  std::string Filled(const std::string &text, Entry entry)
  {
    // The text is gone through once, so what is filled in is not searched again. For a socket,
    // "@/stats.txt" becomes "entry/stats.txt", and "\"@\" %" becomes "\"entry\" is not a folder (a
    // socket)". The three signs are therefore not available as ordinary characters in the table.
    std::string filled;
    for (const char c : text)
      filled += c == '@'   ? EntryPath(entry)
                : c == '%' ? "is not a folder (" + KindText(entry) + ")"
                : c == '#' ? "is not a regular file (" + KindText(entry) + ")"
                           : std::string(1, c);
    return filled;
  }

  // One run with everything already filled in: the arguments and the message hold real paths, and
  // `entry` tells the test what to make beforehand.
  struct FolderCase
  {
    std::string program;
    std::string option;
    Entry entry;
    std::vector<std::string> arguments;
    /** On standard error after "Error: ". */
    std::string message;
  };

  std::vector<FolderCase> FolderCases()
  {
    // Missing is left out, because it has a message of its own and is added separately.
    constexpr Entry present[] = {Entry::NamedPipe, Entry::RegularFile, Entry::Socket, Entry::DevNull};
    std::vector<FolderCase> cases;
    // The option given "@" as `arguments` say; `exists` is the message where something is there,
    // `missing` the one where nothing is (none: the run makes the folder, or it takes a file).
    const auto add = [&](const std::string &program, const std::string &option, const std::vector<std::string> &arguments,
                         const std::string &exists, const std::string &missing, bool folder = true) {
      // A row gives one case per kind of entry. With both messages that makes five cases, without
      // the second four. A row for a file option leaves out the regular file, which is valid
      // there, and has three.
      for (const Entry entry : present)
        if (folder || entry != Entry::RegularFile)
        {
          std::vector<std::string> filled;
          for (const std::string &argument : arguments)
            filled.push_back(Filled(argument, entry));
          cases.push_back({program, option, entry, filled, Filled(exists, entry)});
        }
      // An empty text means that a missing entry is no error for this option, so no case is made.
      if (!missing.empty())
      {
        std::vector<std::string> filled;
        for (const std::string &argument : arguments)
          filled.push_back(Filled(argument, Entry::Missing));
        cases.push_back({program, option, Entry::Missing, filled, Filled(missing, Entry::Missing)});
      }
    };

    for (const std::string program : {"VexoCLVoxelClassification", "VexoCLMultiForestPrediction"})
    {
      const std::vector<std::string> base =
        program == "VexoCLVoxelClassification" ? std::vector<std::string>{"run.ini"} : std::vector<std::string>{"run.ini", "forests.ini"};
      const auto with = [&](const std::string &section, const std::string &line) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), {"+", section, line});
        return arguments;
      };
      // The option names a file, and the entry stands where its folder should be. For a named pipe
      // the expected text begins: "entry" is not a folder (a named pipe), followed by the setting
      // and its full value.
      add(program, "Statistic output file", with("[Evaluation]", "Statistic_output_file=@/stats.txt"),
          "\"@\" % (Evaluation::Statistic output file is \"@/stats.txt\")",
          "The folder does not exist: @ (Evaluation::Statistic output file is \"@/stats.txt\")");
      add(program, "Statistic short output file", with("[Evaluation]", "Statistic_short_output_file=@/short.csv"),
          "\"@\" % (Evaluation::Statistic short output file is \"@/short.csv\")",
          "The folder does not exist: @ (Evaluation::Statistic short output file is \"@/short.csv\")");
      add(program, "Output Folder", with("[General]", "Output_Folder=@"), "Cannot write the result collection into \"@\": it %", "");
      // The folder to be made lies one level below the entry. The message gives the wanted folder
      // and, apart from it, the part of the path that stands in the way.
      add(program, "Output Folder below it", with("[General]", "Output_Folder=@/result"),
          "Cannot write the result collection into \"@/result\": \"@\" %", "");
    }
    // Only this program writes a forest, so the other one has no such row.
    add("VexoCLVoxelClassification", "Forest Path", {"run.ini", "+", "[General]", "Forest_Path=@/model.forest"},
        "\"@\" % (General::Forest Path is \"@/model.forest\")", "The folder does not exist: @ (General::Forest Path is \"@/model.forest\")");

    const std::vector<std::string> simple = {"-l", "coll.xml", "-c", "pat1", "-t", "pat1", "-b", "F1", "-m", "TRAIN", "-f", "3"};
    const auto simpleWith = [&](std::vector<std::string> arguments) {
      arguments.insert(arguments.begin(), simple.begin(), simple.end());
      return arguments;
    };
    // The output folder is valid here, so that only the statistics path can stop the run.
    add("VexoCLSimpleVoxelClassification", "stats", simpleWith({"-o", "out", "-s", "@/stats.txt"}), "\"@\" % (stats is \"@/stats.txt\")",
        "The folder does not exist: @ (stats is \"@/stats.txt\")");
    add("VexoCLSimpleVoxelClassification", "output", simpleWith({"-o", "@"}), "Cannot write the result collection into \"@\": it %", "");

    for (const std::string program : {"VexoRandomForestTraining", "VexoNativeHeadCTSegmentation"})
    {
      // The training needs its class mask in addition; the segmentation gets none.
      const std::vector<std::string> mask =
        program == "VexoRandomForestTraining" ? std::vector<std::string>{"-m", "labels.nrrd"} : std::vector<std::string>{};
      // Each list has the entry at one folder option and a valid folder at the other, so the
      // option named in the message is the one under test.
      std::vector<std::string> input = {"-i", "@", "-o", "out"}, output = {"-i", "features", "-o", "@"};
      input.insert(input.end(), mask.begin(), mask.end());
      output.insert(output.end(), mask.begin(), mask.end());
      add(program, "inputdir", input, "\"@\" % (option \"inputdir\")", "The folder \"@\" does not exist (option \"inputdir\")");
      add(program, "outputdir", output, "\"@\" % (option \"outputdir\")", "The folder \"@\" does not exist (option \"outputdir\")");
    }
    const auto evaluation = [](const std::string &folder, const std::string &out) {
      return std::vector<std::string>{"-i", folder, "-o", out, "-d", "project.vexo", "-csf", "points.mps", "-les", "points.mps", "-bra", "points.mps"};
    };
    // A missing input folder is told with the first file not found in it.
    add("VexoManualSegmentationEvaluation", "inputdir", evaluation("@", "out"), "\"@\" % (option \"inputdir\")",
        "Cannot load \"@/project.vexo\": no such file or folder");
    // The message names a result file inside the folder although the option gives only the folder.
    // It is therefore tied to the name of that file.
    add("VexoManualSegmentationEvaluation", "outputdir", evaluation(".", "@"), "Cannot write \"@/results_3.csv\": \"@\" %",
        "Cannot write \"@/results_3.csv\": the folder \"@\" does not exist");

    // The feature table is a file: a pipe, a socket or a device in its place is named.
    add("VexoCLFeatureTestDriver", "output", {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "@", "-fo"},
        "Cannot open the feature table \"@\" for appending: it #", "", false);
    // The same message is expected with the header option, which pins down that both ways of
    // opening the table refuse alike.
    add("VexoCLFeatureTestDriver", "output, header for a new table", {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "@", "-fo", "-fl-head"},
        "Cannot open the feature table \"@\" for appending: it #", "", false);
    return cases;
  }

  // Google Test finds this overload by the parameter's type and prints the case in words instead
  // of as raw bytes.
  void PrintTo(const FolderCase &c, std::ostream *os) { *os << c.program << " " << c.option << ": " << c.message; }

  /** Makes the entry in `folder` (a named pipe, a regular file or a bound Unix socket). */
  void MakeEntry(const fs::path &folder, Entry entry)
  {
    // Joining a folder with an absolute path gives the absolute path, so DevNull leads to
    // /dev/null itself. That device exists already and falls into the default branch, as does
    // Missing, for which nothing is to be made.
    const fs::path path = folder / EntryPath(entry);
    switch (entry)
    {
      case Entry::NamedPipe:
        ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600)) << path;
        break;
      case Entry::RegularFile:
        WriteText(path, "a file, no folder\n");
        break;
      case Entry::Socket:
        // The helper gives back a text that is empty on success, so a failure shows its reason in
        // the comparison.
        ASSERT_EQ("", vexotest::MakeSocket(path));
        break;
      default:
        break;
    }
  }

  class ProgramFolderTable : public ::testing::TestWithParam<FolderCase>
  {
  protected:
    vexotest::ScratchFolder m_Folder{"programfolder"};
  };

  TEST_P(ProgramFolderTable, AFolderThatIsSomethingElseIsNamedAsWhatItIs)
  {
    const FolderCase &c = GetParam();
    const fs::path &folder = m_Folder.Path();
    WriteInputs(folder, c.program == "VexoCLMultiForestPrediction" ? TrainedForest() : fs::path());
    // Made before the snapshot, so that the entry is part of the starting state.
    MakeEntry(folder, c.entry);
    const fs::path entry = c.entry == Entry::DevNull ? fs::path("/dev/null") : folder / "entry";
    std::error_code error;
    // A missing entry gives the kind "not found" instead of an exception. The comparison after the
    // run thus also shows that the program did not create the missing folder.
    const fs::file_type kind = fs::status(entry, error).type();
    // Covers the working folder only. /dev/null lies outside it and is watched through its kind
    // alone.
    const std::map<std::string, std::string> before = vexotest::FolderSnapshot(folder);

    std::vector<std::string> arguments = {"HOME=" + (folder / "home").string(), (ProgramFolder / c.program).string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const vexotest::ProgramRun run = vexotest::RunProgramGuarded(folder, "env", arguments);
    ASSERT_NE(vexotest::TimedOut, run.exitCode) << "the program waited";
    EXPECT_EQ(1, run.exitCode) << run.err;
    // Stricter than the first table, which looks for the path alone: the wording, the kind of
    // entry and the option named have to match.
    EXPECT_THAT(run.err, HasSubstr("Error: " + c.message));
    // For /dev/null this shows that it is still a character device after the run.
    EXPECT_EQ(kind, fs::status(entry, error).type()) << "the entry was replaced";
    EXPECT_EQ(vexotest::SnapshotDifferences(before, vexotest::FolderSnapshot(folder)), std::vector<std::string>()) << "a failed run wrote files";
  }

  // Unlike KindText this tells all five entries apart, which the test names need because one row
  // yields several cases that differ in the entry only.
  std::string EntryName(Entry entry)
  {
    switch (entry)
    {
      case Entry::NamedPipe:
        return "named pipe";
      case Entry::RegularFile:
        return "regular file";
      case Entry::Socket:
        return "socket";
      case Entry::DevNull:
        return "dev null";
      default:
        return "missing";
    }
  }

  // Program and option repeat within a row's cases, so the entry's name is added to keep the test
  // names distinct.
  INSTANTIATE_TEST_SUITE_P(EveryFolderOption, ProgramFolderTable, ::testing::ValuesIn(FolderCases()), [](const auto &info) {
    return vexotest::ParameterName(info.param.program + " " + info.param.option + " " + EntryName(info.param.entry));
  });
} // namespace
