/*
 * Pins down the text conversions of orv::core::convert: numbers to text, text to numbers and
 * flags, the tests for whether a text is a number, and reading a file into a string. The parsing
 * functions are lenient and take a leading number, while isAInt and isALong accept one spelling
 * per value. Callers that must refuse bad input therefore need the tests, not the parsers.
 */
#include "orvconvert.h"
#include "orvcoretesthelpers.h"
#include "vexoprogramtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace convert = orv::core::convert;

TEST(Convert, FloatingPointTextMatchesPrintfsAlternateGeneralForm)
{
  // The values mix zero, signs, inexact fractions and the ends of the double range, so both the
  // fixed and the exponent form occur.
  const double values[] = {0.0, 1.0, -1.0, 2.5, 0.1, 1.0 / 3.0, 1e6, 1e-7, 123456789.125, -0.000123456,
                           6.02214076e23, 1e-300, 5e-324, std::numeric_limits<double>::max(), 100.0, 99999.5};
  for (double value : values)
    for (int precision = 1; precision <= 17; ++precision)
    {
      // The printf flag # keeps trailing zeros, which plain %g would drop. The longest text, 17
      // digits with sign, point and exponent, fits well within 64 characters.
      char expected[64];
      std::snprintf(expected, sizeof(expected), "%#.*g", precision, value);
      EXPECT_EQ(expected, convert::toStr(value, precision)) << value << " at " << precision;
      // The float is widened back to double for printf, so the expected digits are those of the
      // rounded float, not of the original double.
      const float single = static_cast<float>(value);
      std::snprintf(expected, sizeof(expected), "%#.*g", precision, static_cast<double>(single));
      EXPECT_EQ(expected, convert::toStr(single, precision)) << single << " at " << precision;
    }
  // Worked by hand: ten significant digits of 1, the float nearest 0.1, exponents of two digits.
  EXPECT_EQ("1.000000000", convert::toStr(1.0, 10));
  EXPECT_EQ("2.500", convert::toStr(2.5, 4));
  // The exponent 6 is not below the precision 3, so the exponent form is chosen; 2.5 at precision
  // 4 above has exponent 0 and stays fixed.
  EXPECT_EQ("1.00e+06", convert::toStr(1e6, 3));
  EXPECT_EQ("1.00e-07", convert::toStr(1e-7, 3));
  EXPECT_EQ("0.1000000015", convert::toStr(0.1f, 10));
}

TEST(Convert, IntegersFlagsAndTextToText)
{
  EXPECT_EQ("4294967295", convert::toStr(4294967295u));
  EXPECT_EQ("-5", convert::toStr(-5));
  EXPECT_EQ("-9223372036854775807", convert::toStr(-9223372036854775807L));
  EXPECT_EQ("18446744073709551615", convert::toStr(18446744073709551615UL));
  EXPECT_EQ("1", convert::toStr(true));
  EXPECT_EQ("0", convert::toStr(false));
  EXPECT_EQ("text", convert::toStr(std::string("text")));
}

TEST(Convert, TextToNumbersAndFlags)
{
  for (const char *text : {"FALSE", "0", "false", "False"})
    EXPECT_FALSE(convert::toBool(text)) << text;
  // Anything but the four spellings above counts as true, even an empty text or one with a leading
  // space.
  for (const char *text : {"no", "fAlse", " false", "", "1", "00"})
    EXPECT_TRUE(convert::toBool(text)) << text;

  // Parsing skips leading spaces and stops at the first character that does not fit; without a
  // number the result is 0, which cannot be told from a real "0".
  EXPECT_EQ(12, convert::toInt("12abc"));
  EXPECT_EQ(-7, convert::toInt("  -7"));
  EXPECT_EQ(0, convert::toInt("abc"));
  EXPECT_EQ(12u, convert::toUInt("12abc"));
  EXPECT_EQ(0u, convert::toUInt("abc"));
  EXPECT_EQ(42u, convert::toUInt("  42"));
  EXPECT_EQ(0.0, convert::toDouble("abc"));
  EXPECT_EQ(1.5, convert::toDouble("1.5xyz"));
  EXPECT_EQ(255.0, convert::toDouble("0xff"));
  EXPECT_TRUE(std::isinf(convert::toDouble("inf")));
  EXPECT_EQ(2.5f, convert::toFloat("2.5 m"));
  EXPECT_EQ(-3L, convert::toLong("-3x"));
  EXPECT_EQ(7UL, convert::toULong("7"));
}

TEST(Convert, TestsAcceptOnlyTheirCanonicalText)
{
  const struct
  {
    const char *text;
    bool isInt;
    bool isLong;
  } integers[] = {
    {"12", true, true},          {"-12", true, true},         {"0", true, true},   {"012", false, false},
    {"+12", false, false},       {" 12", false, false},       {"12 ", false, false}, {"", false, false},
    {"2147483648", false, true}, {"-2147483648", true, true}, {"9223372036854775808", false, false},
    {"abc", false, false},
  };
  // Leading zeros, a plus sign and spaces are refused. 2147483648 is one above the largest int but
  // fits a long; 9223372036854775808 is one above the largest long.
  for (const auto &c : integers)
  {
    EXPECT_EQ(c.isInt, convert::isAInt(c.text)) << c.text;
    EXPECT_EQ(c.isLong, convert::isALong(c.text)) << c.text;
  }
  // isADouble is looser than the integer tests: leading space, hexadecimal, inf and nan pass, but
  // trailing characters do not.
  for (const char *text : {"1e5", ".5", " 1.5", "inf", "-2", "0x10", "nan"})
    EXPECT_TRUE(convert::isADouble(text)) << text;
  for (const char *text : {"1.5 ", "1,5", "", "abc", "1.5x"})
    EXPECT_FALSE(convert::isADouble(text)) << text;
}

TEST(Convert, FileContent)
{
  vexotest::ScratchFolder folder("orvcore-convert");
  // A missing file and a folder both give an empty text instead of an exception.
  EXPECT_EQ("", convert::fileContentToStr((folder.Path() / "missing.txt").string()));
  EXPECT_EQ("", convert::fileContentToStr(folder.Path().string()));
  // The explicit length 14 keeps the bytes after the embedded null, at which a plain literal would
  // end.
  const std::string bytes("line\r\nwith\0nul", 14);
  orvtest::WriteBytes(folder.Path() / "a.txt", bytes);
  EXPECT_EQ(bytes, convert::fileContentToStr((folder.Path() / "a.txt").string()));
}
