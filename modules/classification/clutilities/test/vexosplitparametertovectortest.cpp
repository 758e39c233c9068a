/*
 * Checks how a separated text is cut into doubles, ints or words, and which texts are refused. The
 * accepted inputs are compared as whole lists, so a missing or extra piece fails as well as a
 * wrong value. Refused inputs go through one helper that turns the exception into its text, so a
 * table can compare complete messages. One test swaps the process-wide locale and must put it back
 * before other tests run.
 */
#include "vexosplitparametertovector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale>

#include "vexoexception.h"

namespace
{
  using ::testing::ElementsAre;
  using ::testing::ElementsAreArray;
  using vexo::cl::splitDouble;
  using vexo::cl::splitInt;
  using vexo::cl::splitString;

  struct DoubleCase
  {
    const char *text;
    char separator;
    std::vector<double> expected;
  };

  TEST(SplitParameterToVector, SplitDoubleReadsEachPiece)
  {
    const DoubleCase cases[] = {
      {"1.5;2;3", ';', {1.5, 2, 3}},
      {"1.5;2;", ';', {1.5, 2}},        // a separator at the end adds no piece
      {"", ';', {}},                    // an empty text gives no piece at all
      {"1,2, 3", ',', {1, 2, 3}},       // leading blanks are skipped
      {"-2.5e1", ';', {-25}},           // no separator: the whole text is one piece
      {"2.5abc;7", ';', {2.5, 7}},      // the number prefix of a piece is read
      {"1;2\n", ';', {1, 2}},           // a line break after the number is ignored
      {"1e3;-0.25", ';', {1000, -0.25}} // exponent and sign
    };
    // The doubles are compared exactly. That holds because each expected value is a whole number
    // or a binary fraction such as 2.5 or -0.25; a new case like 0.1 would also depend on
    // rounding.
    for (const auto &c : cases)
      EXPECT_THAT(splitDouble(c.text, c.separator), ElementsAreArray(c.expected)) << c.text;
  }

  TEST(SplitParameterToVector, SplitIntTruncatesAtTheFirstNonDigit)
  {
    EXPECT_THAT(splitInt("3.7;4", ';'), ElementsAre(3, 4)); // "3.7" reads as 3
    EXPECT_THAT(splitInt(" -12;+5", ';'), ElementsAre(-12, 5));
    EXPECT_THAT(splitInt("", ';'), ElementsAre());
    EXPECT_THAT(splitInt("42", ';'), ElementsAre(42));
  }

  TEST(SplitParameterToVector, SplitStringTakesTheFirstWordOfEachPiece)
  {
    // The blank ends the word, so "y" is dropped without an error.
    EXPECT_THAT(splitString("x y;z", ';'), ElementsAre("x", "z"));
    EXPECT_THAT(splitString("  a.nrrd;b.nrrd;", ';'), ElementsAre("a.nrrd", "b.nrrd"));
    EXPECT_THAT(splitString("", ';'), ElementsAre());
    EXPECT_THAT(splitString("one", ';'), ElementsAre("one"));
  }

  TEST(SplitParameterToVector, NumbersIgnoreTheProcessLocale)
  {
    // A locale whose decimal point is ',' must not make "1.5" read as 1.
    struct CommaPoint : std::numpunct<char>
    {
      char do_decimal_point() const override { return ','; }
    };
    // The locale object owns the new facet and deletes it with its last copy. The split has to run
    // before the old locale is restored, as only then is ',' the global decimal point.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const auto values = splitDouble("1.5;2.25", ';');
    std::locale::global(previous);
    EXPECT_THAT(values, ElementsAre(1.5, 2.25));
  }

  struct ErrorCase
  {
    const char *function;
    const char *text;
    const char *message;
  };

  // Returns the description of the exception, or "no error" when the split succeeds, so that a
  // missing exception shows up as a text mismatch. A name other than "double" or "int" selects
  // splitString.
  std::string SplitWith(const std::string &function, const std::string &text)
  {
    try
    {
      if (function == "double")
        splitDouble(text, ';');
      else if (function == "int")
        splitInt(text, ';');
      else
        splitString(text, ';');
    }
    catch (const vexo::Exception &error)
    {
      return error.GetDescription();
    }
    return "no error";
  }

  TEST(SplitParameterToVector, RefusesEmptyAndNonNumericPieces)
  {
    // Entries are numbered from 1, and a piece of blanks only counts as empty: in "a; \t;b" that
    // is entry 2. 99999999999 exceeds a 32-bit int (2147483647), and 1e999 the largest double
    // (about 1.8e308).
    const ErrorCase cases[] = {
      {"string", "a;;b", "Empty entry 2 in the list \"a;;b\" separated by ';'"},
      {"string", ";a", "Empty entry 1 in the list \";a\" separated by ';'"},
      {"string", "a; \t;b", "Empty entry 2 in the list \"a; \t;b\" separated by ';'"},
      {"double", "1;;3", "Empty entry 2 in the list \"1;;3\" separated by ';'"},
      {"int", " ;4", "Empty entry 1 in the list \" ;4\" separated by ';'"},
      {"double", "1;abc", "Entry 2 (\"abc\") in the list \"1;abc\" does not start with a number"},
      {"int", "x3", "Entry 1 (\"x3\") in the list \"x3\" does not start with a number"},
      {"int", ".5", "Entry 1 (\".5\") in the list \".5\" does not start with a number"}, // no digit before the point
      {"int", "99999999999", "Entry 1 (\"99999999999\") in the list \"99999999999\" is out of range"},
      {"double", "1e999", "Entry 1 (\"1e999\") in the list \"1e999\" is out of range"},
    };
    for (const auto &c : cases)
      EXPECT_EQ(SplitWith(c.function, c.text), c.message) << c.function << " " << c.text;
  }
} // namespace
