/*
 * Checks how us::Any turns stored values into text, gives them back through us::any_cast and keeps
 * them over copy, assignment and move. Conversions to text and failing casts are tables run in a
 * loop, with a label per case that ends up in the failure message. A cast by value or reference
 * throws on a mismatch, while a cast through a pointer gives null. One test swaps the process-wide
 * locale and has to put it back for the tests after it.
 */
#include "usany.h"

#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <string>
#include <vector>

namespace
{

// Has no operator<<, so ToString() cannot print the value and has to fall back to the type.
struct NotPrintable
{
  int value;
};

struct ToStringCase
{
  const char* what;
  us::Any value;
  std::string expected;
};

TEST(UsAny, ToStringGivesTheTextAValuePrints)
{
  // The default stream precision counts significant digits, not decimals: 1.2345678f is cut to
  // 1.23457, and 1234567.0 has seven digits before the point, so it becomes 1.23457e+06.
  const ToStringCase cases[] = {
    {"empty", us::Any(), ""},
    {"string as is, blanks kept", us::Any(std::string(" a b ")), " a b "},
    {"C string stored as text", us::Any("-3;0.6"), "-3;0.6"},
    {"true prints as 1", us::Any(true), "1"},
    {"false prints as 0", us::Any(false), "0"},
    {"negative int", us::Any(-42), "-42"},
    {"float with ostream precision 6", us::Any(0.1f), "0.1"},
    {"float needs 7 digits: rounded to 6", us::Any(1.2345678f), "1.23457"},
    {"large double switches to exponent form", us::Any(1234567.0), "1.23457e+06"},
    {"char prints as the character", us::Any('x'), "x"},
    {"text list joined with commas", us::Any(std::vector<std::string>{"a.nrrd", "b c.nrrd"}), "a.nrrd,b c.nrrd"},
    {"empty list", us::Any(std::vector<std::string>()), ""},
    {"number list", us::Any(std::vector<int>{1, -2}), "1,-2"},
  };
  for (const ToStringCase& c : cases)
  {
    EXPECT_EQ(c.value.ToString(), c.expected) << c.what;
  }
}

TEST(UsAny, ToStringOfATypeWithoutOutputOperatorNamesTheTypeInBrackets)
{
  const std::string text = us::Any(NotPrintable{1}).ToString();
  // Stops the test before front() and back() touch an empty string; two characters are the least
  // that can hold both brackets.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.front(), '[');
  EXPECT_EQ(text.back(), ']');
}

// With this facet a stream prints 2.5 as 2,5 and 1234567 as 1.234.567; the grouping string holds
// the number 3 as a character code, not the digit.
struct CommaDecimalPoint : std::numpunct<char>
{
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(UsAny, ToStringIgnoresTheGlobalLocale)
{
  // The new locale owns the facet and deletes it, so there is no delete here.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
  const std::string fraction = us::Any(2.5).ToString();
  const std::string thousands = us::Any(1234567).ToString();
  // Restored before the checks, so that neither they nor later tests run under the comma locale.
  std::locale::global(previous);
  EXPECT_EQ(fraction, "2.5");
  EXPECT_EQ(thousands, "1234567");
}

TEST(UsAny, CastReturnsTheValueOfExactlyTheStoredType)
{
  EXPECT_EQ(us::any_cast<int>(us::Any(3)), 3);
  EXPECT_EQ(us::any_cast<float>(us::Any(0.1f)), 0.1f);
  EXPECT_EQ(us::any_cast<bool>(us::Any(true)), true);
  EXPECT_EQ(us::any_cast<std::string>(us::Any("abc")), "abc");
  // The reference points into the temporary Any, which lives just long enough for the comparison.
  EXPECT_EQ(us::any_cast<const std::string&>(us::Any(std::string("ref"))), "ref");
  const std::vector<std::string> list{"a", "b"};
  EXPECT_EQ(us::any_cast<std::vector<std::string>>(us::Any(list)), list);
}

TEST(UsAny, CastToAnyOtherTypeThrowsWithTheFixedMessage)
{
  struct BadCase
  {
    const char* what;
    void (*cast)();
  };
  const BadCase cases[] = {
    {"float read as double", [] { us::any_cast<double>(us::Any(1.5f)); }},
    {"double read as float", [] { us::any_cast<float>(us::Any(1.5)); }},
    {"int read as long", [] { us::any_cast<long>(us::Any(3)); }},
    {"bool read as int", [] { us::any_cast<int>(us::Any(true)); }},
    {"int read as bool", [] { us::any_cast<bool>(us::Any(1)); }},
    {"text read as int", [] { us::any_cast<int>(us::Any("3")); }},
    {"list read as text", [] { us::any_cast<std::string>(us::Any(std::vector<std::string>{"a"})); }},
    {"empty value", [] { us::any_cast<std::string>(us::Any()); }},
  };
  for (const BadCase& c : cases)
  {
    try
    {
      c.cast();
      // Reached only when the cast returned; an exception of another type leaves the loop and
      // fails the test.
      ADD_FAILURE() << c.what << ": no exception";
    }
    catch (const us::BadAnyCastException& e)
    {
      EXPECT_STREQ(e.what(), "Failed to convert between Any types") << c.what;
    }
  }
  EXPECT_THROW(us::any_cast<int>(us::Any(1.0)), std::bad_cast);
}

TEST(UsAny, MissingKeyOfAParameterMapCastsLikeAnEmptyValue)
{
  std::map<std::string, us::Any> parameters{{"image", us::Any(std::string("a.nrrd"))}};
  // operator[] inserts a default-constructed Any for the missing key, so the cast meets an empty
  // value and the entry exists afterwards.
  EXPECT_THROW(us::any_cast<std::string>(parameters["output"]), us::BadAnyCastException);
  EXPECT_TRUE(parameters["output"].Empty());
}

TEST(UsAny, PointerCastGivesNullOnMismatchAndWritesThroughOnMatch)
{
  us::Any value(7);
  EXPECT_EQ(us::any_cast<float>(&value), nullptr);
  EXPECT_EQ(us::any_cast<int>(static_cast<us::Any*>(nullptr)), nullptr);
  us::Any empty;
  EXPECT_EQ(us::any_cast<int>(&empty), nullptr);

  // The pointer leads to the value held inside the Any, so writing 8 through it changes what the
  // next cast reads.
  int* stored = us::any_cast<int>(&value);
  ASSERT_NE(stored, nullptr);
  *stored = 8;
  EXPECT_EQ(us::any_cast<int>(value), 8);

  const us::Any constant(2.0);
  const double* read = us::any_cast<double>(&constant);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(*read, 2.0);
}

TEST(UsAny, CopiesAreIndependentAndAssignmentReplacesTheType)
{
  us::Any original(std::string("one"));
  us::Any copy = original;
  *us::any_cast<std::string>(&copy) = "two";
  EXPECT_EQ(us::any_cast<std::string>(original), "one");
  EXPECT_EQ(us::any_cast<std::string>(copy), "two");

  copy = 3.0f;
  EXPECT_EQ(copy.Type(), typeid(float));
  EXPECT_FALSE(copy.Empty());

  us::Any moved = std::move(copy);
  EXPECT_EQ(us::any_cast<float>(moved), 3.0f);

  EXPECT_TRUE(us::Any().Empty());
  EXPECT_EQ(us::Any().Type(), typeid(void));
  EXPECT_EQ(us::Any("c").Type(), typeid(std::string));
}

} // namespace
