/*
 * Checks how folders of series files become file lists, collections and XML files. Each fixture
 * test fills a scratch folder, runs CollectionReader or CollectionWriter on it and compares lists,
 * log messages or the written text exactly. Real images are made where voxels are read back or a
 * collection is loaded; elsewhere empty files do, since only their names count. Log captures are
 * opened just before the calls whose messages are compared.
 */
#include "collectiontesthelpers.h"
#include "vexocollectionfilenames.h"
#include "vexocollectionreader.h"
#include "vexocollectionwriter.h"

#include <gtest/gtest.h>
#include <quolog.h>
#include <vexoprogramtesthelpers.h>

#include <stdexcept>

namespace fs = std::filesystem;
using vexo::CollectionReader;
using vexotest::Sub;

namespace
{
  class CollectionFoldersTest : public ::testing::Test
  {
  protected:
    /** Image files (2x1x1 doubles) of the given names in `folder`. */
    void Images(const fs::path &folder, const std::vector<std::string> &names)
    {
      // The voxels encode the position in `names`: the first file holds 0 and 0.5, the second 1
      // and 1.5. A test can thus tell which file was loaded.
      for (std::size_t i = 0; i < names.size(); ++i)
        vexotest::SaveImage(folder / names[i], {double(i), double(i) + 0.5});
    }

    static std::vector<std::string> Texts(const quolog::ScopedCapture &log)
    {
      std::vector<std::string> texts;
      for (const auto &message : log.Messages())
        texts.push_back(message.text);
      return texts;
    }

    // Gives the absolute, normalised form with forward slashes in which the reader lists files, so
    // that lists can be compared as plain strings.
    std::string Path(const fs::path &relative) const { return (m_Root / relative).lexically_normal().generic_string(); }

    // Must stay above m_Root, which is initialised from it; members are initialised in order of
    // declaration.
    vexotest::ScratchFolder m_Scratch{"collectionfolders-test"};
    const fs::path m_Root = m_Scratch.Path();
    const std::vector<std::string> m_Suffixes = {"_T1.nrrd", "_T2.nrrd"};
  };
} // namespace

TEST_F(CollectionFoldersTest, PairedSeriesLoseTheTimeStepsWithAMissingFile)
{
  Images(m_Root, {"P01_20140312_T1.nrrd", "P01_20140312_T2.nrrd", "P01_20140402_T1.nrrd"});
  const auto lists = CollectionReader::GenerateFileLists(m_Root.string(), m_Suffixes, true);
  // The second date has no T2 file. The empty string holds its place, so index 1 means the same
  // time step in both lists.
  const CollectionReader::FileListType expected = {{Path("P01_20140312_T1.nrrd"), Path("P01_20140402_T1.nrrd")},
                                                   {Path("P01_20140312_T2.nrrd"), ""}};
  EXPECT_EQ(lists, expected);

  quolog::ScopedCapture log;
  const auto sanitized = CollectionReader::SanitizeFileList(lists);
  EXPECT_EQ(sanitized, (CollectionReader::FileListType{{Path("P01_20140312_T1.nrrd")}, {Path("P01_20140312_T2.nrrd")}}));
  // The messages are compared as a whole list, so their wording, number and order are all fixed by
  // this test.
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"Modalities 2", "TimeSteps 2", "Marked Index 1 for removal.", "Time Steps after sanitizing: 1"}));

  // Called with the folder, not with the sanitized lists, so the collection shows that
  // FolderToCollection drops the incomplete time step itself.
  auto root = CollectionReader::FolderToCollection(m_Root.string(), m_Suffixes, {"T1", "T2"}, true);
  ASSERT_TRUE(root.IsNotNull());
  EXPECT_EQ(root->GetName(), "P01");
  ASSERT_EQ(root->Size(), 1u);
  EXPECT_EQ(root->IndexToName(0), "2014-03-12");
  EXPECT_EQ(root->GetDataFilePath(0), "--");
  auto *step = Sub(root, "2014-03-12");
  EXPECT_EQ(step->IndexToName(1), "T2");
  EXPECT_EQ(step->GetDataFilePath(1), Path("P01_20140312_T2.nrrd"));
  // The T2 file was second in the list given to Images, hence 1 and 1.5; the T1 file of that date
  // would give 0 and 0.5.
  EXPECT_EQ(vexotest::ToolkitVoxels(step->GetData("T2")), (std::vector<double>{1, 1.5}));
}

TEST_F(CollectionFoldersTest, UnpairedSeriesOfDifferentLengthsGiveNothing)
{
  Images(m_Root, {"P01_20140312_T1.nrrd", "P01_20140312_T2.nrrd", "P01_20140402_T1.nrrd"});
  quolog::ScopedCapture log;
  // Without pairing, two T1 files against one T2 file cannot be matched by index, so the outer
  // list itself is empty and FolderToCollection returns null.
  EXPECT_TRUE(CollectionReader::GenerateFileLists(m_Root.string(), m_Suffixes, false).empty());
  EXPECT_TRUE(CollectionReader::FolderToCollection(m_Root.string(), m_Suffixes, {"T1", "T2"}, false).IsNull());
  EXPECT_EQ(Texts(log).front(), vexo::CollectionSeriesLengthText);
  EXPECT_EQ(log.Messages().front().level, quolog::Error);

  // A missing folder gives the same empty result, so only the last message tells the two cases
  // apart.
  EXPECT_TRUE(CollectionReader::GenerateFileLists((m_Root / "none").string(), m_Suffixes, true).empty());
  EXPECT_EQ(Texts(log).back(), vexo::CollectionFolderMissingText);
}

TEST_F(CollectionFoldersTest, TimeStepsFollowTheNamesWithCaseIgnored)
{
  // Hidden files and folders of a matching name are no series files.
  for (const char *name : {"b_20140101_T1.nrrd", "A_20140102_T1.NRRD", "c_20140103_t1.nrrd", ".h_20140104_T1.nrrd"})
    vexotest::WriteText(m_Root / name, "");
  fs::create_directories(m_Root / "d_20140105_T1.nrrd");
  // The suffix matches with case ignored in both the series part and the extension. The order
  // comes from the names, not the dates: A, dated 2 January, precedes b, dated 1 January.
  const auto lists = CollectionReader::GenerateFileLists(m_Root.string(), {"_T1.nrrd"}, false);
  EXPECT_EQ(lists, (CollectionReader::FileListType{{Path("A_20140102_T1.NRRD"), Path("b_20140101_T1.nrrd"), Path("c_20140103_t1.nrrd")}}));
}

TEST_F(CollectionFoldersTest, AnEmptyFolderHasNoFilesAndNoCollection)
{
  quolog::ScopedCapture log;
  const auto lists = CollectionReader::SanitizeFileList(CollectionReader::GenerateFileLists(m_Root.string(), m_Suffixes, true));
  // One empty list per suffix remains, unlike the empty outer list of a missing folder; code that
  // indexes the first list relies on this difference.
  EXPECT_EQ(lists, (CollectionReader::FileListType{{}, {}}));
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"Modalities 2", "TimeSteps 0", vexo::CollectionNoFilesText, "Time Steps after sanitizing: 0"}));
  // Having no files at all throws, whereas series of unequal length give a null collection;
  // callers have to expect both.
  EXPECT_THROW(CollectionReader::FolderToCollection(m_Root.string(), m_Suffixes, {"T1", "T2"}, true), std::out_of_range);
  EXPECT_THROW(CollectionReader::GenerateFileLists(m_Root.string(), {}, true), std::out_of_range);
  EXPECT_TRUE(CollectionReader::SanitizeFileList({}).empty());
}

TEST(CollectionFileNames, NameAndDateParts)
{
  using vexo::detail::GetDateFromFile;
  using vexo::detail::GetNameFromFile;
  // The name is what precedes the date and its underscore: of 20 characters, 8 go to the suffix, 8
  // to the date and 1 to the underscore, which leaves the 3 of "P01".
  EXPECT_EQ(GetNameFromFile("/x/P01_20140312_T1.nrrd", "_T1.nrrd", false), "P01");
  EXPECT_EQ(GetDateFromFile("/x/P01_20140312_T1.nrrd", "_T1.nrrd", false), "2014-03-12");
  EXPECT_EQ(GetNameFromFile("/x/P01_2014-03-12_T1.nrrd", "_T1.nrrd", true), "P01");
  EXPECT_EQ(GetDateFromFile("/x/P01_2014-03-12_T1.nrrd", "_T1.nrrd", true), "2014-03-12");
  // Too short for a name: the whole file name; exactly long enough: an empty name.
  EXPECT_EQ(GetNameFromFile("/x/1_T1.nrrd", "_T1.nrrd", false), "1_T1.nrrd");
  EXPECT_EQ(GetNameFromFile("/x/_20140312_T1.nrrd", "_T1.nrrd", false), "");
  // Only 4 characters are left before the suffix, too few for an eight-digit date. The date has no
  // fallback like the whole file name used for a short name.
  EXPECT_THROW(GetDateFromFile("/x/0312_T1.nrrd", "_T1.nrrd", false), std::out_of_range);
}

TEST_F(CollectionFoldersTest, FolderToXmlWritesOneSubCollectionPerSeriesFolder)
{
  Images(m_Root / "a" / "sub", {"P01_20140312_T1.nrrd", "P01_20140312_T2.nrrd"});
  Images(m_Root / "b", {"P02_20140312_T1.nrrd", "P02_20140312_T2.nrrd"});
  // The capital C also tests the sorting: with case ignored the folder comes after a and b, while
  // in plain byte order it would come first and be Col0.
  Images(m_Root / "C" / "sub", {"P03_20140501_T1.nrrd", "P03_20140501_T2.nrrd", "P03_20140601_T1.nrrd", "P03_20140601_T2.nrrd"});
  const std::string xml = (m_Root / "gen.xml").string();
  quolog::ScopedCapture log;
  ASSERT_TRUE(vexo::CollectionWriter::FolderToXml(m_Root.string(), "sub", xml, m_Suffixes, {"T1", "T2"}));
  // Folder b has no "sub" and uses up its number.
  EXPECT_EQ(vexotest::ReadFile(xml), R"(<!-- VEXO - DataCollection - File Version 1.0 --> 
<col name="GEN" >
  <subcol name="P01" filepath="" id="Col0" >
    <data name="2014-03-12"  id="Data0" >
      <item name="T1" link="a/sub/P01_20140312_T1.nrrd" />
      <item name="T2" link="a/sub/P01_20140312_T2.nrrd" />
    </data>
  </subcol>
  <subcol name="P03" filepath="" id="Col2" >
    <data name="2014-05-01"  id="Data1" >
      <item name="T1" link="C/sub/P03_20140501_T1.nrrd" />
      <item name="T2" link="C/sub/P03_20140501_T2.nrrd" />
    </data>
    <data name="2014-06-01"  id="Data2" >
      <item name="T1" link="C/sub/P03_20140601_T1.nrrd" />
      <item name="T2" link="C/sub/P03_20140601_T2.nrrd" />
    </data>
  </subcol>
</col>
)");
  // Searched for instead of compared as a list, because the log also holds the progress messages
  // of the other folders.
  bool skipped = false;
  for (const auto &message : log.Messages())
    skipped = skipped || (message.level == quolog::Warn && message.text == "Not a valid folder, skipping.");
  EXPECT_TRUE(skipped);

  // The file loads as it is written.
  CollectionReader reader;
  auto root = reader.LoadCollection(xml);
  ASSERT_TRUE(root.IsNotNull());
  // The T2 file of June was fourth in its Images call, hence 3 and 3.5. Reading it back shows that
  // links relative to the XML file's folder resolve.
  EXPECT_EQ(vexotest::ToolkitVoxels(Sub(Sub(root, "P03"), "2014-06-01")->GetData("T2")), (std::vector<double>{3, 3.5}));

  EXPECT_FALSE(vexo::CollectionWriter::FolderToXml((m_Root / "none").string(), "sub", (m_Root / "none.xml").string(), m_Suffixes, {"T1", "T2"}));
  EXPECT_FALSE(fs::exists(m_Root / "none.xml"));
}

TEST_F(CollectionFoldersTest, SingleFolderToXmlFollowsTheTimeStepClosestToTheInterval)
{
  // From 2012-01-15, six months (180 days) on: 2012-06-20 lies 155 days on, 2012-07-10 175.
  vexotest::WriteText(m_Root / "P1_2012-01-15_T1.nrrd", "");
  vexotest::WriteText(m_Root / "P1_2012-06-20_T1.nrrd", "");
  vexotest::WriteText(m_Root / "P1_2012-07-10_T1.nrrd", "");
  const std::string xml = (m_Root / "single.xml").string();
  // The step in June is 25 days off the 180 and the one in July 5, so June is skipped and the
  // chain ends at July, the last file.
  ASSERT_TRUE(vexo::CollectionWriter::SingleFolderToXml(m_Root.string(), xml, {"_T1.nrrd"}, {"T1"}, true, 0, 6.0f));
  // Compared byte for byte: the space ending the version line and the two spaces before each data
  // id are part of the format, and an editor that strips trailing blanks would break the test.
  EXPECT_EQ(vexotest::ReadFile(xml), R"(<!-- VEXO - DataCollection - File Version 1.0 --> 
<col name="GEN" >
  <subcol name="P1" filepath="" id="Col0" >
    <data name="2012-01-15"  id="Data0" >
      <item name="T1" link="P1_2012-01-15_T1.nrrd" />
    </data>
    <data name="2012-07-10"  id="Data1" >
      <item name="T1" link="P1_2012-07-10_T1.nrrd" />
    </data>
  </subcol>
</col>
)");

  // Starting at the last time step writes it; a negative start writes none.
  ASSERT_TRUE(vexo::CollectionWriter::SingleFolderToXml(m_Root.string(), xml, {"_T1.nrrd"}, {"T1"}, true, 2, 6.0f));
  // Data ids count the written steps, so the third file gets Data0 and not Data2.
  EXPECT_NE(vexotest::ReadFile(xml).find("<data name=\"2012-07-10\"  id=\"Data0\" >"), std::string::npos);
  ASSERT_TRUE(vexo::CollectionWriter::SingleFolderToXml(m_Root.string(), xml, {"_T1.nrrd"}, {"T1"}, true, -1, 6.0f));
  EXPECT_EQ(vexotest::ReadFile(xml).find("<data"), std::string::npos);

  // Eight-digit dates are named and compared as dates too.
  const fs::path eight = m_Root / "eight";
  // A folder of its own keeps these files apart from the ten-character dates above, which the
  // `false` passed below would misread.
  fs::create_directories(eight);
  vexotest::WriteText(eight / "P2_20120115_T1.nrrd", "");
  vexotest::WriteText(eight / "P2_20120620_T1.nrrd", "");
  ASSERT_TRUE(vexo::CollectionWriter::SingleFolderToXml(eight.string(), xml, {"_T1.nrrd"}, {"T1"}, false, 0, 6.0f));
  const std::string text = vexotest::ReadFile(xml);
  EXPECT_NE(text.find("<subcol name=\"P2\""), std::string::npos);
  EXPECT_NE(text.find("<data name=\"2012-01-15\"  id=\"Data0\" >"), std::string::npos);
  // June is 25 days off the interval but the only later step, so it is taken all the same.
  EXPECT_NE(text.find("<data name=\"2012-06-20\"  id=\"Data1\" >"), std::string::npos);

  // Without any series file the file is not written.
  EXPECT_THROW(vexo::CollectionWriter::SingleFolderToXml((m_Root / "eight").string(), (m_Root / "x.xml").string(), {"_T9.nrrd"}, {"T9"}, true, 0, 6.0f),
               std::out_of_range);
  // The exception leaves before the writing step, so not even an empty file appears.
  EXPECT_FALSE(fs::exists(m_Root / "x.xml"));
}
