/*
 * Loads collection files written to a scratch folder and compares the resulting tree, log messages
 * and exceptions with what the XML describes. The fixture stores four small images first; each
 * test then writes its XML beside them, and links are resolved from the folder of that XML file.
 * Trees are flattened to path strings, so a single comparison covers content and order. Misplaced
 * or unknown elements lead to warnings and a partial tree, whereas files or links that cannot be
 * read lead to exceptions.
 */
#include "collectiontesthelpers.h"
#include "vexocollectionreader.h"
#include "vexoexception.h"

#include <gtest/gtest.h>
#include <quolog.h>
#include <vexoprogramtesthelpers.h>

#include <stdexcept>

namespace fs = std::filesystem;
using vexotest::Sub;
using vexotest::ToolkitVoxels;

namespace
{
  /** A collection file in folder base/xml, its images in base/xml/img and one in base/shared. */
  class CollectionReaderTest : public ::testing::Test
  {
  protected:
    // The voxel values differ from image to image, so a test can tell from the voxels which link
    // was followed.
    void SetUp() override
    {
      vexotest::SaveImage(m_Folder / "img" / "a.nrrd", {1, 2});
      vexotest::SaveImage(m_Folder / "img" / "b.nrrd", {3, 4});
      // Lies outside the XML folder, to be reached through a link that starts with "../".
      vexotest::SaveImage(m_Base / "shared" / "c.nrrd", {5, 6});
      vexotest::SaveImage(m_Folder / "img" / "d.nrrd", {7, 8});
    }

    // Returns the full path to hand to the reader. Tests that write more than one file give each
    // its own name.
    std::string Write(const std::string &text, const std::string &name = "c.xml")
    {
      vexotest::WriteText(m_Folder / name, text);
      return (m_Folder / name).string();
    }

    /** Sub-collection P1 (Col0) with data group T1 (Data0: GTV, CT and an unknown element), P2
     *  (Col1) with T2 (Data1: GTV one folder up) and T3 (Data10: GTV). */
    std::string WriteStandard()
    {
      // The id Data1 is a prefix of Data10, which the filter test needs to tell exact matching
      // from prefix matching. The name of the root holds an escaped ampersand, and a comment
      // precedes the root element.
      return Write(R"(<!-- VEXO - DataCollection - File Version 1.0 --> 
<col name="R &amp; D" description="ignored">
  <subcol name="P1" filepath="x" id="Col0" >
  <data name="T1" filepath="y" id="Data0" >
    <item name="GTV" filepath="z" link="img/a.nrrd" />
    <note/>
    <item name="CT" link="img/b.nrrd" />
  </data>
  </subcol>
  <subcol name="P2" id="Col1" >
  <data name="T2" id="Data1" >
    <item name="GTV" link="../shared/c.nrrd" />
  </data>
  <data name="T3" id="Data10" >
    <item name="GTV" link="img/d.nrrd" />
  </data>
  </subcol>
</col>
)");
    }

    // The order of these three members matters: members are initialised in the order of
    // declaration, and each path is made from the one before it.
    vexotest::ScratchFolder m_Scratch{"collectionreader-test"};
    const fs::path m_Base = m_Scratch.Path();
    const fs::path m_Folder = m_Base / "xml";
  };

  /** "sub/group/item" of every image of the tree, in order. */
  std::vector<std::string> Paths(vexo::DataCollection *root)
  {
    std::vector<std::string> paths;
    if (root == nullptr)
      return paths;
    // Expects exactly three levels, with collections on the first two and items on the third.
    // Groups without items add no path, so a filtered tree may hold more collections than the
    // result shows.
    for (std::size_t s = 0; s < root->Size(); ++s)
    {
      auto *sub = Sub(root, root->IndexToName(s));
      for (std::size_t d = 0; d < sub->Size(); ++d)
      {
        auto *group = Sub(sub, sub->IndexToName(d));
        for (std::size_t i = 0; i < group->Size(); ++i)
          paths.push_back(root->IndexToName(s) + "/" + sub->IndexToName(d) + "/" + group->IndexToName(i));
      }
    }
    return paths;
  }
} // namespace

TEST_F(CollectionReaderTest, ReadsTheWholeTreeWithLinksAsWritten)
{
  const std::string xml = WriteStandard();
  vexo::CollectionReader reader;
  // Has to exist before the load, since the test counts the messages logged during it.
  quolog::ScopedCapture log;
  vexo::DataCollection::Pointer root = reader.LoadCollection(xml);
  ASSERT_TRUE(root.IsNotNull());
  // The escaped ampersand arrives decoded.
  EXPECT_EQ(root->GetName(), "R & D");
  EXPECT_EQ(root->GetXMLFile(), xml);
  EXPECT_EQ(Paths(root), (std::vector<std::string>{"P1/T1/GTV", "P1/T1/CT", "P2/T2/GTV", "P2/T3/GTV"}));

  auto *p1 = Sub(root, "P1");
  auto *t1 = Sub(p1, "T1");
  EXPECT_EQ(p1->GetName(), "P1");
  EXPECT_EQ(p1->GetParent(), root.GetPointer());
  // Data file paths are asked by position. Position 0 of the root and of P1 holds a collection,
  // which has no link, so the path is empty.
  EXPECT_EQ(root->GetDataFilePath(0), "");
  EXPECT_EQ(p1->GetDataFilePath(0), "");
  // The link is kept as written in the XML, not as the resolved path, although the image was
  // loaded through that path.
  EXPECT_EQ(t1->GetDataFilePath(0), "img/a.nrrd");
  EXPECT_EQ(ToolkitVoxels(t1->GetData("GTV")), (std::vector<double>{1, 2}));
  EXPECT_EQ(ToolkitVoxels(t1->GetData("CT")), (std::vector<double>{3, 4}));
  auto *t2 = Sub(Sub(root, "P2"), "T2");
  EXPECT_EQ(t2->GetDataFilePath(0), "../shared/c.nrrd");
  EXPECT_EQ(ToolkitVoxels(t2->GetData("GTV")), (std::vector<double>{5, 6}));

  // The unknown element is reported once; its neighbours are read.
  ASSERT_EQ(log.Messages().size(), 1u);
  EXPECT_EQ(log.Messages()[0].level, quolog::Warn);
  EXPECT_EQ(log.Messages()[0].text, std::string(vexo::CollectionReaderUnknownTagText) + "note");
}

TEST_F(CollectionReaderTest, FiltersMatchExactlyAndEachLoadStartsAfresh)
{
  const std::string xml = WriteStandard();
  // An empty list places no restriction on its level, so each case names only the filters it is
  // about.
  struct FilterCase
  {
    const char *name;
    std::vector<std::string> subColIds, dataIds, itemNames;
    std::vector<std::string> paths;
  };
  // Filters on different levels apply together: with Col1 and the ids Data0 and Data10, Data0
  // drops out because it lies in Col0, leaving P2/T3/GTV. The order of the result follows the file
  // and not the filter, as the case DataIds lists Data10 first and still gets T1 first.
  const std::vector<FilterCase> cases = {
    {"DataIdCaseMatters", {}, {"data0"}, {}, {}},
    {"DataIdIsNoPrefix", {}, {"Data1"}, {}, {"P2/T2/GTV"}},
    {"DataIds", {}, {"Data10", "Data0"}, {}, {"P1/T1/GTV", "P1/T1/CT", "P2/T3/GTV"}},
    {"SubColId", {"Col1"}, {}, {}, {"P2/T2/GTV", "P2/T3/GTV"}},
    {"SubColAndDataIds", {"Col1"}, {"Data0", "Data10"}, {}, {"P2/T3/GTV"}},
    {"ItemNames", {}, {}, {"CT"}, {"P1/T1/CT"}},
  };
  vexo::CollectionReader reader;
  vexo::DataCollection::Pointer first = reader.LoadCollection(xml);
  for (const FilterCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The Add methods extend the lists in the reader, so the ids of the previous case have to be
    // cleared first. The item names are set as a whole instead.
    reader.ClearSubColIds();
    reader.ClearDataElementIds();
    reader.AddSubColIds(c.subColIds);
    reader.AddDataElementIds(c.dataIds);
    reader.SetDataItemNames(c.itemNames);
    vexo::DataCollection::Pointer root = reader.LoadCollection(xml);
    ASSERT_TRUE(root.IsNotNull());
    // The variable first keeps its tree alive, so its address cannot be reused and a different
    // pointer really means a new tree.
    EXPECT_NE(root.GetPointer(), first.GetPointer());
    EXPECT_EQ(Paths(root), c.paths);
  }
  // The tree of the first load is untouched by the later ones.
  EXPECT_EQ(Paths(first), (std::vector<std::string>{"P1/T1/GTV", "P1/T1/CT", "P2/T2/GTV", "P2/T3/GTV"}));
}

TEST_F(CollectionReaderTest, SkippedSubCollectionsLoadNothing)
{
  // P1's item names a missing file: loading it would fail.
  const std::string xml = Write(R"(<col name="R">
  <subcol name="P1" id="Col0"><data name="T1" id="Data0"><item name="GTV" link="img/missing.nrrd"/></data></subcol>
  <subcol name="P2" id="Col1"><data name="T2" id="Data1"><item name="GTV" link="img/a.nrrd"/></data></subcol>
</col>)");
  vexo::CollectionReader reader;
  reader.AddSubColIds({"Col1"});
  // The temporary smart pointer lives until the whole expression is done, so the tree outlasts the
  // call of Paths.
  EXPECT_EQ(Paths(reader.LoadCollection(xml)), (std::vector<std::string>{"P2/T2/GTV"}));
  // Without the filter the same reader reaches P1 and its missing image, which proves that the
  // link was not touched before.
  reader.ClearSubColIds();
  EXPECT_THROW(reader.LoadCollection(xml), vexo::Exception);
}

TEST_F(CollectionReaderTest, MisplacedElementsAreSkippedWithAWarning)
{
  const std::string xml = Write(R"(<col name="R">
  <item name="lonely" link="img/a.nrrd"/>
  <data name="orphan" id="Data0"><item name="GTV" link="img/a.nrrd"/></data>
  <subcol name="P1" id="Col0">
    <data name="T1" id="Data1"><item name="GTV" link="img/a.nrrd"><item name="inner" link="img/b.nrrd"/></item></data>
    <item name="afterData" link="img/b.nrrd"/>
    <col name="nested"><subcol name="X" id="Col9"><data name="Y" id="Data9"><item name="Z" link="img/d.nrrd"/></data></subcol></col>
  </subcol>
</col>)");
  vexo::CollectionReader reader;
  quolog::ScopedCapture log;
  vexo::DataCollection::Pointer root = reader.LoadCollection(xml);
  EXPECT_EQ(root->GetName(), "R");
  // The item inside another item is dropped, but the outer item is still loaded.
  EXPECT_EQ(Paths(root), (std::vector<std::string>{"P1/T1/GTV"}));
  std::vector<std::string> texts;
  for (const auto &message : log.Messages())
    texts.push_back(message.text);
  const std::string misplaced = vexo::CollectionReaderMisplacedTagText;
  // The warnings come in file order: the item and the data directly in the root, the item within
  // an item, the item directly in the sub-collection, and the nested col. A skipped element is
  // reported once and its contents are not, so the item within the orphan and the elements within
  // the nested col add no messages.
  EXPECT_EQ(texts, (std::vector<std::string>{misplaced + "item", misplaced + "data", misplaced + "item", misplaced + "item", misplaced + "col"}));
}

TEST_F(CollectionReaderTest, UnreadableFilesAndLinksThrowNamingTheFileOrItem)
{
  struct HostileCase
  {
    const char *name;
    std::string text;
    std::string messageStart;
  };
  // Ends with the quote that opens the file name, so the full messages below can be put together
  // by appending the path.
  const std::string parse = std::string(vexo::CollectionReaderParseErrorText) + "\"";
  const std::string item = "Item \"GTV";
  // The first four texts are not complete XML and fail in the parser, the truncated one after a
  // complete item. The last two are well formed and fail at the link, so their message starts with
  // the item.
  const std::vector<HostileCase> cases = {
    {"Mismatched", "<col name=\"R\"><subcol></col>", parse},
    {"Empty", "", parse},
    {"NotXml", "just text", parse},
    {"Truncated", "<col name=\"R\"><subcol name=\"P\" id=\"C\"><data name=\"D\" id=\"D\"><item name=\"GTV\" link=\"img/a.nrrd\"/>", parse},
    {"AbsoluteLink", "<col><subcol><data><item name=\"GTV\" link=\"/etc/passwd\"/></data></subcol></col>", item},
    {"EmptyLink", "<col><subcol><data><item name=\"GTV\" link=\"\"/></data></subcol></col>", item},
  };
  for (const HostileCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string xml = Write(c.text, std::string(c.name) + ".xml");
    vexo::CollectionReader reader;
    try
    {
      reader.LoadCollection(xml);
      // Records a failure without throwing, so it does not end up in the handler below.
      ADD_FAILURE() << "no exception";
    }
    catch (const vexo::Exception &e)
    {
      const std::string message = e.what();
      // Searching backwards from position 0 can only match at the very start, so this tests for a
      // prefix.
      EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
      // Messages about an item have to name the XML file as well, not just the item.
      EXPECT_NE(message.find(xml), std::string::npos) << message;
    }
  }
  vexo::CollectionReader reader;
  try
  {
    reader.LoadCollection((m_Folder / "none.xml").string());
    ADD_FAILURE() << "no exception";
  }
  catch (const vexo::Exception &e)
  {
    EXPECT_EQ(std::string(e.what()), parse + (m_Folder / "none.xml").string() + "\": it cannot be opened");
  }
  // The parser's own message says where the file breaks.
  const std::string mismatched = Write("<col name=\"R\">\n<subcol></col>", "m.xml");
  try
  {
    reader.LoadCollection(mismatched);
  }
  catch (const vexo::Exception &e)
  {
    EXPECT_EQ(std::string(e.what()), parse + mismatched + "\": line 2, column 10: mismatched tag");
  }
}

TEST_F(CollectionReaderTest, AFileWithoutColGivesNoCollection)
{
  vexo::CollectionReader reader;
  // Well-formed XML with another root element is no error: the result is a null pointer instead of
  // an exception.
  EXPECT_TRUE(reader.LoadCollection(Write("<other/>")).IsNull());
}
