/*
 * Checks how a DataNode keeps its name, properties and data, and how ColorProperty stores and
 * compares a colour. A node's name is its string property "name", its data is shared by reference
 * count, and a property lookup tries the node's own list before that of its data. Giving the node
 * an image also sets its "binary" property from the voxels, which a table of small images
 * exercises. Modification times tell a real change from setting the same value again.
 */
#include "vexocoreimage.h"
#include "vexodatanode.h"

#include <gtest/gtest.h>

TEST(DataNode, KeepsItsNameAndSharesItsData)
{
  auto node = vexo::DataNode::New();
  EXPECT_EQ(node->GetName(), "");
  EXPECT_EQ(node->GetData(), nullptr);

  const auto before = node->GetMTime();
  node->SetName("GTV");
  EXPECT_EQ(node->GetName(), "GTV");
  EXPECT_GT(node->GetMTime(), before);
  const auto named = node->GetMTime();
  // Setting the name the node already has must leave its modification time alone.
  node->SetName("GTV");
  EXPECT_EQ(node->GetMTime(), named);

  auto image = vexo::Image::New();
  // Taken before SetData, so the test does not depend on how many references exist already; the
  // node adds exactly one and gives it back when its data becomes null.
  const int references = image->GetReferenceCount();
  node->SetData(image);
  EXPECT_EQ(node->GetData(), image.GetPointer());
  EXPECT_EQ(image->GetReferenceCount(), references + 1);
  node->SetData(nullptr);
  EXPECT_EQ(image->GetReferenceCount(), references);
}

#include "vexocolorproperty.h"
#include "vexorenderingtesthelpers.h"

namespace
{
  TEST(DataNode, PropertiesOfTheNodeBeforeThoseOfItsData)
  {
    auto node = vexo::DataNode::New();
    EXPECT_EQ(node->GetProperty("color"), nullptr);

    auto red = vexo::ColorProperty::New(1.0f, 0.0f, 0.0f);
    node->SetProperty("color", red);
    EXPECT_EQ(node->GetProperty("color"), red.GetPointer()) << "shared, not copied";
    EXPECT_EQ(node->GetPropertyList()->GetProperty("color"), red.GetPointer());

    // The image carries both "name" and "visible", the node just "visible". The lookup of
    // "visible" therefore stops at the node's true, while "name" falls through to the image.
    auto image = vexo::Image::New();
    image->GetPropertyList()->SetStringProperty("name", "from the data");
    image->GetPropertyList()->SetBoolProperty("visible", false);
    node->SetData(image);
    node->SetProperty("visible", vexo::BoolProperty::New(true));
    bool visible = false;
    EXPECT_TRUE(node->GetBoolProperty("visible", visible));
    EXPECT_TRUE(visible) << "the node's own property comes first";
    ASSERT_NE(node->GetProperty("name"), nullptr);
    EXPECT_EQ(node->GetProperty("name")->GetValueAsString(), "from the data");
    // With false as the second argument the lookup ends at the node's own list, which holds no
    // name.
    EXPECT_EQ(node->GetProperty("name", false), nullptr);
    // A colour is not a bool: the call returns false and leaves the output variable as it was.
    bool notABool = true;
    EXPECT_FALSE(node->GetBoolProperty("color", notABool));
    EXPECT_TRUE(notABool);

    // Setting null takes the property away, and the image has no "color" to fall back on.
    node->SetProperty("color", nullptr);
    EXPECT_EQ(node->GetProperty("color"), nullptr);
  }

  TEST(DataNode, AnImageSetsTheBinaryFlag)
  {
    using vexotest::MakeImage;
    // Turns a list into a voxel function indexed by x alone. The inner lambda holds its own copy
    // of the vector, because the parameter is gone once the outer one returns.
    const auto values = [](std::vector<double> v) { return [v](unsigned int x, unsigned int, unsigned int) { return v[x]; }; };
    const struct
    {
      vexo::Image::Pointer image;
      bool binary;
      const char *why;
    } cases[] = {
      {MakeImage<unsigned char>({3}, [](unsigned int x, unsigned int, unsigned int) { return static_cast<unsigned char>(x == 1); }), true, "0 and 1"},
      {MakeImage<short>({3}, [](unsigned int x, unsigned int, unsigned int) { return static_cast<short>(x == 1 ? -4 : 0); }), true, "0 and -4"},
      {MakeImage<int>({3}, [](unsigned int, unsigned int, unsigned int) { return 0; }), true, "all 0"},
      {MakeImage<unsigned int>({3}, [](unsigned int, unsigned int, unsigned int) { return 7u; }), false, "all 7: one value, but not 0"},
      {MakeImage<unsigned char>({3}, [](unsigned int x, unsigned int, unsigned int) { return static_cast<unsigned char>(x); }), false, "three values"},
      {MakeImage<short>({3}, [](unsigned int x, unsigned int, unsigned int) { return static_cast<short>(x + 1); }), false, "1, 2 and 3"},
      {MakeImage<float>({3}, [](unsigned int x, unsigned int, unsigned int) { return float(x == 1); }), false, "a float type"},
      {MakeImage<double>({3}, values({0, 1, 0})), false, "a double type"},
    };
    for (const auto &c : cases)
    {
      auto node = vexotest::MakeNode(c.image);
      // Starts as the opposite of the expected flag, so a call that never writes it cannot pass.
      bool binary = !c.binary;
      EXPECT_TRUE(node->GetBoolProperty("binary", binary)) << c.why;
      EXPECT_EQ(binary, c.binary) << c.why;
    }

    // A grey image replacing a mask clears the flag.
    auto node = vexotest::MakeNode(cases[0].image);
    // cases[0] is the mask of 0 and 1, cases[4] the image of 0, 1 and 2, so the flag has to go
    // from true to false.
    node->SetData(cases[4].image);
    bool binary = true;
    EXPECT_TRUE(node->GetBoolProperty("binary", binary));
    EXPECT_FALSE(binary);
  }

  TEST(ColorProperty, HoldsThreeComponentsAndComparesByValue)
  {
    auto color = vexo::ColorProperty::New(0.9569f, 0.16471f, 0.2549f);
    EXPECT_FLOAT_EQ(color->GetColor()[0], 0.9569f);
    EXPECT_FLOAT_EQ(color->GetColor()[1], 0.16471f);
    EXPECT_FLOAT_EQ(color->GetColor()[2], 0.2549f);
    EXPECT_EQ(vexo::ColorProperty::New(1, 0, 0)->GetValueAsString(), "1 0 0");
    EXPECT_EQ(color->GetNameOfClass(), std::string("ColorProperty"));
    EXPECT_EQ(color->GetClassHierarchy().front(), "ColorProperty");

    const vexo::BaseProperty::Pointer copy = color->CloneProperty();
    // The clone is a separate object of equal value, whereas a default colour and a bool property
    // both compare unequal.
    EXPECT_NE(copy.GetPointer(), color.GetPointer());
    EXPECT_TRUE(*copy == *color);
    EXPECT_FALSE(*vexo::ColorProperty::New() == *color);
    EXPECT_FALSE(*vexo::BoolProperty::New(true) == *color);

    const auto before = color->GetMTime();
    // The same three components are no change; the blue set afterwards is one and advances the
    // time.
    color->SetColor(0.9569f, 0.16471f, 0.2549f);
    EXPECT_EQ(color->GetMTime(), before);
    color->SetColor(0, 0, 1);
    EXPECT_GT(color->GetMTime(), before);
    EXPECT_TRUE(vexo::ColorProperty::New()->AssignProperty(*color));
    // A property of another kind is reported by the return value, not by an exception.
    EXPECT_FALSE(color->AssignProperty(*vexo::BoolProperty::New(true)));
  }
} // namespace

namespace
{
  TEST(DataNode, NameIsTheNamePropertyAndSelectionAFlag)
  {
    auto node = vexo::DataNode::New();
    // A view names its result node through the property; GetName reads it.
    node->SetProperty(vexo::DataNode::NamePropertyKey, vexo::StringProperty::New("CT::LoG"));
    EXPECT_EQ(node->GetName(), "CT::LoG");
    node->SetName("CT");
    // Searches the node's own list, to show that SetName writes the very string property that was
    // set by key above.
    auto *name = dynamic_cast<vexo::StringProperty *>(node->GetProperty("name", false));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetValue(), "CT");
    // A "name" that is not text is no name.
    node->SetProperty("name", vexo::IntProperty::New(3));
    EXPECT_EQ(node->GetName(), "");
    // The explicit length of 3 keeps the zero byte inside the name; built from the literal alone,
    // the string would end after "a".
    node->SetName(std::string("a\0b", 3));
    EXPECT_EQ(node->GetName(), std::string("a\0b", 3));

    EXPECT_FALSE(node->IsSelected());
    node->SetSelected(true);
    EXPECT_TRUE(node->IsSelected());
    node->SetSelected(false, nullptr);
    EXPECT_FALSE(node->IsSelected());
  }
} // namespace
