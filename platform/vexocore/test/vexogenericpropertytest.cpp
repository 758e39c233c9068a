/*
 * Checks GenericProperty over numbers, bools, points, vectors and lookup tables: text form,
 * equality, cloning, assignment and modification time. Make builds a property from a value and
 * PointOf an ITK point from a list. Properties are equal when value type and value both agree, and
 * SetValue advances the modification time when the new value compares unequal to the old one.
 */
#include "vexogenericproperty.h"

#include <cmath>
#include <functional>
#include <limits>
#include <typeinfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
  using ::testing::ElementsAre;

  // The argument's type chooses the property: Make(5) holds an int, Make(5u) an unsigned int and
  // Make(5.0) a double. A narrower type has to be named, as in Make<unsigned short>(65535), since
  // the bare literal would give an int.
  template <class T>
  typename vexo::GenericProperty<T>::Pointer Make(const T &value)
  {
    return vexo::GenericProperty<T>::New(value);
  }

  // The list may hold at most N values, because std::copy would write past the point's end; with
  // fewer, the remaining components are not set here.
  template <class T, unsigned int N>
  itk::Point<T, N> PointOf(std::initializer_list<T> values)
  {
    itk::Point<T, N> point;
    std::copy(values.begin(), values.end(), point.Begin());
    return point;
  }

  TEST(GenericProperty, ValueAsText)
  {
    vexo::FloatLookupTable table;
    // Identifier 3 goes in before 1, so the expected text "[1: 0.5, 3: 2.5]" cannot come from
    // insertion order.
    table.SetTableValue(3, 2.5f);
    table.SetTableValue(1, 0.5f);
    vexo::StringLookupTable names;
    names.SetTableValue(0, "liver");
    vexo::Vector<double, 3> vector;
    vector[0] = 1;
    vector[1] = -2;
    vector[2] = 0.25;

    const struct
    {
      const char *label;
      // Held through the base class, so one loop can test every value type without knowing it.
      vexo::BaseProperty::Pointer property;
      const char *text;
    } cases[] = {
      {"true prints 1", Make(true).GetPointer(), "1"},
      {"false prints 0", Make(false).GetPointer(), "0"},
      {"negative int", Make(-42).GetPointer(), "-42"},
      {"unsigned int", Make(4000000000u).GetPointer(), "4000000000"},
      {"unsigned short", Make<unsigned short>(65535).GetPointer(), "65535"},
      {"0.1 keeps its short form", Make(0.1).GetPointer(), "0.1"},
      {"1e7 switches to exponent form", Make(1e7).GetPointer(), "1e+07"},
      {"two thirds at six digits", Make(2.0 / 3.0).GetPointer(), "0.666667"},
      {"float at six digits", Make(1.0f / 3.0f).GetPointer(), "0.333333"},
      {"integer point", Make(PointOf<int, 3>({1, 2, 3})).GetPointer(), "[1, 2, 3]"},
      {"2-D point", Make(PointOf<double, 2>({0.5, 2})).GetPointer(), "[0.5, 2]"},
      {"3-D point", Make(PointOf<double, 3>({0.5, 2, 1e7})).GetPointer(), "[0.5, 2, 1e+07]"},
      {"4-D point", Make(PointOf<double, 4>({1, 2, 3, 4})).GetPointer(), "[1, 2, 3, 4]"},
      {"vector", Make(vector).GetPointer(), "[1, -2, 0.25]"},
      {"float table in identifier order", Make(table).GetPointer(), "[1: 0.5, 3: 2.5]"},
      {"string table", Make(names).GetPointer(), "[0: liver]"},
      {"empty bool table", Make(vexo::BoolLookupTable()).GetPointer(), "[]"},
      {"empty int table", Make(vexo::IntLookupTable()).GetPointer(), "[]"},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      EXPECT_EQ(c.property->GetValueAsString(), c.text);
      // The name is the same for every value type, so it cannot tell an int property from a double
      // one.
      EXPECT_STREQ(c.property->GetNameOfClass(), "GenericProperty");
      EXPECT_THAT(c.property->GetClassHierarchy(),
                  ElementsAre("GenericProperty", "BaseProperty", typeid(itk::Object).name(), typeid(itk::LightObject).name()));
      // a clone holds an equal value and is a property of its own
      vexo::BaseProperty::Pointer clone = c.property->CloneProperty();
      EXPECT_NE(clone.GetPointer(), c.property.GetPointer());
      EXPECT_TRUE(*clone == *c.property);
    }
  }

  TEST(GenericProperty, SetValueMarksModifiedOnlyOnChange)
  {
    auto property = Make(0.5);
    const auto start = property->GetMTime();
    property->SetValue(0.5);
    EXPECT_EQ(property->GetMTime(), start);
    property->SetValue(-0.0);
    const auto changed = property->GetMTime();
    EXPECT_GT(changed, start);
    property->SetValue(0.0); // 0.0 and -0.0 count as equal
    EXPECT_EQ(property->GetMTime(), changed);

    // a NaN never equals the stored value, so every NaN is a change
    const double nan = std::numeric_limits<double>::quiet_NaN();
    property->SetValue(nan);
    const auto firstNan = property->GetMTime();
    property->SetValue(nan);
    EXPECT_GT(property->GetMTime(), firstNan);
    EXPECT_FALSE(*property == *Make(nan));
    // Even comparing the property with itself gives false: equality looks at the value and takes
    // no shortcut for the same object.
    EXPECT_FALSE(*property == *property);

    // points are compared component by component
    auto point = Make(PointOf<int, 3>({1, 2, 3}));
    const auto pointStart = point->GetMTime();
    point->SetValue(PointOf<int, 3>({1, 2, 3}));
    EXPECT_EQ(point->GetMTime(), pointStart);
    point->SetValue(PointOf<int, 3>({1, 2, 4}));
    EXPECT_GT(point->GetMTime(), pointStart);
  }

  TEST(GenericProperty, CloneIsIndependent)
  {
    vexo::IntLookupTable table;
    table.SetTableValue(0, 7);
    auto property = Make(table);
    auto clone = property->Clone();
    EXPECT_TRUE(*clone == *property);
    // The edited table is set on the clone alone. The property still yields 7, so it shares
    // storage with neither the local table nor the clone.
    table.SetTableValue(0, 8);
    clone->SetValue(table);
    EXPECT_FALSE(*clone == *property);
    EXPECT_EQ(property->GetValue().GetTableValue(0), 7);
    // Identifier 1 was never set, and reading it throws instead of yielding a default.
    EXPECT_THROW(property->GetValue().GetTableValue(1), vexo::Exception);
  }

  TEST(GenericProperty, AssignCopiesTheValueWithoutModifying)
  {
    auto target = Make(1);
    const auto start = target->GetMTime();
    EXPECT_TRUE(target->AssignProperty(*Make(5)));
    EXPECT_EQ(target->GetValue(), 5);
    // Unlike SetValue, AssignProperty replaces 1 by 5 without advancing the time, so a caller that
    // needs the change noticed has to mark it itself.
    EXPECT_EQ(target->GetMTime(), start);

    // a property of another kind is neither equal nor assignable
    EXPECT_FALSE(target->AssignProperty(*Make(7.0)));
    // The refused assignment leaves the old value in place.
    EXPECT_EQ(target->GetValue(), 5);
    // The type counts before the value: an int 5 equals neither a double 5.0 nor an unsigned 5.
    EXPECT_FALSE(*target == *Make(5.0));
    EXPECT_FALSE(*target == *Make(5u));
  }
} // namespace
