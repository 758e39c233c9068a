/*
 * Checks how property holders give back their content, how they share or copy it, and how a volume
 * of origin and size compares and prints. Unwrapping is tried from the closest type match down to
 * a plain value, watching both the returned flag and the output pointer. The holder tests follow
 * reference counts and addresses to tell shared objects from separate ones.
 */
#include "orvlogbookimplementation.h"
#include "orvmetaproperty.h"
#include "orvpmvolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace orv::core;

namespace
{
  // Takes the property as a smart pointer, which holds it during the call, and passes the plain
  // pointer on.
  template <typename T>
  bool Unwrap(const MetaPropertyBase::Pointer &property, T *&value)
  {
    return unwrapCastedMetaProperty(property.GetPointer(), value);
  }
} // namespace

TEST(MetaProperty, UnwrappingRules)
{
  // The address 0x1 is only a marker and must not be dereferenced. It lets the checks tell a null
  // that was written from a pointer left untouched.
  LogbookImplementation *value = reinterpret_cast<LogbookImplementation *>(0x1);
  EXPECT_FALSE(unwrapCastedMetaProperty<LogbookImplementation>(nullptr, value));

  // Step 2: the exact pointer type, null included.
  auto nullHolder = SmartMetaProperty<LogbookImplementation>::New(nullptr);
  EXPECT_TRUE(Unwrap<LogbookImplementation>(nullHolder.GetPointer(), value));
  EXPECT_EQ(nullptr, value);
  LogbookImplementation::Pointer implementation = LogbookImplementation::New();
  auto holder = SmartMetaProperty<LogbookImplementation>::New(implementation);
  EXPECT_TRUE(Unwrap<LogbookImplementation>(holder.GetPointer(), value));
  EXPECT_EQ(implementation.GetPointer(), value);

  // Step 3: a holder of another object type, by its light pointer.
  auto otherNull = SmartMetaProperty<XMLLogger>::New(nullptr);
  value = reinterpret_cast<LogbookImplementation *>(0x1);
  // A null held for another type still unwraps successfully, because there is no object whose type
  // could disagree.
  EXPECT_TRUE(Unwrap<LogbookImplementation>(otherNull.GetPointer(), value));
  EXPECT_EQ(nullptr, value);
  auto other = SmartMetaProperty<XMLLogger>::New(XMLLogger::New());
  // Preset to a known pointer, because a failed unwrap must return false and leave the output as
  // it was.
  value = implementation;
  EXPECT_FALSE(Unwrap<LogbookImplementation>(other.GetPointer(), value));
  EXPECT_EQ(implementation.GetPointer(), value);
  // A light pointer to an object of the wanted type is taken.
  auto asBase = SmartMetaProperty<itk::LightObject>::New(implementation.GetPointer());
  // Cleared first, so that the pointer found afterwards can only come from this call.
  value = nullptr;
  EXPECT_TRUE(Unwrap<LogbookImplementation>(asBase.GetPointer(), value));
  EXPECT_EQ(implementation.GetPointer(), value);

  // Step 4: a plain value is no object.
  auto number = MetaProperty<int>::New(3);
  EXPECT_FALSE(Unwrap<LogbookImplementation>(number.GetPointer(), value));
  int read = 0;
  EXPECT_TRUE(unwrapMetaProperty(number.GetPointer(), read));
  EXPECT_EQ(3, read);
  double wrongType = 0.0;
  // The stored type must match exactly; an int is not converted to double.
  EXPECT_FALSE(unwrapMetaProperty(number.GetPointer(), wrongType));
}

TEST(MetaProperty, HoldersCountReferencesCloneAndPrint)
{
  XMLLogger::Pointer logger = XMLLogger::New();
  // Counts are compared with this baseline. Starting from 1, the holder makes 2, its clone 3,
  // replacing the value in the holder returns to 2, and leaving the block returns to 1.
  const int references = logger->GetReferenceCount();
  {
    auto holder = SmartMetaProperty<XMLLogger>::New(logger);
    EXPECT_EQ(references + 1, logger->GetReferenceCount());
    MetaPropertyBase::Pointer copy = holder->Clone();
    EXPECT_EQ(references + 2, logger->GetReferenceCount());
    XMLLogger::Pointer replacement = XMLLogger::New();
    holder->setValue(replacement);
    EXPECT_EQ(references + 1, logger->GetReferenceCount());
    EXPECT_EQ(replacement.GetPointer(), holder->getValue());
    EXPECT_STREQ("SmartMetaProperty", holder->GetNameOfClass());
    std::ostringstream printedNull;
    SmartMetaProperty<XMLLogger>::New(nullptr)->Print(printedNull);
    EXPECT_NE(std::string::npos, printedNull.str().find("SmartMetaProperty ["));
    EXPECT_NE(std::string::npos, printedNull.str().find("(null)"));
  }
  EXPECT_EQ(references, logger->GetReferenceCount());

  auto number = MetaProperty<int>::New(42);
  MetaPropertyBase::Pointer copy = number->Clone();
  // Clone() is received as a base pointer, so the cast also proves that the copy kept its value
  // type.
  auto *typed = dynamic_cast<MetaProperty<int> *>(copy.GetPointer());
  ASSERT_NE(nullptr, typed);
  EXPECT_NE(number.GetPointer(), typed);
  EXPECT_EQ(42, typed->getValue());
  EXPECT_EQ(typeid(int), number->getValueTypeInfo());
  std::ostringstream printed;
  number->Print(printed);
  // The text of typeid(int).name() differs between compilers, so the expected string is built from
  // it.
  EXPECT_NE(std::string::npos, printed.str().find("MetaProperty [" + std::string(typeid(int).name()) + "]: \n"));
  EXPECT_NE(std::string::npos, printed.str().find("42\n"));
}

TEST(SyncObject, CopiesShareTheirPropertiesButNotTheirDictionary)
{
  orv::deployment::SyncObject source;
  source._properties["a"] = MetaProperty<int>::New(1).GetPointer();
  source._properties["b"] = MetaProperty<int>::New(2).GetPointer();
  orv::deployment::SyncObject copy(source);
  EXPECT_EQ(source._properties["a"].GetPointer(), copy._properties["a"].GetPointer());
  // Erasing from the copy must leave the key in the source, although both dictionaries pointed to
  // the same property.
  copy._properties.erase("a");
  EXPECT_EQ(1u, source._properties.count("a"));
  orv::deployment::SyncObject assigned;
  assigned = source;
  EXPECT_EQ(source._properties["b"].GetPointer(), assigned._properties["b"].GetPointer());
}

TEST(PMVolume, ValuesEqualityAndPrintOut)
{
  using continuous::PMVolume;
  // A single list is the size; the origin is then filled with as many zeros.
  PMVolume fromSize({1.0, 2.0, 3.0});
  EXPECT_EQ((PMVolume::ValueVectorType{0.0, 0.0, 0.0}), fromSize.getOrigin());
  EXPECT_EQ(3u, fromSize.getVolumeDimension());
  EXPECT_EQ(2.0, fromSize.getSize(1));

  PMVolume a({0.0, 1.0}, {1.0, 1.0});
  // Three origin values against two sizes are accepted here, and the differing origin length makes
  // the volumes unequal.
  PMVolume b({0.0, 1.0, 2.0}, {1.0, 1.0});
  EXPECT_FALSE(a == b);
  PMVolume c = a;
  EXPECT_TRUE(a == c);
  c.setOrigin(1, 5.0);
  EXPECT_FALSE(a == c);
  // Self-assignment must keep the values, including the origin changed just before.
  c = c;
  EXPECT_EQ(5.0, c.getOrigin(1));
  // NaN is unequal to itself, so equality has to compare the values, without a shortcut for the
  // same object.
  PMVolume withNaN({std::numeric_limits<double>::quiet_NaN()});
  EXPECT_FALSE(withNaN == withNaN);

  std::ostringstream empty;
  empty << PMVolume();
  EXPECT_EQ("PMVolume[origin[] size[]]", empty.str());
  std::ostringstream printed;
  // Values are separated by semicolons and printed in the short stream form, so -1.0 appears as
  // -1.
  printed << PMVolume({0.5, -1.0}, {2.0, 3.0});
  EXPECT_EQ("PMVolume[origin[0.5;-1] size[2;3]]", printed.str());
}
