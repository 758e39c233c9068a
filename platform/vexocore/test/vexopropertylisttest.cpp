/*
 * Checks a property list in memory, where typed values are stored under string keys and a typed
 * getter reports through its return value whether a value of that kind was found. The tests cover
 * missing keys, replacement by another kind, independent clones and the modified events that
 * observers receive.
 */
#include "vexopropertylist.h"

#include <gtest/gtest.h>

namespace
{
  TEST(PropertyList, TypedValuesByKey)
  {
    auto list = vexo::PropertyList::New();
    EXPECT_EQ(list->GetProperty("name"), nullptr);
    // The marker text shows that a failed lookup leaves the caller's variable alone, so a default
    // set beforehand survives.
    std::string text = "untouched";
    EXPECT_FALSE(list->GetStringProperty("name", text));
    EXPECT_EQ(text, "untouched");

    list->SetStringProperty("name", "liver");
    list->SetIntProperty("count", 3);
    EXPECT_TRUE(list->GetStringProperty("name", text));
    EXPECT_EQ(text, "liver");
    // a property of another kind is not a string property
    text = "untouched";
    EXPECT_FALSE(list->GetStringProperty("count", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(list->GetProperty("count")->GetValueAsString(), "3");

    // setting a string replaces the int under the same key
    list->SetStringProperty("count", "three");
    int number = 0;
    EXPECT_FALSE(list->GetIntProperty("count", number));
    EXPECT_TRUE(list->GetStringProperty("count", text));
    EXPECT_EQ(text, "three");

    list->SetDoubleProperty("spacing", 0.5);
    list->SetBoolProperty("visible", true);
    double spacing = 0;
    bool visible = false;
    EXPECT_TRUE(list->GetDoubleProperty("spacing", spacing));
    EXPECT_TRUE(list->GetBoolProperty("visible", visible));
    EXPECT_EQ(spacing, 0.5);
    EXPECT_TRUE(visible);
  }

  TEST(PropertyList, CloneListCopiesEveryProperty)
  {
    auto list = vexo::PropertyList::New();
    list->SetStringProperty("a", "1");
    auto copy = list->CloneList();
    // Changed after the cloning: a copy that merely shared its property objects with the list
    // could show "2" here.
    list->SetStringProperty("a", "2");
    std::string text;
    EXPECT_TRUE(copy->GetStringProperty("a", text));
    EXPECT_EQ(text, "1");
    list->SetProperty("a", nullptr); // removes the key
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_FALSE(copy->IsEmpty());
  }
} // namespace

namespace
{
  TEST(PropertyList, RaisesItsModifiedEventWhenAValueChangesInPlace)
  {
    auto list = vexo::PropertyList::New();
    int events = 0;
    list->AddObserver(itk::ModifiedEvent(), [&](const itk::EventObject &) { ++events; });
    list->SetIntProperty("count", 3); // new property
    EXPECT_EQ(events, 1);
    list->SetIntProperty("count", 3); // same value: no change
    EXPECT_EQ(events, 1);
    list->SetIntProperty("count", 4); // in place
    EXPECT_EQ(events, 2);
    // The number is still 4, but the kind changes from int to double, so this counts as a change.
    list->SetDoubleProperty("count", 4); // another kind replaces the property
    EXPECT_EQ(events, 3);
    list->SetBoolProperty("flag", false);
    list->SetBoolProperty("flag", true);
    list->SetStringProperty("name", "a");
    list->SetStringProperty("name", "b");
    // Each of the two new keys raises one event when added and one when its value changes: 3 + 4 =
    // 7.
    EXPECT_EQ(events, 7);
  }
} // namespace
