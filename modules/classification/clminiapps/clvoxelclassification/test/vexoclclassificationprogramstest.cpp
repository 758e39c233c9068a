// End-to-end tests of VexoCLVoxelClassification, VexoCLMultiForestPrediction and
// VexoCLSimpleVoxelClassification on a collection the tests write: two patients of 16 x 16 x 4
// voxels whose left half (x < 8) is class 1 and right half class 2.

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "classificationtestvolumes.h"
#include "vexocoreimage.h"
#include "vexohdf5filechecks.h"
#include "vexohdf5testhelpers.h"
#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"
#include "vexosmallfilesystem.h"

namespace
{
  using ::testing::HasSubstr;
  using ::testing::Not;
  namespace fs = std::filesystem;

  using classificationtest::SizeX;
  using classificationtest::SizeY;
  using classificationtest::SizeZ;
  using classificationtest::Volume;
  using classificationtest::WriteNrrd;
  // 16 x 16 x 4 gives 1024 voxels, the length a result image must have before the tests index it
  // voxel by voxel.
  constexpr int Voxels = SizeX * SizeY * SizeZ;

  // Columns 0 to 7 give 1 and columns 8 to 15 give 2. The value 0 is left free for "no label" in
  // the masks.
  int ClassAt(int x) { return x < 8 ? 1 : 2; }
  /** The test region: a box of 12 x 12 x 4 voxels. */
  bool InBox(int x, int y) { return x >= 2 && x < 14 && y >= 2 && y < 14; }

  /** The voxels of an image file, as doubles. */
  std::vector<double> ReadVoxels(const fs::path &path)
  {
    // Loading goes through the library's own reader, so a result file that cannot be read fails
    // the test here and not in a later comparison.
    const vexo::Image::Pointer image = vexo::IOUtil::Load<vexo::Image>(path.string());
    const vexo::ImageReadAccessor read(image.GetPointer());
    // The accessor hands out an untyped pointer, so the component type's name has to choose the
    // cast. A cast to the wrong width would read beyond the buffer or mix neighbouring voxels.
    const std::string type = image->GetPixelType().GetComponentTypeAsString();
    std::vector<double> values;
    // The two spellings of unsigned char are treated alike. A voxel of any other component type
    // becomes -1, which equals neither a label (0, 1, 2) nor a probability, so a comparison with
    // the expected values fails instead of passing on misread bytes.
    for (std::uint64_t i = 0; i < image->GetNumberOfVoxelsPerVolume(); ++i)
      values.push_back(type == "double"          ? static_cast<const double *>(read.GetData())[i]
                       : type == "unsigned_char" || type == "unsigned char" ? static_cast<const unsigned char *>(read.GetData())[i]
                                                                            : -1.0);
    return values;
  }

  /** The link of an item of a data element in a collection file, resolved against its folder; empty
   *  when the file has no such item. */
  fs::path ItemFile(const fs::path &collection, const std::string &data, const std::string &item)
  {
    // The collection is searched as plain text, so this relies on the attribute order the file is
    // written with: name straight after the tag, and a link later in the same item.
    const std::string text = vexotest::ReadFile(collection);
    // The closing quote belongs to the pattern, so "pat1" does not match a name that merely begins
    // with it. If the element is missing, the two searches below start at npos and find nothing,
    // which the check after them handles.
    const std::size_t element = text.find("<data name=\"" + data + "\"");
    const std::size_t end = text.find("</data>", element);
    const std::size_t found = text.find("<item name=\"" + item + "\"", element);
    // An item found behind the closing tag belongs to a later data element and counts as missing.
    // Without a closing tag `end` is npos, the largest value, and that part of the check rejects
    // nothing.
    if (element == std::string::npos || found == std::string::npos || found > end)
      return {};
    // The 6 skips the characters of link=" so that the position is the first one of the path
    // itself; the path then runs to the next quote.
    const std::size_t link = text.find("link=\"", found) + 6;
    return collection.parent_path() / text.substr(link, text.find('"', link) - link);
  }

  // getline drops the line end, and a final line end makes no extra empty line: "a\nb\n" gives two
  // lines. The tests count report and timing lines on that basis.
  std::vector<std::string> Lines(const std::string &text)
  {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
      lines.push_back(line);
    return lines;
  }

  // An empty field in the middle is kept, but one after the last semicolon is not: "a;;b" gives
  // three fields, "a;b;" only two. A line can therefore have fewer fields than its header.
  std::vector<std::string> Fields(const std::string &line)
  {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ';'))
      fields.push_back(field);
    return fields;
  }

  // pat1 is trained on and pat2 classified. The number of trees is left out and comes from the
  // command line in each test; entries such as Run are left out so that their defaults show in the
  // log. The filter lists prob2 although two classes give only prob0 and prob1. Changed() looks
  // for exact pieces of this text, so an edit here must be matched there.
  const char *const BaseConfiguration = R"([General]
Patient Collection = coll.xml
Forest Path = out/model.forest
Output Folder = out/result
{Training Group}
pat1
{Test Group}
pat2
{Modalities}
F1
F2
{Output Filter}
RESULT
prob0
prob1
prob2
[Data]
Training Mask = TRAIN
Complete Training Mask = TRAIN
Test Mask = TEST
Result Mask = RESULT
Result Propability = prob
[Forest]
File to write data to = unused
Samples per Tree = 0.6
Precision = 0
Weight Lambda = 0
[Evaluation]
Statistic output file = out/stats.txt
Statistic short output file = out/short.csv
Index for short file = run1 # the label of this run
{LabelsA}
1
{LabelsB}
2
)";

  /** The names of pat2 in a collection file: the sub-collection and data element names (their ids
   *  stay "pat2"), and the name of one more item of both patients, a copy of F3. */
  struct Pat2Names
  {
    // Replacing only one of the two names lets a test tell from the message which level of the
    // collection was refused.
    std::string subName = "pat2";
    std::string dataName = "pat2";
    // Optional, because the empty string is itself a name under test: no value writes no extra
    // item, an empty value writes an item with the name "".
    std::optional<std::string> extraItem;
  };

  // Each test gets a fixture object of its own, and with it a scratch folder that SetUp fills
  // anew. The programs run with that folder as their working folder, which is why the
  // configurations and the expected messages use relative paths. Within a test the order of the
  // runs matters, since reports are appended to and stored forests are used again.
  class ClassificationPrograms : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // The fixed seed repeats the same noise in every run. One engine serves the images in turn,
      // so adding, removing or reordering a noisy image changes the values of the ones after it.
      std::mt19937 engine(3);
      std::uniform_real_distribution<double> noise(-1.0, 1.0);
      const fs::path &root = m_Folder.Path();
      for (const std::string patient : {"pat1", "pat2"})
      {
        const fs::path folder = root / patient;
        // one intensity per class plus noise
        WriteNrrd(folder / "F1.nrrd", "float", Volume<float>([&](int x, int, int) { return (ClassAt(x) == 1 ? 10.0 : 20.0) + noise(engine); }));
        // Class 1 lies between 4 and 6 and class 2 between -1 and 1, while F1 has 9 to 11 against
        // 19 to 21. Each feature alone separates the classes with a wide gap, which is what allows
        // the tests to demand an exactly right result.
        WriteNrrd(folder / "F2.nrrd", "float", Volume<float>([&](int x, int, int) { return (ClassAt(x) == 1 ? 5.0 : 0.0) + noise(engine); }));
        // Pure noise that tells nothing about the class. It serves as a third feature name and as
        // the file behind the extra item.
        WriteNrrd(folder / "F3.nrrd", "float", Volume<float>([&](int, int, int) { return noise(engine); }));
        // every fourth voxel labelled
        WriteNrrd(folder / "TRAIN.nrrd", "unsigned char", Volume<unsigned char>([](int x, int y, int z) {
                    // 16 and 256 are multiples of 4, so the condition comes down to x % 4 == 0:
                    // columns 0 and 4 carry label 1, columns 8 and 12 label 2. That makes 4 x 16 x
                    // 4 = 256 labelled voxels per patient, 128 of each class.
                    return (x + SizeX * y + SizeX * SizeY * z) % 4 == 0 ? ClassAt(x) : 0;
                  }));
        // three classes: x < 5, 5 to 10, above
        WriteNrrd(folder / "TRAIN3.nrrd", "unsigned char", Volume<unsigned char>([](int x, int y, int z) {
                    // The labelled columns are again 0, 4, 8 and 12, and the integer division
                    // gives them the labels 1, 1, 2 and 3. A forest trained on this mask therefore
                    // knows three classes.
                    return (x + SizeX * y + SizeX * SizeY * z) % 4 == 0 ? 1 + x / 6 : 0;
                  }));
        // 16 bits are needed because 300 does not fit into an unsigned char, where it would wrap
        // to 44 and look like a permitted label.
        WriteNrrd(folder / "TRAIN300.nrrd", "unsigned short", Volume<std::uint16_t>([](int x, int y, int z) {
                    // One single voxel holds the value that is out of range. It has to be tested
                    // first: (3 + 4) % 4 is 3, so the second condition would leave it at 0.
                    return x == 3 && y == 4 && z == 1 ? 300 : (x + y) % 4 == 0 ? ClassAt(x) : 0;
                  }));
        // The box holds 12 x 12 x 4 = 576 of the 1024 voxels. The rest stay 0, so the tests can
        // also see that nothing is classified outside it.
        WriteNrrd(folder / "TEST.nrrd", "unsigned char", Volume<unsigned char>([](int x, int y, int) { return InBox(x, y) ? 1 : 0; }));
        // Holds the class inside the test box and 0 outside, which is exactly what a faultless
        // RESULT image holds. It is the gold standard, the expected value of the comparisons, and
        // the label item of the simple program.
        WriteNrrd(folder / "GTV.nrrd", "unsigned char", Volume<unsigned char>([](int x, int y, int) { return InBox(x, y) ? ClassAt(x) : 0; }));
      }
      WriteCollection("coll.xml", "TRAIN");
      // Differs from coll.xml only in the file behind TRAIN, so a run on it that fails has met the
      // label 300.
      WriteCollection("coll300.xml", "TRAIN300");
      // The folder must be there before the first run, because a statistic file in a folder that
      // does not exist is refused, as the case with nowhere/stats.txt checks.
      fs::create_directories(root / "out");
      WriteConfiguration("run.ini", BaseConfiguration);
    }

    /** The collection of both patients, with `train` as the file of their item TRAIN. */
    void WriteCollection(const std::string &name, const std::string &train, const Pat2Names &pat2 = Pat2Names())
    {
      std::ofstream file(m_Folder.Path() / name);
      file << "<col name=\"coll\" >\n";
      for (const std::string patient : {"pat1", "pat2"})
      {
        // Only the names of the second patient can be replaced. The ids keep the plain patient
        // name, and so do the links, which must go on pointing at the files SetUp wrote.
        const bool second = patient == "pat2";
        file << "  <subcol name=\"" << (second ? pat2.subName : patient) << "\" filepath=\"\" id=\"" << patient << "\" >\n";
        file << "  <data name=\"" << (second ? pat2.dataName : patient) << "\" filepath=\"\" id=\"" << patient << "\" >\n";
        for (const std::string item : {"F1", "F2", "F3", "TRAIN3", "TEST", "GTV"})
          file << "    <item name=\"" << item << "\" filepath=\"\" link=\"" << patient << "/" << item << ".nrrd\" />\n";
        // The item is called TRAIN whichever file it links to, so the same configurations work
        // with each collection.
        file << "    <item name=\"TRAIN\" filepath=\"\" link=\"" << patient << "/" << train << ".nrrd\" />\n";
        // Tests whether there is a value, not whether it is empty. Both patients get the item
        // because a feature is needed in the training group as well as in the test group.
        if (pat2.extraItem)
          file << "    <item name=\"" << *pat2.extraItem << "\" filepath=\"\" link=\"" << patient << "/F3.nrrd\" />\n";
        file << "  </data>\n  </subcol>\n";
      }
      file << "</col>\n";
    }

    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before a program is started on it.
    void WriteConfiguration(const std::string &name, const std::string &text) { std::ofstream(m_Folder.Path() / name) << text; }

    /** The base configuration with `from` replaced by `to`, then `from2` by `to2`. */
    static std::string Changed(const std::string &from, const std::string &to, const std::string &from2 = "", const std::string &to2 = "")
    {
      std::string text = BaseConfiguration;
      // The pairs are applied in order, the second one to the text the first has already changed,
      // and each replaces the first match only. The patterns therefore carry enough context, such
      // as "RESULT\nprob0", to hit the intended place.
      for (const auto &change : {std::make_pair(from, to), std::make_pair(from2, to2)})
      {
        // An unused second pair must be skipped: an empty pattern is found at position 0 and would
        // insert text there.
        if (change.first.empty())
          continue;
        const std::size_t at = text.find(change.first);
        // Reports a pattern that no longer occurs in the base configuration; otherwise the program
        // would run on unchanged text. It is an EXPECT because the ASSERT macros return without a
        // value, which a function returning a string cannot do.
        EXPECT_NE(at, std::string::npos) << change.first;
        if (at != std::string::npos)
          text.replace(at, change.first.size(), change.second);
      }
      return text;
    }

    // The arguments are configuration files and, after a "+", section headers and entries. An
    // underscore in an entry stands for a blank: "Number_of_Trees=10" arrives as the key "Number
    // of Trees".
    vexotest::ProgramRun Classify(const std::vector<std::string> &arguments)
    {
      return vexotest::RunProgram(m_Folder.Path(), VOXEL_CLASSIFICATION_PROGRAM, arguments);
    }

    /** The result image `item` of pat2 in the result collection of `folder`. */
    std::vector<double> Result(const fs::path &folder, const std::string &item)
    {
      // The image is looked up through the collection's link and not by a fixed file name, so this
      // also checks that the link leads to a readable file.
      const fs::path file = ItemFile(m_Folder.Path() / folder / "result_collection.xml", "pat2", item);
      EXPECT_FALSE(file.empty()) << item;
      // With no such item the empty vector makes the caller's comparison fail too, where loading
      // an empty path would end the test with an exception.
      return file.empty() ? std::vector<double>() : ReadVoxels(file);
    }

    std::vector<double> Gtv() { return ReadVoxels(m_Folder.Path() / "pat2" / "GTV.nrrd"); }

    /** The fields of the short report's column `column` in its line `line` (0: the header). */
    std::string ShortField(const std::string &report, std::size_t line, const std::string &column)
    {
      const std::vector<std::string> lines = Lines(report);
      // at() throws on an empty report, which googletest records as a failure of the test.
      const std::vector<std::string> header = Fields(lines.at(0));
      // The column is found by its heading, so the tests do not depend on where it stands. The
      // text "(missing)" equals none of the expected values and shows up in the failure message.
      const auto position = std::find(header.begin(), header.end(), column);
      if (position == header.end() || line >= lines.size())
        return "(missing)";
      const std::vector<std::string> fields = Fields(lines[line]);
      const std::size_t index = static_cast<std::size_t>(position - header.begin());
      // A line whose last fields are empty can be shorter than the header, so the index is checked
      // once more against this line.
      return index < fields.size() ? fields[index] : "(missing)";
    }

    std::string Read(const std::string &file) { return vexotest::ReadFile(m_Folder.Path() / file); }

    vexotest::ScratchFolder m_Folder{"clclassification"};
  };

  // The parts build on each other: the first run trains and writes the outputs, the second
  // predicts with the forest the first one stored, and the line counts of the second include what
  // the first left behind.
  TEST_F(ClassificationPrograms, TrainsPredictsAndEvaluates)
  {
    const vexotest::ProgramRun run = Classify({"run.ini", "+", "[Forest]", "Number_of_Trees=10"});
    // Stops the test on failure, since what follows reads files that only a successful run writes.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The log prints name and value without a separator. The blanks in the name show that the
    // underscores of the argument were turned back.
    EXPECT_THAT(run.out, HasSubstr("Forest::Number of Trees10\n"));
    EXPECT_THAT(run.out, HasSubstr("General::Run0(default)\n"));
    EXPECT_THAT(run.out, HasSubstr("Data::Single Dataset Namenone (default)\n"));
    EXPECT_THAT(run.out, HasSubstr("-----+------\n"));
    EXPECT_TRUE(fs::is_regular_file(m_Folder.Path() / "out/model.forest"));

    // the result collection holds the filtered items of pat2 only; no probability of a third class
    const std::string collection = Read("out/result/result_collection.xml");
    EXPECT_THAT(collection, HasSubstr("<item name=\"prob1\""));
    EXPECT_THAT(collection, Not(HasSubstr("pat1")));
    // F1 is an item of pat2 but not in the output filter, so it must not be exported. prob2 is the
    // opposite case: the filter lists it, but a forest of two classes has no such image.
    EXPECT_THAT(collection, Not(HasSubstr("F1")));
    EXPECT_THAT(collection, Not(HasSubstr("prob2")));
    const std::vector<double> gtv = Gtv();
    EXPECT_EQ(Result("out/result", "RESULT"), gtv); // the classes are apart: every test voxel right
    const std::vector<double> prob0 = Result("out/result", "prob0");
    const std::vector<double> prob1 = Result("out/result", "prob1");
    // Both sizes are asserted because the loop below indexes the vectors without a check of its
    // own.
    ASSERT_EQ(prob0.size(), static_cast<std::size_t>(Voxels));
    ASSERT_EQ(prob1.size(), static_cast<std::size_t>(Voxels));
    for (int i = 0; i < Voxels; ++i)
    {
      // Inside the test box the two probabilities add up to 1, up to rounding; outside it both
      // images must be 0.
      EXPECT_NEAR(prob0[i] + prob1[i], gtv[i] != 0 ? 1.0 : 0.0, 1e-12) << i;
      // prob0 belongs to label 1 and prob1 to label 2. Outside the box both are 0, so "greater" is
      // false, and so is gtv[i] == 1, and the check holds there as well.
      EXPECT_EQ(prob0[i] > prob1[i], gtv[i] == 1) << i;
    }

    const std::string shortReport = Read("out/short.csv");
    ASSERT_EQ(Lines(shortReport).size(), 2u);
    // rfind with start position 0 can match at the beginning only, so this asks whether the line
    // starts with the text. The same form is used for the label and for the HDF5 signature.
    EXPECT_EQ(Lines(shortReport)[0].rfind("Label;ImageName;", 0), 0u);
    // The label comes from the configuration, where a comment follows it on the same line; the
    // semicolon right after "run1" shows that neither the comment nor the blank before it was
    // kept.
    EXPECT_EQ(Lines(shortReport)[1].rfind("run1;", 0), 0u);
    // A Dice value of exactly 1 means complete overlap, which follows from RESULT being equal to
    // the gold standard in each voxel.
    EXPECT_EQ(ShortField(shortReport, 1, "DICE-Class-0"), "1");
    EXPECT_EQ(ShortField(shortReport, 1, "DICE-Class-1"), "1");
    EXPECT_FALSE(Read("out/stats.txt").empty());
    ASSERT_EQ(Lines(Read("out/stats.txt.timing")).size(), 1u);
    EXPECT_EQ(Fields(Lines(Read("out/stats.txt.timing"))[0]).size(), 5u);

    // the stored forest alone: the same result, a second report and timing line
    const std::string forest = Read("out/model.forest");
    // The forest's bytes were read before this run, so the comparison below shows that a run
    // without training leaves the stored file unchanged.
    const vexotest::ProgramRun again = Classify({"run.ini", "+", "[General]", "Do_Training=0"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(Result("out/result", "RESULT"), gtv);
    EXPECT_EQ(Read("out/model.forest"), forest);
    const std::vector<std::string> reports = Lines(Read("out/short.csv"));
    // Each run appends a header and a line of values, so two runs give four lines, and the third
    // is the header again.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[2], reports[0]);
    EXPECT_EQ(Lines(Read("out/stats.txt.timing")).size(), 2u);

    // the forest writer also writes its file under ".hdf5"
    const vexotest::ProgramRun hdf5 = Classify({"run.ini", "+", "[General]", "Forest_Path=out/model.hdf5", "[Forest]", "Number_of_Trees=3"});
    // Three trees are enough here, as only the format of the written file is checked and not the
    // quality of the result.
    ASSERT_EQ(hdf5.exitCode, 0) << hdf5.err;
    EXPECT_EQ(Read("out/model.hdf5").rfind("\x89HDF\r\n\x1a\n", 0), 0u); // the HDF5 signature

    // no arguments: the usage
    const vexotest::ProgramRun bare = Classify({});
    // A call without arguments is an error, with the usage on standard error and exit code 1. Help
    // that is asked for goes to standard output with exit code 0, as the next test shows.
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_THAT(bare.err, HasSubstr("Usage: VexoCLVoxelClassification CONFIGURATION"));
  }

  TEST_F(ClassificationPrograms, AConfigurationFileNamedLikeTheHelpOptionIsGivenWithItsFolder)
  {
    // A valid configuration really exists under this name, so the call below shows that a lone
    // "-h" means help even then.
    WriteConfiguration("-h", BaseConfiguration);
    const vexotest::ProgramRun help = Classify({"-h"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: VexoCLVoxelClassification CONFIGURATION"));
    EXPECT_FALSE(fs::exists(m_Folder.Path() / "out/model.forest"));

    // The folder in front makes the argument differ from the option. The log then shows the name
    // just as it was given.
    const vexotest::ProgramRun run = Classify({"./-h", "+", "[Forest]", "Number_of_Trees=3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("-----./-h------"));
    EXPECT_TRUE(fs::is_regular_file(m_Folder.Path() / "out/model.forest"));
    // beside other arguments "-h" is a configuration file as any other
    EXPECT_EQ(Classify({"-h", "+", "[Forest]", "Number_of_Trees=3"}).exitCode, 0);
  }

  TEST_F(ClassificationPrograms, FailedRunsChangeNoFile)
  {
    // Fills the folder "out" with real outputs, so that a failing run has something to damage, and
    // stores the forest of two features that the case with threefeatures.ini needs.
    ASSERT_EQ(Classify({"run.ini", "+", "[Forest]", "Number_of_Trees=10"}).exitCode, 0);
    // Removing the whole line gives a missing entry. The case with "Output_Folder=" covers an
    // entry that is there but empty; the two have different messages.
    WriteConfiguration("nooutput.ini", Changed("Output Folder = out/result\n", ""));
    WriteConfiguration("threefeatures.ini", Changed("F1\nF2\n", "F1\nF2\nF3\n"));
    // The label is the first field of a line separated by semicolons, so a semicolon inside it
    // would shift the columns that follow.
    WriteConfiguration("semicolon.ini", Changed("run1 #", "run;1 #"));
    // Well-formed XML, but without a collection in it. This reaches a different message than
    // pat1/F1.nrrd, which cannot be read as a collection file.
    WriteConfiguration("nocollection.xml", "<data name=\"x\" />\n");
    const std::map<std::string, std::string> before = vexotest::FolderSnapshot(m_Folder.Path() / "out");

    const struct
    {
      std::vector<std::string> arguments;
      std::string error;
    } cases[] = {
      {{"nooutput.ini"}, "Error: Entry doesn't exist General::Output Folder"},
      {{"run.ini", "missing.ini"}, "Error: Cannot read the configuration file \"missing.ini\": it cannot be opened"},
      {{"run.ini", "+", "[Forest]", "Number_of_Trees=abc"}, "Error: Not an integer: Forest::Number of Trees is \"abc\""},
      {{"run.ini", "+", "[Forest]", "Number_of_Trees=0"}, "Error: Invalid value \"0\" for \"Forest::Number of Trees\""},
      {{"run.ini", "+", "[Forest]", "Samples_per_Tree=nan"}, "Error: Not a finite number: Forest::Samples per Tree is \"nan\""},
      {{"run.ini", "+", "[General]", "Output_Folder="}, "Error: An empty path: General::Output Folder"},
      {{"semicolon.ini"}, "Error: Invalid value \"run;1\" for \"Evaluation::Index for short file\""},
      {{"run.ini", "+", "[Evaluation]", "Statistic_output_file=nowhere/stats.txt"}, "Error: The folder does not exist: nowhere"},
      // the forest writer writes ".forest" and ".hdf5" files only; found before anything is trained
      {{"run.ini", "+", "[General]", "Forest_Path=out/model.nrrd"},
       "Error: Cannot write \"out/model.nrrd\": a vigra random forest classifier cannot be written as .nrrd"},
      {{"run.ini", "+", "[General]", "Forest_Path=out/model"},
       "Error: Cannot write \"out/model\": a vigra random forest classifier cannot be written to a file without an extension"},
      {{"threefeatures.ini", "+", "[General]", "Do_Training=0"},
       "Error: The forest does not fit the features: out/model.forest was trained on 2 features, the list Modalities names 3"},
      {{"run.ini", "+", "[General]", "Patient_Collection=coll300.xml"},
       "Error: A training label must be a whole number from 1 to 255: 300 in pat1/pat1/TRAIN of coll300.xml"},
      {{"run.ini", "+", "[General]", "Patient_Collection=pat1/F1.nrrd"}, "Error: Cannot read the data collection file"},
      {{"run.ini", "+", "[General]", "Patient_Collection=nocollection.xml"}, "Error: The file holds no data collection: nocollection.xml"},
      {{"run.ini", "+", "[Data]", "Train_Single_Dataset=1", "Train_Single_Dataset_Name=nobody"},
       "Error: No voxel to train on: the mask \"TRAIN\" is 0 everywhere in the training group nobody of coll.xml"},
      {{"run.ini", "+", "[Data]", "Test_Mask=F3_missing"}, "Error: No voxel to classify: the mask \"F3 missing\" is 0 everywhere in the test group pat2 of coll.xml"},
      {{"run.ini", "+", "[General]", "Do_Training=0", "Forest_Path=pat1/TRAIN.nrrd"}, "Error: The file holds no forest: pat1/TRAIN.nrrd"},
      // without the gold standard the evaluation would report no image and the run succeed
      {{"run.ini", "+", "[Evaluation]", "Gold_Standard_Name=GTV_misspelt"},
       "Error: The gold standard cannot be evaluated: \"GTV misspelt\" beside the mask \"TEST\" in coll.xml"},
    };
    for (const auto &c : cases)
    {
      const vexotest::ProgramRun run = Classify(c.arguments);
      EXPECT_EQ(run.exitCode, 1) << c.error;
      EXPECT_THAT(run.err, HasSubstr(c.error));
      // "Error: " has 7 characters. Standard error carries the message with this prefix, and the
      // rest of it must turn up in the log as well.
      EXPECT_THAT(run.out, HasSubstr(c.error.substr(7))) << "the message is also logged";
      // The comparison is made after each case and against the same snapshot, so a change is
      // reported with the message of the case that made it first.
      EXPECT_EQ(vexotest::FolderSnapshot(m_Folder.Path() / "out"), before) << c.error;
    }
  }

  TEST_F(ClassificationPrograms, AForestThatKeepsValuesInAnotherFileIsRefused)
  {
    // The first tree's topology in external raw storage, on a regular file and on a named pipe that
    // nobody writes; each run under `timeout`, which ends a program still running after 10 seconds.
    ASSERT_EQ(Classify({"run.ini", "+", "[Forest]", "Number_of_Trees=3"}).exitCode, 0);
    const fs::path folder = m_Folder.Path(), outside = folder / "ext.raw";
    // The values are moved out of a copy, and the forest the program itself wrote stays whole.
    fs::copy_file(folder / "out/model.forest", folder / "ext.forest");
    vexotest::MoveValuesOutside(folder / "ext.forest", "Tree_0/topology", vexotest::OutsideStorage::ExternalRaw, outside);
    // The regular file must come first: the call above creates it, and the second pass puts the
    // pipe in its place under the same path, so the forest file needs no change.
    for (const bool pipe : {false, true})
    {
      SCOPED_TRACE(pipe ? "a named pipe" : "a regular file");
      if (pipe)
      {
        // mkfifo fails when the path is already taken.
        fs::remove(outside);
        ASSERT_EQ(0, ::mkfifo(outside.c_str(), 0600));
      }
      // Taken after the pipe was made, so that the test's own preparation does not count as a
      // change.
      const std::map<std::string, std::string> before = vexotest::FolderSnapshot(folder);
      // Opening a named pipe for reading blocks until somebody opens it for writing. A program
      // that followed the reference would hang, and the guard turns that into the result TimedOut.
      const vexotest::ProgramRun run =
        vexotest::RunProgramGuarded(folder, VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Do_Training=0", "Forest_Path=ext.forest"});
      ASSERT_NE(run.exitCode, vexotest::TimedOut) << "the program waited";
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_THAT(run.err, HasSubstr(std::string("Cannot read the forest file \"ext.forest\": the dataset \"Tree_0/topology\" ") +
                                     vexo::imagefilechecks::OutsideValuesText + " (external raw storage in \"" + outside.string() + "\")"));
      // Comparing the list of differences with an empty list makes a failure print the paths
      // concerned and not merely that something differs.
      EXPECT_EQ(vexotest::SnapshotDifferences(before, vexotest::FolderSnapshot(folder)), std::vector<std::string>()) << "a failed run wrote files";
    }
  }

  TEST_F(ClassificationPrograms, HostileNamesAndBlockedOutputsLeaveTheWorkingFolderAsItWas)
  {
    // the earlier outputs that every case must leave as they are
    ASSERT_EQ(Classify({"run.ini", "+", "[Forest]", "Number_of_Trees=10"}).exitCode, 0);
    // The multi-forest program needs a list of stored forests in addition to the base
    // configuration; here it is the one just trained.
    WriteConfiguration("multi.ini", std::string(BaseConfiguration) + "{Forests}\nout/model.forest\n");
    // names that are no single folder or file name
    const std::vector<std::string> hostile = {"a/b", "", "../../esc", "/abs/path"};
    // Writes data0.xml to data3.xml in the order of the list above. The cases below name these
    // files by number, so the order of the list must not change.
    for (std::size_t k = 0; k < hostile.size(); ++k)
    {
      Pat2Names names;
      names.dataName = hostile[k];
      WriteCollection("data" + std::to_string(k) + ".xml", "TRAIN", names);
    }
    Pat2Names sub;
    sub.subName = "../../esc";
    WriteCollection("subcol.xml", "TRAIN", sub);
    Pat2Names item;
    // The item links to the existing F3 image, so the name is the only thing wrong with it.
    item.extraItem = "x/y";
    WriteCollection("item.xml", "TRAIN", item);
    Pat2Names emptyItem;
    emptyItem.extraItem = "";
    WriteCollection("emptyitem.xml", "TRAIN", emptyItem);
    // The name is added to the features and also to the output filter, since an item the filter
    // drops would not become a file name in the result collection.
    WriteConfiguration("itemfilter.ini", Changed("{Modalities}\nF1\nF2\n", "{Modalities}\nF1\nF2\nx/y\n", "RESULT\nprob0", "RESULT\nx/y\nprob0"));
    // The filter is changed along with the name of the result mask, so that the item is still due
    // for export under its new name.
    WriteConfiguration("resultname.ini", Changed("Result Mask = RESULT", "Result Mask = x/y", "RESULT\nprob0", "x/y\nprob0"));
    // The name of a probability image is this prefix with the class index behind it, so "p/" gives
    // "p/1" for the second class. Only that name is put into the filter, which is why the message
    // speaks of "p/1".
    WriteConfiguration("probabilityname.ini", Changed("Result Propability = prob", "Result Propability = p/", "prob1\n", "p/1\n"));
    // folders in the place of output files; the last one is found only while the export stages
    // its files, inside the earlier result collection
    const fs::path blockedImage = "out/result/pat2/pat2/pat2_pat2_prob1.nrrd";
    // The assertion proves that the first run wrote an image under exactly this name. If the
    // naming changed, the folder created below would block nothing and the case would lose its
    // meaning.
    ASSERT_TRUE(fs::remove(m_Folder.Path() / blockedImage));
    for (const fs::path folder : {fs::path("out/blocked"), fs::path("out/blockedresult/result_collection.xml"), fs::path("out/other.txt.timing"), blockedImage})
      fs::create_directories(m_Folder.Path() / folder);
    // Covers the whole working folder and not only "out", because names with separators could put
    // files elsewhere in it.
    const std::map<std::string, std::string> before = vexotest::FolderSnapshot(m_Folder.Path());
    const std::string earlierReport = Read("out/short.csv");
    // An empty text would make the later comparisons with the earlier report say nothing.
    ASSERT_FALSE(earlierReport.empty());

    const std::string nameText = "Error: Not a plain file or folder name for the result collection: ";
    const std::vector<std::string> configured = {"[General]", "Output_Folder=out/fresh/result", "[Forest]", "Number_of_Trees=3"};
    const struct
    {
      const char *program;
      std::vector<std::string> arguments;
      std::string error;
    } cases[] = {
      // with a fresh output folder two levels deep, which today's run would leave behind
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Patient_Collection=data0.xml"}, nameText + "the data element \"a/b\" in \"pat2\" of data0.xml"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Patient_Collection=data1.xml"}, nameText + "the data element \"\" in \"pat2\" of data1.xml"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Patient_Collection=data2.xml"}, nameText + "the data element \"../../esc\" in \"pat2\""},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Patient_Collection=data3.xml"}, nameText + "the data element \"/abs/path\" in \"pat2\""},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Patient_Collection=subcol.xml"}, nameText + "the sub-collection \"../../esc\" of subcol.xml"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"itemfilter.ini", "+", "[General]", "Patient_Collection=item.xml"}, nameText + "the item \"x/y\" in \"pat2/pat2\" of item.xml"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"resultname.ini"}, nameText + "the item \"x/y\" of Data::Result Mask"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"probabilityname.ini"}, nameText + "the item \"p/1\" of Data::Result Propability"},
      {MULTI_FOREST_PROGRAM, {"multi.ini", "+", "[General]", "Patient_Collection=data0.xml"}, nameText + "the data element \"a/b\" in \"pat2\" of data0.xml"},
      {MULTI_FOREST_PROGRAM, {"multi.ini", "+", "[General]", "Patient_Collection=subcol.xml"}, nameText + "the sub-collection \"../../esc\""},
      {SIMPLE_CLASSIFICATION_PROGRAM, {"-l", "data2.xml", "-c", "pat1", "-t", "pat2", "-b", "F1,F2", "-m", "GTV", "-o", "out/fresh/result", "-f", "3"},
       nameText + "the data element \"../../esc\" in \"pat2\" of data2.xml"},
      {SIMPLE_CLASSIFICATION_PROGRAM, {"-l", "data3.xml", "-c", "pat1", "-t", "pat2", "-b", "F1,F2", "-m", "GTV", "-o", "out/fresh/result", "-f", "3"},
       nameText + "the data element \"/abs/path\" in \"pat2\""},
      {SIMPLE_CLASSIFICATION_PROGRAM, {"-l", "item.xml", "-c", "pat1", "-t", "pat2", "-b", "x/y,F2", "-m", "GTV", "-o", "out/fresh/result", "-f", "3"},
       nameText + "the item \"x/y\" in \"pat2/pat2\" of item.xml"},
      {SIMPLE_CLASSIFICATION_PROGRAM, {"-l", "emptyitem.xml", "-c", "pat1", "-t", "pat2", "-b", ",F2", "-m", "GTV", "-o", "out/fresh/result", "-f", "3"},
       nameText + "the item \"\" in \"pat2/pat2\" of emptyitem.xml"},
      // a folder, or a file, where an output goes
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[Evaluation]", "Statistic_short_output_file=out/blocked"},
       "Error: Cannot write the short report \"out/blocked\": it is a folder"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[Evaluation]", "Statistic_output_file=out/blocked"},
       "Error: Cannot write the statistic file \"out/blocked\": it is a folder"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[Evaluation]", "Statistic_output_file=out/other.txt"},
       "Error: Cannot write the timing file \"out/other.txt.timing\": it is a folder"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Forest_Path=out/blocked"}, "Error: Cannot write the forest file \"out/blocked\": it is a folder"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Output_Folder=out/blockedresult"},
       "Error: Cannot write the result collection \"out/blockedresult/result_collection.xml\": it is a folder"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Output_Folder=out/stats.txt"},
       "Error: Cannot write the result collection into \"out/stats.txt\": it is not a folder (a regular file)"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Output_Folder=out/stats.txt/result"},
       "Error: Cannot write the result collection into \"out/stats.txt/result\": \"out/stats.txt\" is not a folder (a regular file)"},
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Output_Folder=out/result"},
       "Error: Cannot write \"out/result/pat2/pat2/pat2_pat2_prob1.nrrd\": it is a folder"},
      {MULTI_FOREST_PROGRAM, {"multi.ini", "+", "[Evaluation]", "Statistic_short_output_file=out/blocked"},
       "Error: Cannot write the short report \"out/blocked\": it is a folder"},
      {MULTI_FOREST_PROGRAM, {"multi.ini", "+", "[Evaluation]", "Statistic_output_file=out/other.txt"},
       "Error: Cannot write the timing file \"out/other.txt.timing\": it is a folder"},
      {MULTI_FOREST_PROGRAM, {"multi.ini", "+", "[General]", "Output_Folder=out/blockedresult"},
       "Error: Cannot write the result collection \"out/blockedresult/result_collection.xml\": it is a folder"},
      {SIMPLE_CLASSIFICATION_PROGRAM, {"-l", "coll.xml", "-c", "pat1", "-t", "pat2", "-b", "F1,F2", "-m", "GTV", "-o", "out/fresh/result", "-s", "out/blocked"},
       "Error: Cannot write the statistic file \"out/blocked\": it is a folder"},
      {SIMPLE_CLASSIFICATION_PROGRAM, {"-l", "coll.xml", "-c", "pat1", "-t", "pat2", "-b", "F1,F2", "-m", "GTV", "-o", "out/blockedresult"},
       "Error: Cannot write the result collection \"out/blockedresult/result_collection.xml\": it is a folder"},
      {SIMPLE_CLASSIFICATION_PROGRAM, {"-l", "coll.xml", "-c", "pat1", "-t", "pat2", "-b", "F1,F2", "-m", "GTV", "-o", "out/stats.txt"},
       "Error: Cannot write the result collection into \"out/stats.txt\": it is not a folder (a regular file)"},
    };
    for (const auto &c : cases)
    {
      // A copy, because the entries inserted below differ from what the table holds.
      std::vector<std::string> arguments = c.arguments;
      // the configured runs write into a fresh folder where no case names another
      if (arguments[0].find(".ini") != std::string::npos)
      {
        // A case consisting of the configuration file alone still lacks the "+" that must come
        // before entries, and the insertion at position 2 needs two arguments in front of it.
        if (arguments.size() == 1)
          arguments.push_back("+");
        // The common entries go in right after the "+" and thus before those of the case. A later
        // entry replaces an earlier one, so "Output_Folder=out/blockedresult" in a case wins over
        // "out/fresh/result", while a case without that entry keeps the fresh folder.
        arguments.insert(arguments.begin() + 2, configured.begin(), configured.end());
      }
      const vexotest::ProgramRun run = vexotest::RunProgram(m_Folder.Path(), c.program, arguments);
      EXPECT_EQ(run.exitCode, 1) << c.error << "\n" << run.err;
      EXPECT_THAT(run.err, HasSubstr(c.error));
      EXPECT_EQ(vexotest::SnapshotDifferences(before, vexotest::FolderSnapshot(m_Folder.Path())), std::vector<std::string>()) << c.error;
      EXPECT_EQ(Read("out/short.csv"), earlierReport);
    }

    // A failure after the export made its folders: the log, which is part of the output, cannot be
    // written, which the run finds out when it publishes at its very end.
    const auto withFullLog = [&](const char *program, const std::vector<std::string> &arguments) {
      // The command goes through a shell because standard output has to be redirected to a device.
      // Each argument is quoted, so that brackets and blanks reach the program unchanged.
      std::string command = "cd " + vexotest::ShellQuote(m_Folder.Path().string()) + " && " + vexotest::ShellQuote(program);
      for (const std::string &argument : arguments)
        command += " " + vexotest::ShellQuote(argument);
      // On Linux each write to /dev/full fails as on a full disk, so the log can be produced but
      // not written out. The error text is caught in a file and read back.
      const int status = std::system((command + " > /dev/full 2> stderr.txt < /dev/null").c_str());
      // WEXITSTATUS has a meaning only for a program that ended by itself. One killed by a signal
      // gives -1 and cannot pass for the expected exit code 1.
      return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read("stderr.txt"));
    };
    // One call per program, each with valid input and an output folder that does not exist yet, so
    // whatever a run leaves there appears as a difference from the snapshot.
    const std::pair<const char *, std::vector<std::string>> lateFailures[] = {
      {VOXEL_CLASSIFICATION_PROGRAM, {"run.ini", "+", "[General]", "Output_Folder=out/fresh/result", "[Forest]", "Number_of_Trees=3"}},
      {MULTI_FOREST_PROGRAM, {"multi.ini", "+", "[General]", "Output_Folder=out/fresh/result"}},
      {SIMPLE_CLASSIFICATION_PROGRAM, {"-l", "coll.xml", "-c", "pat1", "-t", "pat2", "-b", "F1,F2", "-m", "GTV", "-o", "out/fresh/result", "-f", "3", "-s", "out/new.txt"}},
    };
    for (const auto &late : lateFailures)
    {
      const auto [exitCode, err] = withFullLog(late.first, late.second);
      EXPECT_EQ(exitCode, 1) << late.first << "\n" << err;
      EXPECT_THAT(err, HasSubstr("Error: The log could not be written to standard output")) << late.first;
      EXPECT_EQ(vexotest::SnapshotDifferences(before, vexotest::FolderSnapshot(m_Folder.Path())), std::vector<std::string>()) << late.first;
      EXPECT_EQ(Read("out/short.csv"), earlierReport);
    }
  }

  TEST_F(ClassificationPrograms, AFolderOfTheResultCollectionLinkedOutsideItIsRefused)
  {
    // The export stages its files in a hidden folder; the link is met only where they go.
    ASSERT_EQ(Classify({"run.ini", "+", "[Forest]", "Number_of_Trees=3"}).exitCode, 0);
    const fs::path root = m_Folder.Path();
    fs::create_directories(root / "elsewhere");
    // The real folder has to go first, because the link takes over its name. The next run finds
    // the same path as before, but it now leads to "elsewhere".
    fs::remove_all(root / "out/result/pat2");
    fs::create_directory_symlink(root / "elsewhere", root / "out/result/pat2");
    const std::map<std::string, std::string> before = vexotest::FolderSnapshot(root);

    // The same call as the successful one above, so the link is the only reason for it to fail.
    const vexotest::ProgramRun run = Classify({"run.ini", "+", "[Forest]", "Number_of_Trees=3"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("Error: Cannot write the result collection into \"out/result\": a link leads outside it: "
                                   "\"out/result/pat2/pat2/"));
    EXPECT_EQ(vexotest::SnapshotDifferences(before, vexotest::FolderSnapshot(root)), std::vector<std::string>());
    // Looks at the target itself: nothing may have been written through the link, not even a file
    // of an unfinished export.
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
  }

  TEST_F(ClassificationPrograms, FullDiskChangesNoFile)
  {
    // 1 << 20 bytes is 1 MiB: enough for the outputs of one run and quickly filled by the test.
    const vexotest::SmallFileSystem disk(m_Folder.Path() / "disk", 1 << 20);
    // The file system cannot be mounted everywhere. In that case the test is skipped with the
    // reason and does not fail.
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    const std::vector<std::string> arguments = {"run.ini",
                                                "+",
                                                "[General]",
                                                "Forest_Path=disk/model.forest",
                                                "Output_Folder=disk/result",
                                                "[Evaluation]",
                                                "Statistic_output_file=disk/stats.txt",
                                                "Statistic_short_output_file=disk/short.csv",
                                                "[Forest]",
                                                "Number_of_Trees=10"};
    // This run still has room. It shows that the arguments are valid and leaves the earlier
    // outputs that the failing runs must keep.
    ASSERT_EQ(Classify(arguments).exitCode, 0);
    // fill what is left of the disk
    {
      // The block around it closes the stream before the snapshot is taken, so the filler no
      // longer changes afterwards.
      std::ofstream filler(disk.Path() / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      // A write may only fill the stream's buffer, so the flush after it is what meets the full
      // disk. It sets the error state, and the next write then ends the loop.
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
        filler.flush();
    }
    const std::map<std::string, std::string> before = vexotest::FolderSnapshot(disk.Path());
    const vexotest::ProgramRun full = Classify(arguments);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_THAT(full.err, HasSubstr("Error: Cannot save \"disk/"));
    EXPECT_EQ(vexotest::FolderSnapshot(disk.Path()), before);

    // with a stored forest from elsewhere the first write is the result collection
    fs::copy_file(disk.Path() / "model.forest", m_Folder.Path() / "model.forest");
    std::vector<std::string> predicting = arguments;
    // Appended at the end, these entries replace the earlier Forest_Path on the full disk. Reading
    // the forest from outside leaves the result collection as the first thing to be written there.
    predicting.insert(predicting.end(), {"[General]", "Do_Training=0", "Forest_Path=model.forest"});
    // The underscore is needed because "export" is a C++ keyword.
    const vexotest::ProgramRun export_ = Classify(predicting);
    EXPECT_EQ(export_.exitCode, 1);
    EXPECT_THAT(export_.err, HasSubstr("Error: "));
    EXPECT_EQ(vexotest::FolderSnapshot(disk.Path()), before);
  }

  TEST_F(ClassificationPrograms, MultiForestPrediction)
  {
    ASSERT_EQ(Classify({"run.ini", "+", "[Forest]", "Number_of_Trees=10"}).exitCode, 0);
    // The second forest is trained on the mask with three classes and stored under its own name,
    // beside the one of two classes.
    ASSERT_EQ(Classify({"run.ini", "+", "[General]", "Forest_Path=out/model3.forest", "[Data]", "Training_Mask=TRAIN3", "[Forest]",
                        "Number_of_Trees=10"})
                .exitCode,
              0);
    // Both files are appended to, and the training runs have already written into them. Without
    // them the line counts below start from zero.
    fs::remove(m_Folder.Path() / "out/short.csv");
    fs::remove(m_Folder.Path() / "out/stats.txt.timing");
    // Writes multi.ini anew on each call, so the file always holds the list of forests given last.
    const auto multi = [&](const std::string &forests) {
      WriteConfiguration("multi.ini", std::string(BaseConfiguration) + "{Forests}\n" + forests);
      return vexotest::RunProgram(m_Folder.Path(), MULTI_FOREST_PROGRAM, {"multi.ini"});
    };

    // the same forest twice: two equal reports under two labels
    const vexotest::ProgramRun twice = multi("out/model.forest\nout/model.forest\n");
    ASSERT_EQ(twice.exitCode, 0) << twice.err;
    const std::vector<std::string> reports = Lines(Read("out/short.csv"));
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[1].rfind("run1_0;", 0), 0u);
    EXPECT_EQ(reports[3].rfind("run1_1;", 0), 0u);
    // "run1_0;" and "run1_1;" have 7 characters each. Behind them the two lines must be the same,
    // since the same forest was evaluated twice.
    EXPECT_EQ(reports[1].substr(7), reports[3].substr(7));
    EXPECT_EQ(ShortField(Read("out/short.csv"), 1, "DICE-Class-1"), "1");
    const std::vector<std::string> timing = Lines(Read("out/stats.txt.timing"));
    ASSERT_EQ(timing.size(), 2u);
    EXPECT_EQ(Fields(timing[0]).size(), 5u);
    // The line of the first forest has two fields more than that of a later one.
    EXPECT_EQ(Fields(timing[1]).size(), 3u);
    EXPECT_EQ(Result("out/result", "RESULT"), Gtv());

    // a three-class forest, then a two-class one: the third probability goes
    const vexotest::ProgramRun three = multi("out/model3.forest\n");
    ASSERT_EQ(three.exitCode, 0) << three.err;
    EXPECT_THAT(Read("out/result/result_collection.xml"), HasSubstr("prob2"));
    // The forest of three classes must come first: it produces prob2, which then has to disappear
    // when the second forest, with its two classes, takes over.
    const vexotest::ProgramRun mixed = multi("out/model3.forest\nout/model.forest\n");
    ASSERT_EQ(mixed.exitCode, 0) << mixed.err;
    EXPECT_THAT(Read("out/result/result_collection.xml"), Not(HasSubstr("prob2")));
    // The forest of three classes would give label 3 in part of the right half, so equality with
    // the gold standard shows that the exported result is that of the last forest.
    EXPECT_EQ(Result("out/result", "RESULT"), Gtv());

    // a failing later forest changes no file
    const std::map<std::string, std::string> before = vexotest::FolderSnapshot(m_Folder.Path() / "out");
    // The first forest is valid and can be used before the second fails, so the comparison shows
    // that its outputs are not published ahead of the others.
    const vexotest::ProgramRun failing = multi("out/model.forest\nout/missing.forest\n");
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_THAT(failing.err, HasSubstr("missing.forest"));
    EXPECT_EQ(vexotest::FolderSnapshot(m_Folder.Path() / "out"), before);
    // multi.ini still lists the missing forest of the call before, so the message about the gold
    // standard has to come ahead of the one about that file.
    const vexotest::ProgramRun noGold =
      vexotest::RunProgram(m_Folder.Path(), MULTI_FOREST_PROGRAM, {"multi.ini", "+", "[Evaluation]", "Gold_Standard_Name=NOPE"});
    EXPECT_EQ(noGold.exitCode, 1);
    EXPECT_THAT(noGold.err, HasSubstr("Error: The gold standard cannot be evaluated: \"NOPE\""));
    EXPECT_EQ(vexotest::FolderSnapshot(m_Folder.Path() / "out"), before);
  }

  TEST_F(ClassificationPrograms, SimpleVoxelClassification)
  {
    // This program takes options and not a configuration: -c and -t name the training and the test
    // group, -b the features, -m the label item, -o the output folder, -f the number of trees and
    // -s the statistic file.
    const auto simple = [&](const std::vector<std::string> &arguments) {
      return vexotest::RunProgram(m_Folder.Path(), SIMPLE_CLASSIFICATION_PROGRAM, arguments);
    };
    // No test mask is given. The label item GTV also limits what is classified, which is why the
    // probabilities below are 0 outside its box.
    const vexotest::ProgramRun run = simple({"-l", "coll.xml", "-c", "pat1", "-t", "pat2", "-b", "F1,F2", "-m", "GTV", "-o", "out2", "-f", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<double> gtv = Gtv();
    EXPECT_EQ(Result("out2", "RESULT"), gtv);
    const std::vector<double> prob0 = Result("out2", "prob0");
    const std::vector<double> prob1 = Result("out2", "prob1");
    ASSERT_EQ(prob0.size(), static_cast<std::size_t>(Voxels));
    for (int i = 0; i < Voxels; ++i)
      EXPECT_NEAR(prob0[i] + prob1[i], gtv[i] != 0 ? 1.0 : 0.0, 1e-12) << i;
    EXPECT_THAT(Read("out2/result_collection.xml"), Not(HasSubstr("pat1")));
    EXPECT_THAT(Read("out2/result_collection.xml"), HasSubstr("<item name=\"F1\"")); // every item

    // without an output folder: the working folder
    const vexotest::ProgramRun here = simple({"-l", "coll.xml", "-c", "pat1", "-t", "pat2", "-b", "F1,F2", "-m", "GTV", "-f", "10", "-s", "simple.txt"});
    ASSERT_EQ(here.exitCode, 0) << here.err;
    // The collection lies directly in the scratch folder, the working folder of the run.
    EXPECT_EQ(Result(".", "RESULT"), gtv);
    EXPECT_TRUE(fs::is_regular_file(m_Folder.Path() / "simple.txt"));

    // one class (the test box as label item): its probability only, with a warning
    const vexotest::ProgramRun one = simple({"-l", "coll.xml", "-c", "pat1", "-t", "pat2", "-b", "F1,F2", "-m", "TEST", "-o", "out3", "-f", "3"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_THAT(one.err, HasSubstr("Warning: The training labels hold one class: only its probability, prob0, is written"));
    EXPECT_THAT(Read("out3/result_collection.xml"), HasSubstr("<item name=\"prob0\""));
    EXPECT_THAT(Read("out3/result_collection.xml"), Not(HasSubstr("prob1")));

    // An empty expected text is contained in each output, so such an entry checks nothing for that
    // stream. The cases use this for the stream they do not care about.
    const struct
    {
      std::vector<std::string> arguments;
      int exitCode;
      std::string out;
      std::string err;
    } cases[] = {
      {{}, 0, "Simple Random Forest Classifier", ""},
      {{"--help"}, 0, "Simple Random Forest Classifier", ""},
      {{"--unknown"}, 1, "", "Simple Random Forest Classifier"}, // the help text on standard error
      {{"-c", "pat1"}, 1, "", "Error: No data collection file given"},
      {{"-l", "coll.xml", "-b", "F1", "-s", "stats.txt"}, 1, "", "Error: Invalid value \"\" for \"classmap\""},
      {{"-l", "coll.xml", "-m", "GTV", "-s", "stats.txt"}, 1, "", "Error: Invalid value \"\" for \"features\""},
      {{"-l", "coll.xml", "-b", "F1", "-m", "GTV", "-f", "0", "-s", "stats.txt"}, 1, "", "Error: Invalid value \"0\" for \"forestSize\""},
      {{"-l", "coll.xml", "-b", "F1", "-m", "GTV", "-t", "nobody", "-s", "stats.txt"}, 1, "", "Error: No voxel to classify"},
    };
    for (const auto &c : cases)
    {
      const vexotest::ProgramRun failed = simple(c.arguments);
      EXPECT_EQ(failed.exitCode, c.exitCode) << c.err;
      EXPECT_THAT(failed.out, HasSubstr(c.out));
      EXPECT_THAT(failed.err, HasSubstr(c.err));
    }
    // The failing cases ask for this statistic file by name. Its absence shows that none of them
    // created it before finding the error.
    EXPECT_FALSE(fs::exists(m_Folder.Path() / "stats.txt")); // made by a successful run only
  }
} // namespace
