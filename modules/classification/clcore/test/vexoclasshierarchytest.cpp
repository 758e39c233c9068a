/*
 * Checks the list of class names that BuildClassHierarchy builds from the most derived type up to
 * its root, first on small local types linked by a Superclass alias, then on a real quantifier
 * object.
 */
#include "vexoclasshierarchy.h"

#include <typeinfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vexointensityquantifier.h"

namespace
{
  using ::testing::ElementsAre;

  struct Root
  {
    static const char *GetStaticNameOfClass() { return "Root"; }
  };
  struct Unnamed : Root
  {
    using Superclass = Root;
    static const char *GetStaticNameOfClass() { return ""; }
  };
  // Declares no name of its own: the inherited operation does not count, the type name does.
  struct Leaf : Unnamed
  {
    using Superclass = Unnamed;
  };

  TEST(BuildClassHierarchy, NamesFromStaticOperationOrTypeInformation)
  {
    // Three types give only two entries: Unnamed answers with an empty text and is left out. Leaf
    // inherits that same operation, yet still appears, under its type information name.
    EXPECT_THAT(vexo::BuildClassHierarchy<Leaf>(), ElementsAre(typeid(Leaf).name(), "Root"));
    EXPECT_THAT(vexo::BuildClassHierarchy<itk::Object>(), ElementsAre(typeid(itk::Object).name(), typeid(itk::LightObject).name()));
  }

  TEST(BuildClassHierarchy, QuantifierList)
  {
    auto quantifier = vexo::IntensityQuantifier::New();
    const auto first = quantifier->GetClassHierarchy();
    EXPECT_THAT(first, ElementsAre("IntensityQuantifier", "BaseData", typeid(itk::DataObject).name(), typeid(itk::Object).name(),
                                   typeid(itk::LightObject).name()));
    auto second = quantifier->GetClassHierarchy();
    // Writing into the returned list must not reach the quantifier.
    second.front() = "changed"; // every call builds its own list
    EXPECT_EQ(quantifier->GetClassHierarchy().front(), "IntensityQuantifier");
  }
} // namespace
