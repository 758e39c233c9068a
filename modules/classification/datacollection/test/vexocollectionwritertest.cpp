/*
 * Round-trip checks for writing nested data collections to an XML file with image files in folders
 * beside it, and for refusing trees that must not be written. The tests build the same small tree
 * with Tree(), write it below a scratch folder, then compare the XML text, the files on disk, the
 * reloaded voxels or the captured log. Each image in that tree holds its own voxel values, so a
 * reloaded image shows which item it came from. The fixture does not create the output folder, so
 * a refused write can be recognised by that folder still being absent.
 */
#include "collectiontesthelpers.h"
#include "vexocollectionreader.h"
#include "vexocollectionwriter.h"

#include <gtest/gtest.h>
#include <quolog.h>
#include <vexoprogramtesthelpers.h>

#include <functional>

namespace fs = std::filesystem;
using vexotest::Items;
using vexotest::MakeCollection;
using vexotest::MakeToolkitImage;
using vexotest::Sub;
using vexotest::ToolkitVoxels;

namespace
{
  // Two voxels along x hold first and first + 1, so Image(3) reads back as {3, 4}. The return type
  // is the base pointer, which takes its own reference before the temporary image pointer is
  // destroyed.
  itk::DataObject::Pointer Image(double first) { return MakeToolkitImage<double>({{2, 1, 1}}, {first, first + 1}).GetPointer(); }

  /** Root R: P1 (stored path "sp") with T1 {GTV, CT} and T2 {GTV}; P2 with T3 {GTV} and T4 {GTV}. */
  vexo::DataCollection::Pointer Tree()
  {
    // Order matters: GTV gets index 0 and CT index 1, which the expected XML and the tests that
    // address items by index both rely on.
    auto t1 = MakeCollection({{"GTV", Image(1)}, {"CT", Image(3)}});
    auto t2 = MakeCollection({{"GTV", Image(5)}});
    auto t3 = MakeCollection({{"GTV", Image(7)}});
    auto t4 = MakeCollection({{"GTV", Image(9)}});
    auto p1 = MakeCollection({{"T1", t1.GetPointer()}, {"T2", t2.GetPointer()}});
    auto p2 = MakeCollection({{"T3", t3.GetPointer()}, {"T4", t4.GetPointer()}});
    auto root = vexo::DataCollection::New();
    root->SetName("R");
    // Only P1 has a stored path, so the expected text shows that "sp" goes into the filepath
    // attribute and plays no part in the links, which are built from the names.
    root->AddData(p1.GetPointer(), "P1", "sp");
    root->AddData(p2.GetPointer(), "P2", "");
    return root;
  }

  // Compared character by character, including the space at the end of the first line. The Col and
  // Data numbers run through the whole tree and do not restart: T3, the first group of P2, is
  // Data2. An image's file name joins the names on its path, so CT in P1/T1 becomes P1_T1_CT.nrrd
  // in the folder P1/T1.
  const char *const ExportedTree = R"(<!-- VEXO - DataCollection - File Version 1.0 --> 
<col name="R" >
  <subcol name="P1" filepath="sp" id="Col0" >
  <data name="T1" filepath="" id="Data0" >
    <item name="GTV" filepath="" link="P1/T1/P1_T1_GTV.nrrd" />
    <item name="CT" filepath="" link="P1/T1/P1_T1_CT.nrrd" />
  </data>
  <data name="T2" filepath="" id="Data1" >
    <item name="GTV" filepath="" link="P1/T2/P1_T2_GTV.nrrd" />
  </data>
  </subcol>
  <subcol name="P2" filepath="" id="Col1" >
  <data name="T3" filepath="" id="Data2" >
    <item name="GTV" filepath="" link="P2/T3/P2_T3_GTV.nrrd" />
  </data>
  <data name="T4" filepath="" id="Data3" >
    <item name="GTV" filepath="" link="P2/T4/P2_T4_GTV.nrrd" />
  </data>
  </subcol>
</col>
)";

  class CollectionWriterTest : public ::testing::Test
  {
  protected:
    // Members are initialised in the order of declaration and each path is derived from the one
    // above it, so this order must stay.
    vexotest::ScratchFolder m_Scratch{"collectionwriter-test"};
    const fs::path m_Base = m_Scratch.Path();
    const fs::path m_Folder = m_Base / "out";
    const std::string m_Xml = (m_Folder / "c.xml").string();
  };
} // namespace

TEST_F(CollectionWriterTest, ExportWritesTheLinesAndTheImagesThatReadBackAlike)
{
  auto tree = Tree();
  ASSERT_TRUE(vexo::CollectionWriter::ExportCollectionToFolder(tree, m_Xml));
  EXPECT_EQ(vexotest::ReadFile(m_Xml), ExportedTree);

  vexo::CollectionReader reader;
  auto read = reader.LoadCollection(m_Xml);
  ASSERT_TRUE(read.IsNotNull());
  auto *t1 = Sub(Sub(read, "P1"), "T1");
  // CT must still be at index 1: the order of the items survives the round trip, not only their
  // names.
  EXPECT_EQ(t1->IndexToName(1), "CT");
  // After reading, the stored path of an item is its link, relative to the XML file, although its
  // filepath attribute was written empty.
  EXPECT_EQ(t1->GetDataFilePath(1), "P1/T1/P1_T1_CT.nrrd");
  EXPECT_EQ(ToolkitVoxels(t1->GetData("CT")), (std::vector<double>{3, 4}));
  EXPECT_EQ(ToolkitVoxels(Sub(Sub(read, "P2"), "T4")->GetData("GTV")), (std::vector<double>{9, 10}));
}

TEST_F(CollectionWriterTest, EmptyCollectionsAndFilteredGroupsKeepTheirLines)
{
  auto empty = vexo::DataCollection::New();
  empty->SetName("E");
  // The folder "out" does not exist yet, so the export has to create it. The second export below
  // then replaces the same XML file.
  ASSERT_TRUE(vexo::CollectionWriter::ExportCollectionToFolder(empty, m_Xml));
  EXPECT_EQ(vexotest::ReadFile(m_Xml), "<!-- VEXO - DataCollection - File Version 1.0 --> \n<col name=\"E\" >\n</col>\n");

  // Only CT is written: T2, T3 and T4 keep their lines and folders without items.
  ASSERT_TRUE(vexo::CollectionWriter::ExportCollectionToFolder(Tree(), m_Xml, {"CT"}));
  const std::string text = vexotest::ReadFile(m_Xml);
  EXPECT_EQ(text.find("GTV"), std::string::npos);
  // T4 is still Data3: groups that lost all their items to the filter are counted as before.
  EXPECT_NE(text.find("  <data name=\"T4\" filepath=\"\" id=\"Data3\" >\n  </data>\n"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(m_Folder / "P2" / "T4"));
  vexo::CollectionReader reader;
  auto read = reader.LoadCollection(m_Xml);
  // The reader drops what is empty. P2 holds only groups without items and disappears, and P1
  // keeps T1 alone, so both sizes are 1.
  EXPECT_EQ(read->Size(), 1u);
  EXPECT_EQ(Sub(read, "P1")->Size(), 1u);
}

TEST_F(CollectionWriterTest, AttributeValuesAreEscapedAndReadBackUnchanged)
{
  auto tree = Tree();
  // Tab, line feed and carriage return need numeric references, because an XML parser turns raw
  // ones in an attribute value into spaces and the name would come back changed.
  const std::string name = "a&b<c>\"d\te\nf\rg";
  tree->SetName(name);
  ASSERT_TRUE(vexo::CollectionWriter::ExportCollectionToFolder(tree, m_Xml));
  EXPECT_NE(vexotest::ReadFile(m_Xml).find("<col name=\"a&amp;b&lt;c&gt;&quot;d&#9;e&#10;f&#13;g\" >"), std::string::npos);
  vexo::CollectionReader reader;
  EXPECT_EQ(reader.LoadCollection(m_Xml)->GetName(), name);
}

TEST_F(CollectionWriterTest, SaveCollectionWritesBackOverTheFilesItWasReadFrom)
{
  ASSERT_TRUE(vexo::CollectionWriter::ExportCollectionToFolder(Tree(), m_Xml));
  vexo::CollectionReader reader;
  // Loading also records which XML file the collection came from. SaveCollection relies on that
  // below, where it gets no target path.
  auto read = reader.LoadCollection(m_Xml);
  auto *t1 = Sub(Sub(read, "P1"), "T1");
  // Replacing the data leaves the name and stored path of the item alone, so the save goes to the
  // file CT was read from.
  t1->SetData(Image(100), "CT");
  // An item made in memory has no stored path: it gets a new file, with a warning.
  t1->AddData(Image(200), "new", "");

  quolog::ScopedCapture log;
  ASSERT_TRUE(vexo::CollectionWriter::SaveCollection(read, {}));
  const std::string text = vexotest::ReadFile(m_Xml);
  // CT keeps its link, and the new item follows it with a name built by the same scheme as in an
  // export.
  EXPECT_NE(text.find("    <item name=\"CT\" filepath=\"\" link=\"P1/T1/P1_T1_CT.nrrd\" />\n"
                      "    <item name=\"new\" filepath=\"\" link=\"P1/T1/P1_T1_new.nrrd\" />\n"),
            std::string::npos);
  // Loading again takes the values from disk, so the check cannot pass on the images still held in
  // memory.
  auto again = reader.LoadCollection(m_Xml);
  EXPECT_EQ(ToolkitVoxels(Sub(Sub(again, "P1"), "T1")->GetData("CT")), (std::vector<double>{100, 101}));
  EXPECT_EQ(ToolkitVoxels(Sub(Sub(again, "P1"), "T1")->GetData("new")), (std::vector<double>{200, 201}));
  std::size_t warnings = 0;
  // A search with rfind from position 0 is a test for the start of the text, so whatever follows
  // the fixed part may vary. Each match adds 1.
  for (const auto &message : log.Messages())
    warnings += message.level == quolog::Warn && message.text.rfind(vexo::CollectionWriterNewFileText, 0) == 0;
  // Just the item without a stored path is reported; overwriting the files of the other items
  // gives no such warning.
  EXPECT_EQ(warnings, 1u);

  // Saved into another folder, the links lead back to the images where they are.
  const fs::path other = m_Base / "elsewhere" / "c2.xml";
  // The stored paths are relative to out/c.xml and have to be rebased to the new file:
  // P1/T1/P1_T1_CT.nrrd seen from "elsewhere" becomes ../out/P1/T1/P1_T1_CT.nrrd.
  ASSERT_TRUE(vexo::CollectionWriter::SaveCollection(again, {"CT"}, other.string()));
  EXPECT_NE(vexotest::ReadFile(other).find("link=\"../out/P1/T1/P1_T1_CT.nrrd\""), std::string::npos);
  // Folders appear for all groups, even those the filter emptied, but no image is copied.
  EXPECT_EQ(vexotest::Listing(m_Base / "elsewhere"),
            (std::vector<std::string>{"P1", "P1/T1", "P1/T2", "P2", "P2/T3", "P2/T4", "c2.xml"}));
  auto fromOther = reader.LoadCollection(other.string());
  EXPECT_EQ(ToolkitVoxels(Sub(Sub(fromOther, "P1"), "T1")->GetData("CT")), (std::vector<double>{100, 101}));
}

TEST_F(CollectionWriterTest, AnImageThatCannotBeSavedMakesTheResultFalse)
{
  auto tree = Tree();
  // Plain char is a type of its own in C++, distinct from signed char and unsigned char, and an
  // ITK image of it cannot be saved here.
  Sub(Sub(tree, "P1"), "T1")->AddData(vexotest::MakeItkImage<char>({{2, 1, 1}}).GetPointer(), "plain", "");
  quolog::ScopedCapture log;
  EXPECT_FALSE(vexo::CollectionWriter::ExportCollectionToFolder(tree, m_Xml));
  bool caught = false;
  // The whole log is searched, since the export goes on after the error and further messages may
  // follow it.
  for (const auto &message : log.Messages())
    caught = caught || (message.level == quolog::Error && message.text.rfind(vexo::CollectionWriterCaughtText, 0) == 0);
  EXPECT_TRUE(caught);
  // The other images and the file are written all the same.
  EXPECT_TRUE(fs::exists(m_Folder / "P2" / "T4" / "P2_T4_GTV.nrrd"));
  // The failed item keeps its line, so a link in the XML does not prove that its image was saved;
  // the returned value has to be checked.
  EXPECT_NE(vexotest::ReadFile(m_Xml).find("link=\"P1/T1/P1_T1_plain.nrrd\""), std::string::npos);
}

TEST_F(CollectionWriterTest, HostileNamesAndPathsWriteNothing)
{
  // A sibling of the output folder with one known file. Its listing must stay the same in every
  // case, which reveals a write that left the output folder.
  const fs::path outside = m_Base / "outside";
  fs::create_directories(outside);
  vexotest::WriteText(outside / "keep.txt", "keep");

  // One way to spoil a valid tree, with the start of the error message that must result.
  struct HostileCase
  {
    const char *name;
    std::function<void(vexo::DataCollection &)> spoil;
    std::string messageStart;
  };
  const auto renameSub = [](const std::string &to) {
    // The name is captured by value because the parameter is gone when the case runs. The captured
    // copy is const, so a modifiable local is passed on.
    return [to](vexo::DataCollection &root) {
      std::string name = to;
      root.SetNameForIndex(0, name);
    };
  };
  const auto renameItem = [](const std::string &to) {
    return [to](vexo::DataCollection &root) {
      std::string name = to;
      // This item lies in the second sub-collection, so the export would already have written P1
      // if it checked names only on reaching them.
      Sub(Sub(&root, "P2"), "T3")->SetNameForIndex(0, name);
    };
  };
  const std::string nameText = vexo::CollectionWriterNameText;
  // The first seven cases spoil a folder or item name. The other four are a control character in
  // the root's name, a second GTV that would share P2/T3/P2_T3_GTV.nrrd with the first, and images
  // placed at the two levels where only collections may stand.
  const std::vector<HostileCase> cases = {
    {"DotDotSub", renameSub(".."), nameText},
    {"ParentPathSub", renameSub("../x"), nameText},
    {"AbsoluteSub", renameSub("/abs/x"), nameText},
    {"SlashItem", renameItem("a/b"), nameText},
    {"BackslashItem", renameItem("a\\b"), nameText},
    {"EmptyItem", renameItem(""), nameText},
    {"ControlItem", renameItem("a\x01"), nameText},
    {"ControlInName", [](vexo::DataCollection &root) { root.SetName("R\x02"); }, vexo::CollectionWriterControlText},
    {"ItemsAlike", [](vexo::DataCollection &root) { Sub(Sub(&root, "P2"), "T3")->AddData(Image(0), "GTV", ""); }, vexo::CollectionWriterSameFileText},
    {"ImageAtTop", [](vexo::DataCollection &root) { root.AddData(Image(0), "top", ""); }, vexo::CollectionWriterIllFormedText},
    {"ImageInSub", [](vexo::DataCollection &root) { Sub(&root, "P2")->AddData(Image(0), "T9", ""); }, vexo::CollectionWriterIllFormedText},
  };
  for (const HostileCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh tree for each case keeps one fault from hiding the next.
    auto tree = Tree();
    c.spoil(*tree);
    quolog::ScopedCapture log;
    EXPECT_FALSE(vexo::CollectionWriter::ExportCollectionToFolder(tree, m_Xml));
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(log.Messages().back().level, quolog::Error);
    EXPECT_EQ(log.Messages().back().text.rfind(c.messageStart, 0), 0u) << log.Messages().back().text;
    // Refusal has to come before the first folder is made. The check holds in every round only
    // because no earlier round created the folder.
    EXPECT_FALSE(fs::exists(m_Folder));
    EXPECT_EQ(vexotest::Listing(outside), (std::vector<std::string>{"keep.txt"}));
    // The names the export refuses are found before it, without writing.
    EXPECT_EQ(vexo::CollectionWriter::UnexportableName(tree, {}).empty(), c.messageStart != nameText);
  }

  // A sub-folder that is a link to another place is not written through.
  fs::create_directories(m_Folder);
  // Without a check of the real location, P2/T3 would be created inside "outside". The listing
  // below also shows that neither P1 nor the XML file was begun before the refusal.
  fs::create_directory_symlink(outside, m_Folder / "P2");
  quolog::ScopedCapture log;
  EXPECT_FALSE(vexo::CollectionWriter::ExportCollectionToFolder(Tree(), m_Xml));
  EXPECT_EQ(log.Messages().back().text.rfind(vexo::CollectionWriterOutsideText, 0), 0u) << log.Messages().back().text;
  EXPECT_EQ(vexotest::Listing(outside), (std::vector<std::string>{"keep.txt"}));
  EXPECT_EQ(vexotest::Listing(m_Folder), (std::vector<std::string>{"P2"}));
}

TEST_F(CollectionWriterTest, UnexportableNameNamesTheFirstNameTheExportWouldRefuse)
{
  EXPECT_EQ(vexo::CollectionWriter::UnexportableName(Tree(), {}), "");
  EXPECT_EQ(vexo::CollectionWriter::UnexportableName(nullptr, {}), "");
  auto tree = Tree();
  std::string name = "a/b";
  Sub(Sub(tree, "P2"), "T3")->SetNameForIndex(0, name); // the GTV of P2/T3
  // an item the filter leaves out is not written
  EXPECT_EQ(vexo::CollectionWriter::UnexportableName(tree, {"CT"}), "");
  // Once the filter selects the new name, the item is reported with its kind, its quoted name and
  // the path of the collections above it.
  EXPECT_EQ(vexo::CollectionWriter::UnexportableName(tree, {"CT", "a/b"}), "the item \"a/b\" in \"P2/T3\"");
  name = "..";
  Sub(tree, "P2")->SetNameForIndex(1, name); // T4; T3 comes first
  // Group names are checked whatever the filter says, since groups get their folders even without
  // items.
  EXPECT_EQ(vexo::CollectionWriter::UnexportableName(tree, {"CT"}), "the data element \"..\" in \"P2\"");
  name = "";
  tree->SetNameForIndex(0, name);
  // P1 comes before P2, so its empty name is now reported instead of "..". A sub-collection of the
  // root is named without a location.
  EXPECT_EQ(vexo::CollectionWriter::UnexportableName(tree, {"CT"}), "the sub-collection \"\"");

  // Only the exact names "." and ".." are special; "..." and names that begin or end with a dot
  // pass. The last entry is a two-byte UTF-8 letter, so bytes above 0x7f are allowed while 0x7f
  // itself is not.
  for (const char *plain : {"GTV", "a b", "...", ".x", "x.", "a_b", "\xc3\xa4"})
    EXPECT_TRUE(vexo::CollectionWriter::IsPlainName(plain)) << plain;
  for (const char *notPlain : {"", ".", "..", "a/b", "/abs", "a\\b", "a\tb", "a\x7f"})
    EXPECT_FALSE(vexo::CollectionWriter::IsPlainName(notPlain)) << notPlain;
}

TEST_F(CollectionWriterTest, SaveCollectionRefusesTwoItemsOfOneFileAndUnresolvableLinks)
{
  ASSERT_TRUE(vexo::CollectionWriter::ExportCollectionToFolder(Tree(), m_Xml));
  vexo::CollectionReader reader;
  auto read = reader.LoadCollection(m_Xml);
  // Kept to show that a refused save leaves the existing file as it was.
  const std::string before = vexotest::ReadFile(m_Xml);
  // A second item read from the same file would be written over the first.
  Sub(Sub(read, "P2"), "T3")->AddData(Image(0), "copy", "P2/../P1/T1/P1_T1_GTV.nrrd");
  // The added path reduces to P1/T1/P1_T1_GTV.nrrd, the file of another item, so the comparison
  // must use resolved paths and not their text.
  EXPECT_FALSE(vexo::CollectionWriter::SaveCollection(read, {}));
  EXPECT_EQ(vexotest::ReadFile(m_Xml), before);

  // Without its own collection file, a relative stored path leads nowhere.
  auto tree = Tree();
  Sub(Sub(tree, "P1"), "T1")->AddData(Image(0), "linked", "img/x.nrrd");
  EXPECT_FALSE(vexo::CollectionWriter::SaveCollection(tree, {}, (m_Base / "new" / "c.xml").string()));
  EXPECT_FALSE(fs::exists(m_Base / "new"));
  // This tree was not read from a file and no target is given, so there is nowhere to save it.
  EXPECT_FALSE(vexo::CollectionWriter::SaveCollection(Tree(), {}));
}
