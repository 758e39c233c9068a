/*
 * Pins down a collection that keeps its items in index order beside a table leading from a name to
 * one index. Names may repeat: access by index then reaches each item, access by name only the one
 * in the table. One group of tests compares both structures as a line of text after a single
 * operation. The others cover failing access, clearing, parent links and copying, and the ways
 * items are handed out as toolkit images, data nodes or a composed probability map.
 */
#include "collectiontesthelpers.h"
#include "vexodatacollection.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"

#include <gtest/gtest.h>
#include <quolog.h>
#include <usmoduleregistry.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <typeinfo>

using vexotest::MakeCollection;
using vexotest::MakeItkImage;

namespace
{
  /** Items a, b, a, s (s a sub-collection) with file paths pa, pb, pa2, ps. */
  vexo::DataCollection::Pointer Fixture()
  {
    // The name "a" is used at 0 and 2 with different voxels and paths, so a test can tell which of
    // the two remains. Index 3 is an empty nested collection.
    auto collection = vexo::DataCollection::New();
    collection->AddData(MakeItkImage<double>({{1, 1, 1}}, {1}).GetPointer(), "a", "pa");
    collection->AddData(MakeItkImage<double>({{1, 1, 1}}, {2}).GetPointer(), "b", "pb");
    collection->AddData(MakeItkImage<double>({{1, 1, 1}}, {3}).GetPointer(), "a", "pa2");
    collection->AddData(vexo::DataCollection::New().GetPointer(), "s", "ps");
    return collection;
  }

  /** The item names in index order, then where each of a, b, c, s leads ("-" when nowhere). */
  std::string State(vexo::DataCollection &collection)
  {
    // For the untouched fixture this gives "a b a s | a=2 b=1 c=- s=3". The left part comes from
    // the items and the right part from the name table, so the two can be seen to differ.
    std::ostringstream text;
    for (std::size_t i = 0; i < collection.Size(); ++i)
      text << collection.IndexToName(i) << " ";
    text << "|";
    // HasElement has to be asked first, since NameToIndex throws for an unknown name. No fixture
    // item is called "c"; it serves as the unknown name and as a new name in the renaming cases.
    for (const char *name : {"a", "b", "c", "s"})
      text << " " << name << "=" << (collection.HasElement(name) ? std::to_string(collection.NameToIndex(name)) : "-");
    return text.str();
  }

  // A single operation and the State text expected after it. The operation may hold expectations
  // of its own about returned values.
  struct ItemCase
  {
    const char *name;
    std::function<void(vexo::DataCollection &)> act;
    const char *state;
  };

  // Empty on purpose: it only gives the parameterised tests their parameter type.
  class DataCollectionItems : public ::testing::TestWithParam<ItemCase>
  {
  };
} // namespace

TEST_P(DataCollectionItems, NamesAndTableAfterTheOperation)
{
  // Each case starts from its own fixture, so the cases do not depend on their order.
  auto collection = Fixture();
  GetParam().act(*collection);
  EXPECT_EQ(State(*collection), GetParam().state);
}

// The case names become part of the test names, so each must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
  Table,
  DataCollectionItems,
  ::testing::Values(
    ItemCase{"Fixture", [](vexo::DataCollection &) {}, "a b a s | a=2 b=1 c=- s=3"},
    // A repeated name appends and now leads to the new item.
    ItemCase{"AddUnderAPresentName",
             [](vexo::DataCollection &c) { EXPECT_EQ(c.AddData(nullptr, "b", ""), 4u); },
             "a b a s b | a=2 b=4 c=- s=3"},
    // The table is rebuilt from the names: a repeated name leads to its last remaining item.
    ItemCase{"RemoveTheLastOfARepeatedName", [](vexo::DataCollection &c) { EXPECT_TRUE(c.RemoveIndex(2)); }, "a b s | a=0 b=1 c=- s=2"},
    ItemCase{"RemoveTheFirstOfARepeatedName", [](vexo::DataCollection &c) { EXPECT_TRUE(c.RemoveIndex(0)); }, "b a s | a=1 b=0 c=- s=2"},
    ItemCase{"RemoveByName",
             [](vexo::DataCollection &c) {
               // The name leads to index 2, so the later "a" goes and the first one stays, just as
               // with RemoveIndex(2).
               std::string name = "a";
               EXPECT_TRUE(c.RemoveElement(name));
             },
             "a b s | a=0 b=1 c=- s=2"},
    ItemCase{"RemoveOutsideOrUnknown",
             [](vexo::DataCollection &c) {
               // Removal reports an index one past the end or an unknown name by returning false,
               // where the access methods throw.
               std::string name = "c";
               EXPECT_FALSE(c.RemoveIndex(c.Size()));
               EXPECT_FALSE(c.RemoveElement(name));
             },
             "a b a s | a=2 b=1 c=- s=3"},
    // Renaming onto another item's name: the name leads here, the other item keeps it by index.
    ItemCase{"RenameOntoAnothersName",
             [](vexo::DataCollection &c) {
               // The entry for "s" moves from 3 to 1 and "b" drops out of the table, while the
               // names in index order still show "s" twice.
               std::string name = "s";
               c.SetNameForIndex(1, name);
             },
             "a s a s | a=2 b=- c=- s=1"},
    // Renaming away from a shared name removes that name from the table although item 0 bears it.
    ItemCase{"RenameAwayFromASharedName",
             [](vexo::DataCollection &c) {
               // Renaming does not rebuild the table as removal does. After RemoveIndex(2) the
               // name "a" leads to item 0; here it leads nowhere, and item 0 can be reached by
               // index only.
               std::string name = "c";
               c.SetNameForIndex(2, name);
               // The path belongs to the item's position and is not affected by the new name.
               EXPECT_EQ(c.GetDataFilePath(2), "pa2");
             },
             "a b c s | a=- b=1 c=2 s=3"}),
  [](const ::testing::TestParamInfo<ItemCase> &info) { return std::string(info.param.name); });

TEST(DataCollection, BadIndicesAndNamesThrowAndChangeNothing)
{
  // One failing call with the complete text its exception must carry.
  struct FailureCase
  {
    const char *name;
    std::function<void(vexo::DataCollection &)> act;
    std::string message;
  };
  // There are two texts for a bad index: one for access to the data, the node or the renaming, the
  // other for looking up a path or a name. Callers that compare messages depend on the difference.
  const std::string unknownIndex = vexo::DataCollectionUnknownIndexText;
  const std::string noIndex = vexo::DataCollectionNoIndexText;
  const std::string unknownName = std::string(vexo::DataCollectionUnknownNameText) + "zz";
  // Size() is the smallest invalid index, so these cases catch a bound that is off by one. The
  // last case lists a known name before the unknown one, so every name given must exist, not just
  // the first.
  const std::vector<FailureCase> cases = {
    {"GetData", [](vexo::DataCollection &c) { c.GetData(c.Size()); }, unknownIndex},
    {"SetData", [](vexo::DataCollection &c) { c.SetData(nullptr, c.Size()); }, unknownIndex},
    {"GetVexoImage", [](vexo::DataCollection &c) { c.GetVexoImage(c.Size()); }, unknownIndex},
    {"GetDataNode", [](vexo::DataCollection &c) { c.GetDataNode(c.Size()); }, unknownIndex},
    {"IndexOperator", [](vexo::DataCollection &c) { c[c.Size()]; }, unknownIndex},
    {"SetNameForIndex",
     [](vexo::DataCollection &c) {
       std::string name = "c";
       c.SetNameForIndex(c.Size(), name);
     },
     unknownIndex},
    {"GetDataFilePath", [](vexo::DataCollection &c) { c.GetDataFilePath(c.Size()); }, noIndex},
    {"IndexToName", [](vexo::DataCollection &c) { c.IndexToName(c.Size()); }, noIndex},
    {"NameToIndex", [](vexo::DataCollection &c) { c.NameToIndex("zz"); }, unknownName},
    {"GetDataByName", [](vexo::DataCollection &c) { c.GetData("zz"); }, unknownName},
    {"SetDataByName", [](vexo::DataCollection &c) { c.SetData(nullptr, "zz"); }, unknownName},
    {"NameOperator",
     [](vexo::DataCollection &c) {
       std::string name = "zz";
       c[name];
     },
     unknownName},
    {"ProbabilityMap", [](vexo::DataCollection &c) { c.GetProbabilityMap({"a", "zz"}); }, unknownName},
  };
  for (const FailureCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    auto collection = Fixture();
    // A try block is used instead of EXPECT_THROW so that the message can be compared. The failure
    // recorded when nothing is thrown is not fatal, and the state is still checked afterwards.
    try
    {
      c.act(*collection);
      ADD_FAILURE() << "no exception";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Neither the items' names nor the table may change when a call fails, including the failed
    // setters.
    EXPECT_EQ(State(*collection), "a b a s | a=2 b=1 c=- s=3");
    EXPECT_FALSE(collection->HasElement(collection->Size()));
  }
}

TEST(DataCollection, IndexToNameLogsBeforeItThrows)
{
  auto collection = Fixture();
  quolog::ScopedCapture log;
  EXPECT_THROW(collection->IndexToName(9), vexo::Exception);
  ASSERT_EQ(log.Messages().size(), 1u);
  EXPECT_EQ(log.Messages()[0].level, quolog::Error);
  // The logged text differs from the exception's: the log gets DataCollectionIndexLogText, while
  // the exception carries the text expected in the table of failures above.
  EXPECT_EQ(log.Messages()[0].text, vexo::DataCollectionIndexLogText);
  EXPECT_EQ(log.Messages()[0].function, "vexo::DataCollection::IndexToName");
}

TEST(DataCollection, ClearEmptiesTheSlotsAndKeepsNamesPathsAndNestedCollections)
{
  auto collection = Fixture();
  auto *sub = vexotest::Sub(collection, "s");
  // An image one level deeper shows whether clearing reaches into nested collections.
  sub->AddData(MakeItkImage<double>({{1, 1, 1}}).GetPointer(), "inner", "pi");
  auto parent = vexo::DataCollection::New();
  parent->AddData(collection.GetPointer(), "c", "");
  ASSERT_EQ(collection->GetParent(), parent.GetPointer());

  collection->Clear();
  EXPECT_EQ(State(*collection), "a b a s | a=2 b=1 c=- s=3");
  // Indices 0 to 2 are the images. Their slots become null but stay, so indices held elsewhere
  // remain valid.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(collection->GetData(i).IsNull()) << i;
  // The nested collection itself is kept in its slot and cleared in turn: its item has lost the
  // data but not its path.
  EXPECT_EQ(collection->GetData(3).GetPointer(), sub);
  EXPECT_EQ(sub->Size(), 1u);
  EXPECT_TRUE(sub->GetData(0).IsNull());
  EXPECT_EQ(sub->GetDataFilePath(0), "pi");
  EXPECT_EQ(collection->GetDataFilePath(2), "pa2");
  // Clearing also cuts the link to the parent, although the parent was not touched.
  EXPECT_EQ(collection->GetParent(), nullptr);
}

TEST(DataCollection, ParentLinksFollowAddAndSetButNotRemoval)
{
  auto root = vexo::DataCollection::New();
  auto first = vexo::DataCollection::New();
  auto second = vexo::DataCollection::New();
  root->AddData(first.GetPointer(), "x", "");
  EXPECT_EQ(first->GetParent(), root.GetPointer());
  // Replacing an item sets the parent of the new one and leaves that of the old one. GetParent
  // therefore tells where a collection was last put, not whether it is still held there.
  root->SetData(second.GetPointer(), "x");
  EXPECT_EQ(second->GetParent(), root.GetPointer());
  EXPECT_EQ(first->GetParent(), root.GetPointer());
  root->RemoveIndex(0);
  EXPECT_EQ(second->GetParent(), root.GetPointer());
  // Init gives the new name and is what finally resets the parent; taking the item out of the root
  // did not.
  second->Init("renamed");
  EXPECT_EQ(second->GetName(), "renamed");
  EXPECT_EQ(second->GetParent(), nullptr);
}

TEST(DataCollection, ObjectIdiomCopyCloneAndClassNames)
{
  auto collection = Fixture();
  collection->SetName("root");
  collection->SetXMLFile("c.xml");

  // Clone creates another instance and copies nothing.
  auto clone = collection->Clone();
  EXPECT_EQ(clone->Size(), 0u);
  EXPECT_EQ(clone->GetName(), "");
  EXPECT_EQ(clone->GetXMLFile(), "");

  // The copy constructor shares the items.
  vexo::DataCollection::Pointer copy = new vexo::DataCollection(*collection);
  // An ITK object made with new starts with one reference and the smart pointer adds another.
  // Dropping the first leaves the pointer as sole owner; without this line the copy would never be
  // freed.
  copy->UnRegister();
  EXPECT_EQ(State(*copy), State(*collection));
  // The same pointer on both sides: the copy has its own list but no images of its own, so a
  // change to a voxel would be seen through both.
  EXPECT_EQ(copy->GetData(0).GetPointer(), collection->GetData(0).GetPointer());
  EXPECT_EQ(copy->GetName(), "root");
  EXPECT_EQ(copy->GetXMLFile(), "c.xml");

  EXPECT_STREQ(collection->GetNameOfClass(), "DataCollection");
  EXPECT_STREQ(vexo::DataCollection::GetStaticNameOfClass(), "DataCollection");
  // The list runs from the most derived class to the base. The names of the ITK levels come from
  // typeid and differ between compilers, so they are computed here and not written out.
  const std::vector<std::string> expected = {"DataCollection", "BaseData", typeid(itk::DataObject).name(),
                                             typeid(itk::Object).name(), typeid(itk::LightObject).name()};
  EXPECT_EQ(collection->GetClassHierarchy(), expected);
  EXPECT_FALSE(collection->VerifyRequestedRegion());
  EXPECT_FALSE(collection->RequestedRegionIsOutsideOfTheBufferedRegion());
}

namespace
{
  template <typename T, unsigned int D>
  typename itk::Image<T, D>::Pointer ItkImage()
  {
    // Two voxels along each axis, all zero except the second in memory, which is 7. The zero
    // background lets the conversion test recognise that voxel by its bytes.
    auto image = itk::Image<T, D>::New();
    typename itk::Image<T, D>::SizeType size;
    size.Fill(2);
    image->SetRegions(size);
    image->Allocate(true);
    image->GetBufferPointer()[1] = static_cast<T>(7);
    return image;
  }

  template <typename T, unsigned int D>
  itk::DataObject::Pointer ItkItem()
  {
    // The returned pointer takes its own reference before the temporary one is destroyed, so the
    // image survives the call.
    return ItkImage<T, D>().GetPointer();
  }

  // Holds a maker instead of an image, so each image is built only when its case runs.
  struct ConversionCase
  {
    const char *name;
    std::function<itk::DataObject::Pointer()> make;
    itk::IOComponentEnum component;
    unsigned int dimension;
  };

  template <typename T, unsigned int D>
  ConversionCase Case(const char *name, itk::IOComponentEnum component)
  {
    // Pixel type and dimension are template arguments; wrapping them in a function and a number
    // lets images of different types share one table.
    return {name, [] { return ItkItem<T, D>(); }, component, D};
  }
} // namespace

TEST(DataCollection, GetVexoImageConvertsTheTenPixelTypesInTwoAndThreeDimensions)
{
  using C = itk::IOComponentEnum;
  // Eleven cases for ten pixel types: signed char is tried in both dimensions, the others in one.
  // Signed char must be reported as the component type CHAR.
  const std::vector<ConversionCase> cases = {
    Case<double, 3>("double3", C::DOUBLE),        Case<float, 2>("float2", C::FLOAT),
    Case<unsigned char, 3>("uchar3", C::UCHAR),   Case<signed char, 3>("schar3", C::CHAR),
    Case<signed char, 2>("schar2", C::CHAR),      Case<unsigned short, 3>("ushort3", C::USHORT),
    Case<short, 2>("short2", C::SHORT),           Case<unsigned int, 3>("uint3", C::UINT),
    Case<int, 2>("int2", C::INT),                 Case<unsigned long, 3>("ulong3", C::ULONG),
    Case<long, 2>("long2", C::LONG),
  };
  for (const ConversionCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    itk::DataObject::Pointer item = c.make();
    auto collection = MakeCollection({{"x", item}});
    vexo::Image::Pointer first = collection->GetVexoImage("x");
    ASSERT_TRUE(first.IsNotNull());
    EXPECT_EQ(first->GetPixelType(0).GetComponentType(), c.component);
    EXPECT_EQ(first->GetDimension(), c.dimension);
    // The voxels are copied: the second voxel holds 7 whatever its type.
    const std::size_t bytes = first->GetPixelType(0).GetSize();
    vexo::ImageReadAccessor read(first.GetPointer());
    std::vector<char> secondVoxel(static_cast<const char *>(read.GetData()) + bytes, static_cast<const char *>(read.GetData()) + 2 * bytes);
    // At least one byte must not be zero. A short of 7 has one zero byte out of two, so the count
    // is 1 and not 2. This works for integers and floating point and for either byte order,
    // without a cast to the pixel type.
    EXPECT_NE(std::count(secondVoxel.begin(), secondVoxel.end(), 0), static_cast<long>(bytes));
    // Every call converts again; the collection keeps the ITK item.
    EXPECT_NE(collection->GetVexoImage(0).GetPointer(), first.GetPointer());
    EXPECT_EQ(collection->GetData(0).GetPointer(), item.GetPointer());
  }
}

TEST(DataCollection, GetVexoImageGivesToolkitImagesThemselvesAndNothingForOtherItems)
{
  auto toolkit = vexotest::MakeToolkitImage<short>({{2, 2, 2}});
  // Four items that cannot become an image: a nested collection, an ITK image of plain char, one
  // with four dimensions, and an empty slot. They give a null pointer, while an unknown name or
  // index throws.
  auto collection = MakeCollection({{"toolkit", toolkit.GetPointer()},
                                    {"sub", vexo::DataCollection::New().GetPointer()},
                                    {"plainchar", ItkItem<char, 3>()},
                                    {"fourd", ItkItem<double, 4>()},
                                    {"empty", nullptr}});
  // The same object comes back without a copy, so changes made to it do change the item, unlike
  // with a converted ITK image.
  EXPECT_EQ(collection->GetVexoImage("toolkit").GetPointer(), toolkit.GetPointer());
  for (const char *name : {"sub", "plainchar", "fourd", "empty"})
    EXPECT_TRUE(collection->GetVexoImage(name).IsNull()) << name;
}

TEST(DataCollection, GetDataNodeNamesTheNodeAfterTheItem)
{
  auto sub = vexo::DataCollection::New();
  auto collection = MakeCollection({{"sub", sub.GetPointer()}, {"image", ItkItem<double, 3>()}, {"empty", nullptr}});
  auto subNode = collection->GetDataNode("sub");
  EXPECT_EQ(subNode->GetName(), "sub");
  // A nested collection goes into the node as it is, whereas the ITK image below has to be
  // converted to a toolkit image first.
  EXPECT_EQ(subNode->GetData(), sub.GetPointer());
  auto imageNode = collection->GetDataNode(1);
  EXPECT_EQ(imageNode->GetName(), "image");
  ASSERT_NE(dynamic_cast<vexo::Image *>(imageNode->GetData()), nullptr);
  // An empty slot still gives a named node, so callers must check the node's data and not the
  // node.
  EXPECT_EQ(collection->GetDataNode("empty")->GetData(), nullptr);
}

TEST(DataCollection, ProbabilityMapComposesTheDoubleImagesInTheOrderGiven)
{
  const itk::Size<3> size = {{2, 1, 1}};
  // The image called "skipped" holds doubles too but is a toolkit image. Only the ITK double
  // images take part, and its value 9 would be easy to spot in the result.
  auto collection = MakeCollection({{"p0", MakeItkImage<double>(size, {0.1, 0.2}).GetPointer()},
                                    {"skipped", vexotest::MakeToolkitImage<double>(size, {9, 9}).GetPointer()},
                                    {"p1", MakeItkImage<double>(size, {0.9, 0.8}).GetPointer()}});
  vexo::Image::Pointer map = collection->GetProbabilityMap({"p0", "skipped", "p1"});
  ASSERT_TRUE(map.IsNotNull());
  EXPECT_EQ(map->GetPixelType(0).GetPixelType(), itk::IOPixelEnum::VECTOR);
  // Three names were given and two components result: an image that is left out takes no place, so
  // a component's number can differ from its position in the list.
  EXPECT_EQ(map->GetPixelType(0).GetNumberOfComponents(), 2u);
  EXPECT_EQ(map->GetNumberOfChannels(), 2u);
  // Reads the volume of time step 0 and channel 0. Two voxels with two components each make the
  // four doubles compared below.
  vexo::ImageReadAccessor read(map.GetPointer(), map->GetVolumeData(0, 0));
  const auto *values = static_cast<const double *>(read.GetData());
  // Voxel by voxel, component by component.
  EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double>{0.1, 0.9, 0.2, 0.8}));

  // With the only image left out there is nothing to compose, and the call throws instead of
  // returning an empty map.
  EXPECT_THROW(collection->GetProbabilityMap({"skipped"}), itk::ExceptionObject);
}

TEST(DataCollection, TheLibraryRegistersItsModule)
{
  const us::Module *module = us::ModuleRegistry::GetModule("VexoDataCollection");
  // This has to stop the test on failure, because the next line uses the pointer. The lookup by
  // name succeeds only when the library is loaded and has registered itself.
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetName(), "VexoDataCollection");
}
