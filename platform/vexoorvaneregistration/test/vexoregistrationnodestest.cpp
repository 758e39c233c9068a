/*
 * Checks how registration and mapping results are labelled and recognised. Ids and provenance are
 * stored as properties of the data object, not of the node, so they stay with the data whichever
 * node holds it. EnsureUID creates or reuses the id, the generators put named nodes around the
 * data, and VEXORegistrationHelper tells from a node's data whether it is a registration node.
 */
#include "vexoregistrationhelper.h"
#include "vexoresultnodegenerator.h"
#include "vexouidhelper.h"

#include <gtest/gtest.h>

#include <string>

#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexoorvregistrationwrapper.h"

namespace
{
  std::string StringProperty(const vexo::BaseData *data, const char *key)
  {
    // The start value is unlike the ids and texts compared in the tests, so a property that was
    // not found shows up as a mismatch.
    std::string value = "<missing>";
    data->GetPropertyList()->GetStringProperty(key, value);
    return value;
  }

  TEST(EnsureUID, MakesTheIdOnceAndKeepsItInTheDataProperties)
  {
    auto first = vexo::Image::New();
    auto second = vexo::Image::New();
    const std::string uid = vexo::EnsureUID(first);
    EXPECT_FALSE(uid.empty());
    EXPECT_EQ(vexo::EnsureUID(first), uid);
    // Reads the property directly to show that the returned id is the stored one, not a value
    // computed on each call.
    EXPECT_EQ(StringProperty(first, vexo::DataUIDPropertyKey), uid);
    EXPECT_NE(vexo::EnsureUID(second), uid);

    // An id stored before (a node read back with its properties) is the id.
    auto stored = vexo::Image::New();
    // Set before the first EnsureUID call, so that the id must be taken over and no new one made.
    stored->GetPropertyList()->SetStringProperty(vexo::DataUIDPropertyKey, "1.2.3");
    EXPECT_EQ(vexo::EnsureUID(stored), "1.2.3");
    EXPECT_THROW(vexo::EnsureUID(nullptr), vexo::Exception);
  }

  TEST(VEXORegistrationHelper, ARegistrationNodeIsANodeHoldingAWrapper)
  {
    auto empty = vexo::DataNode::New();
    auto image = vexo::DataNode::New();
    image->SetData(vexo::Image::New());
    auto bareWrapper = vexo::DataNode::New();
    // Such a node counts as a registration node yet yields a null registration. IsRegNode alone
    // therefore does not allow using the result of GetRegistration without a null check.
    bareWrapper->SetData(vexo::ORVRegistrationWrapper::New());
    auto registration = vexo::DataNode::New();
    // Kept in a variable because the table below needs the address of its registration as the
    // expected value.
    const auto identity = vexo::GenerateIdentityRegistration3D();
    registration->SetData(identity);

    const struct
    {
      const char *what;
      // Plain pointers suffice, since the smart pointers above own the nodes for the whole test.
      const vexo::DataNode *node;
      bool isRegNode;
      const orv::core::RegistrationBase *registration;
    } cases[] = {
      {"no node", nullptr, false, nullptr},
      {"a node without data", empty, false, nullptr},
      {"an image node", image, false, nullptr},
      {"a wrapper without registration", bareWrapper, true, nullptr},
      {"a wrapper with registration", registration, true, identity->GetRegistration()},
    };
    for (const auto &c : cases)
    {
      EXPECT_EQ(vexo::VEXORegistrationHelper::IsRegNode(c.node), c.isRegNode) << c.what;
      EXPECT_EQ(vexo::VEXORegistrationHelper::GetRegistration(c.node), c.registration) << c.what;
    }
  }

  TEST(ResultNodes, CarryTheirNameDataAndProvenance)
  {
    const auto wrapper = vexo::GenerateIdentityRegistration3D();
    // The moving id comes before the target id; the distinct values here would reveal a swap of
    // the two.
    const vexo::DataNode::Pointer regNode =
      vexo::generateRegistrationResultNode("Reg #1 m1", wrapper, "Demo", "1.2.moving", "1.2.target");
    EXPECT_EQ(regNode->GetName(), "Reg #1 m1");
    EXPECT_EQ(regNode->GetData(), wrapper.GetPointer());
    EXPECT_TRUE(vexo::VEXORegistrationHelper::IsRegNode(regNode));
    EXPECT_EQ(StringProperty(wrapper, vexo::RegistrationAlgorithmUIDPropertyKey), "Demo");
    EXPECT_EQ(StringProperty(wrapper, vexo::RegistrationMovingDataUIDPropertyKey), "1.2.moving");
    EXPECT_EQ(StringProperty(wrapper, vexo::RegistrationTargetDataUIDPropertyKey), "1.2.target");

    auto mapped = vexo::Image::New();
    const vexo::DataNode::Pointer mappedNode =
      vexo::generateMappedResultNode("Reg #1 m1 mapped", mapped, "1.2.reg", "1.2.moving", false, "Linear Interpolation");
    EXPECT_EQ(mappedNode->GetName(), "Reg #1 m1 mapped");
    EXPECT_EQ(mappedNode->GetData(), mapped.GetPointer());
    EXPECT_FALSE(vexo::VEXORegistrationHelper::IsRegNode(mappedNode));
    EXPECT_EQ(StringProperty(mapped, vexo::MappingRegistrationUIDPropertyKey), "1.2.reg");
    EXPECT_EQ(StringProperty(mapped, vexo::MappingInputDataUIDPropertyKey), "1.2.moving");
    EXPECT_EQ(StringProperty(mapped, vexo::MappingInterpolatorPropertyKey), "Linear Interpolation");
    // Starts as the opposite of the expected value, so that false can only come from the stored
    // property.
    bool refined = true;
    EXPECT_TRUE(mapped->GetPropertyList()->GetBoolProperty(vexo::MappingRefinedGeometryPropertyKey, refined));
    EXPECT_FALSE(refined);

    // A result node without data is refused for both kinds, even though the empty names and ids
    // are passed along with it.
    EXPECT_THROW(vexo::generateRegistrationResultNode("r", nullptr, "", "", ""), vexo::Exception);
    EXPECT_THROW(vexo::generateMappedResultNode("m", nullptr, "", "", false, ""), vexo::Exception);
  }
} // namespace
