/*
 * Pins down how a ConfigurationHolder converts its current value between bool, integers, double,
 * text and groups of named members. Small factory functions build a holder with one value, and
 * tables run such holders through the As readers. A setter chooses the current type but leaves the
 * other slots filled, so some tests switch the type back and forth to see what was kept. Readers
 * called without an argument throw when there is no usable value; with an argument they return
 * that instead.
 */
#include "vexoconfigurationholder.h"

#include <cmath>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vexoexception.h"

namespace
{
  using vexo::ConfigurationHolder;

  ConfigurationHolder Bool(bool v) { ConfigurationHolder h; h.SetBool(v); return h; }
  ConfigurationHolder UInt(unsigned int v) { ConfigurationHolder h; h.SetUnsignedInt(v); return h; }
  ConfigurationHolder Int(int v) { ConfigurationHolder h; h.SetInt(v); return h; }
  ConfigurationHolder Double(double v) { ConfigurationHolder h; h.SetDouble(v); return h; }
  ConfigurationHolder Text(std::string v) { ConfigurationHolder h; h.SetString(std::move(v)); return h; }

  // One row holds a value and the truth it must read as; name only identifies the row in failure
  // output.
  struct BoolCase
  {
    const char *name;
    ConfigurationHolder holder;
    bool expected;
  };

  TEST(ConfigurationHolder, AsBool)
  {
    // NaN is the exception to the non-zero rule and reads as false. Text is compared by characters
    // and not as a number, so 00 is true although its numeric value is zero.
    const BoolCase cases[] = {
      {"bool true", Bool(true), true},
      {"unsigned 0", UInt(0), false},
      {"unsigned 7", UInt(7), true},
      {"int -1", Int(-1), true},
      // any non-zero double is true, however small
      {"double 0", Double(0.0), false},
      {"double -0", Double(-0.0), false},
      {"double 0.5", Double(0.5), true},
      {"double 1", Double(1.0), true},
      {"double -1", Double(-1.0), true},
      {"double 1e-300", Double(1e-300), true},
      {"double NaN", Double(std::nan("")), false},
      // only the one-character text 0 is false
      {"text 0", Text("0"), false},
      {"text 00", Text("00"), true},
      {"empty text", Text(""), true},
      {"text false", Text("false"), true},
    };
    for (const auto &c : cases)
      EXPECT_EQ(c.holder.AsBool(), c.expected) << c.name;
  }

  TEST(ConfigurationHolder, NumberConversions)
  {
    // same 32 bits read with the other signedness
    EXPECT_EQ(Int(-1).AsUnsignedInt(), 4294967295u);
    EXPECT_EQ(UInt(4294967295u).AsInt(), -1);
    EXPECT_EQ(Bool(true).AsUnsignedInt(), 1u);
    EXPECT_EQ(Bool(true).AsDouble(), 1.0);
    // A double holds every 32-bit integer exactly, so no tolerance is needed.
    EXPECT_EQ(UInt(4294967295u).AsDouble(), 4294967295.0);
    EXPECT_EQ(Double(0.25).AsDouble(), 0.25);

    const double nan = std::nan("");
    // The two integer readers treat large values differently. AsInt falls back to the smallest int
    // as soon as the value leaves its range, while AsUnsignedInt goes through a 64-bit integer and
    // keeps the low 32 bits: -2.9 becomes -2, then 4294967296 - 2 = 4294967294.
    const struct
    {
      double value;
      int asInt;
      unsigned int asUnsigned;
    } doubles[] = {
      {2.9, 2, 2u},            // truncated toward zero
      {-2.9, -2, 4294967294u}, // -2 as int64, low 32 bits
      {-1.0, -1, 4294967295u},
      {4294967296.0, std::numeric_limits<int>::min(), 0u}, // 2^32: outside int, low 32 bits are 0
      {1e30, std::numeric_limits<int>::min(), 0u},         // outside both ranges
      {nan, std::numeric_limits<int>::min(), 0u},
    };
    for (const auto &d : doubles)
    {
      EXPECT_EQ(Double(d.value).AsInt(), d.asInt) << d.value;
      EXPECT_EQ(Double(d.value).AsUnsignedInt(), d.asUnsigned) << d.value;
    }

    // stream extraction: blanks skipped, rest ignored, no number gives 0, overflow the type's limit
    EXPECT_EQ(Text(" 42x").AsInt(), 42);
    EXPECT_EQ(Text("x").AsInt(), 0);
    EXPECT_EQ(Text("99999999999").AsInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(Text("12abc").AsUnsignedInt(), 12u);
    // The exponent is part of the number: 2.5e2 is read as 250 and extraction stops at the r.
    EXPECT_EQ(Text("2.5e2rest").AsDouble(), 250.0);
  }

  TEST(ConfigurationHolder, AsString)
  {
    // Doubles are written with six significant digits, the stream default, so 1/3 loses precision
    // and 1e6 changes to exponent form. Reading such text back need not give the same double.
    const struct
    {
      ConfigurationHolder holder;
      const char *expected;
    } cases[] = {
      {Bool(true), "1"},        {Bool(false), "0"},         {UInt(4294967295u), "4294967295"}, {Int(-12), "-12"},
      {Double(1.0 / 3.0), "0.333333"}, {Double(2.0), "2"}, {Double(1e6), "1e+06"},          {Double(0.00001), "1e-05"},
      {Text("abc"), "abc"},
    };
    for (const auto &c : cases)
      EXPECT_EQ(c.holder.AsString(), c.expected);
  }

  TEST(ConfigurationHolder, FailuresAndDefaults)
  {
    ConfigurationHolder empty;
    // The inner handler checks the message and throws again, because EXPECT_THROW has to see the
    // exception itself.
    EXPECT_THROW(
      {
        try
        {
          empty.AsDouble();
        }
        catch (const vexo::Exception &e)
        {
          EXPECT_STREQ(e.what(), vexo::ConfigurationNoValueMessage);
          throw;
        }
      },
      vexo::Exception);
    EXPECT_EQ(empty.AsInt(7), 7);

    ConfigurationHolder group;
    group.AddToGroup("a", Int(1));
    try
    {
      group.AsBool();
      FAIL() << "no exception";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_STREQ(e.what(), vexo::ConfigurationGroupToBoolMessage);
    }
    EXPECT_THROW(group.AsInt(), vexo::Exception);
    // A group has no single value, so a default replaces it just as for an empty holder.
    EXPECT_EQ(group.AsString("fallback"), "fallback");
    EXPECT_EQ(group.AsUnsignedInt(3u), 3u);
    EXPECT_EQ(group.AsDouble(0.5), 0.5);
    EXPECT_TRUE(group.AsBool(true));
  }

  TEST(ConfigurationHolder, GroupsInKeyOrder)
  {
    ConfigurationHolder holder;
    holder.AddToGroup("b", Text("second"));
    holder.AddToGroup("a", Text("first"));
    holder.AddToGroup("b", Double(2.5)); // replaces the earlier b
    // Members are listed by key and not by time of insertion, and the replaced b appears once,
    // with its new type.
    EXPECT_THAT(holder.AsStringVector(), ::testing::ElementsAre("first", "2.5"));

    // a member without a value fails the whole list
    holder.At("c");
    EXPECT_THROW(holder.AsStringVector(), vexo::Exception);
    // The failed read changed nothing: giving c a value is enough to make the list readable again.
    holder.At("c").SetInt(3);
    EXPECT_THAT(holder.AsStringVector(), ::testing::ElementsAre("first", "2.5", "3"));

    // At on a holder without a group inserts a member but leaves the type none
    ConfigurationHolder none;
    none.At("a").SetInt(1);
    EXPECT_EQ(none.GetValueType(), ConfigurationHolder::None);
    try
    {
      none.AsStringVector();
      FAIL() << "no exception";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_STREQ(e.what(), vexo::ConfigurationNoGroupMessage);
    }
  }

  TEST(ConfigurationHolder, SettersKeepTheOtherSlots)
  {
    ConfigurationHolder holder;
    holder.AddToGroup("a", Text("x"));
    holder.SetInt(5);
    EXPECT_EQ(holder.AsInt(), 5);
    // The member a is still stored, but the list can only be read while the type is group.
    EXPECT_THROW(holder.AsStringVector(), vexo::Exception);
    holder.AddToGroup("b", Text("y")); // the earlier member shows again
    EXPECT_THAT(holder.AsStringVector(), ::testing::ElementsAre("x", "y"));

    ConfigurationHolder number = Int(4);
    number.ClearGroup(); // an empty group now: no list entries, no int
    EXPECT_TRUE(number.AsStringVector().empty());
    EXPECT_THROW(number.AsInt(), vexo::Exception);
    number.SetBool(false);
    EXPECT_EQ(number.AsString(), "0");
  }

  TEST(ConfigurationHolder, CopyIsDeepAndMoveLeavesNumbers)
  {
    ConfigurationHolder inner;
    inner.AddToGroup("leaf", Text("v"));
    ConfigurationHolder original;
    original.AddToGroup("inner", inner);

    ConfigurationHolder copy = original;
    // The change is made two levels down; a copy that shared nested holders would alter the
    // original too.
    copy.At("inner").At("leaf").SetString("changed");
    EXPECT_EQ(original.At("inner").At("leaf").AsString(), "v");

    ConfigurationHolder source = original;
    source.SetDouble(1.5); // the group stays behind the double
    ConfigurationHolder target(std::move(source));
    EXPECT_EQ(target.AsDouble(), 1.5);
    EXPECT_EQ(source.AsDouble(), 1.5); // the source keeps its type and numbers...
    // Clearing the source shows that the target owns the members: if both still shared them, inner
    // would be gone below.
    source.ClearGroup();
    // Adding a member makes group the current type again, so the members hidden behind the double
    // can be reached.
    target.AddToGroup("x", Text("y")); // ...while the group went to the target
    EXPECT_EQ(target.At("inner").At("leaf").AsString(), "v");

    ConfigurationHolder assigned;
    assigned = std::move(copy);
    EXPECT_EQ(assigned.At("inner").At("leaf").AsString(), "changed");
    // The moved-from holder is still of type group but has no members, hence an empty list and no
    // exception.
    EXPECT_TRUE(copy.AsStringVector().empty());
  }
} // namespace
