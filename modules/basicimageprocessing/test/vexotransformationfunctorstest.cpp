#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vexomaskcleaningfunctor.h"
#include "vexotransformationfunctors.h"

namespace
{
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

  TEST(RoundValue, RoundsHalvesAwayFromZeroAndStoresWithinTheType)
  {
    const vexo::Functor::RoundValue<double, double> toDouble;
    EXPECT_EQ(toDouble(2.5), 3.0);
    EXPECT_EQ(toDouble(-2.5), -3.0);
    EXPECT_EQ(toDouble(1.49), 1.0);
    EXPECT_EQ(toDouble(-0.4), 0.0);
    // Beyond the range the type's extreme, NaN 0, instead of an undefined conversion.
    EXPECT_EQ((vexo::Functor::RoundValue<double, short>()(1e10)), 32767);
    EXPECT_EQ((vexo::Functor::RoundValue<double, unsigned char>()(-7.6)), 0);
    EXPECT_EQ((vexo::Functor::RoundValue<double, int>()(NaN)), 0);
    EXPECT_EQ((vexo::Functor::RoundValue<float, char>()(-2.5f)), -3);
  }

  TEST(ResponseToPixel, TruncatesAndSaturatesAFloatResponse)
  {
    EXPECT_EQ((vexo::Functor::ResponseToPixel<float, unsigned char>()(-3.0f)), 0); // not 253
    EXPECT_EQ((vexo::Functor::ResponseToPixel<float, unsigned char>()(300.7f)), 255);
    EXPECT_EQ((vexo::Functor::ResponseToPixel<float, short>()(-12.9f)), -12);
    EXPECT_EQ((vexo::Functor::ResponseToPixel<float, int>()(std::numeric_limits<float>::quiet_NaN())), 0);
    EXPECT_EQ((vexo::Functor::ResponseToPixel<float, double>()(0.1f)), static_cast<double>(0.1f));
  }

  TEST(ThresholdValue, GivesOneFromTheThresholdOnAndForNaN)
  {
    vexo::Functor::ThresholdValue<double> threshold;
    EXPECT_EQ(threshold(0.0), 1.0); // a new functor's threshold is 0
    threshold.m_Threshold = 0.5;
    const double cases[][2] = {{0.5, 1}, {0.4999999, 0}, {7.0, 1}, {-1.0, 0}, {NaN, 1}};
    for (const auto &c : cases)
      EXPECT_EQ(threshold(c[0]), c[1]) << c[0];
    vexo::Functor::ThresholdValue<unsigned char> labels;
    labels.m_Threshold = 0.5;
    EXPECT_EQ(labels(0), 0);
    EXPECT_EQ(labels(3), 1);
  }

  TEST(RangeBasedMaskingFunctor, KeepsTheMaskValueUnlessASwitchedOnLimitExcludes)
  {
    struct Case
    {
      bool lowerOn;
      double lower;
      bool upperOn;
      double upper;
      double value;
      unsigned short expected; // with mask value 7
    };
    const Case cases[] = {
      {false, 100.0, false, -100.0, 5.0, 7}, // both off: the limits are not read
      {true, 5.0, true, 5.0, 5.0, 7},        // equal to both limits stays
      {true, 5.5, false, 0.0, 5.0, 0},       // below the lower limit
      {false, 0.0, true, 4.5, 5.0, 0},       // above the upper limit
      {true, 6.0, true, 4.0, 5.0, 0},        // lower above upper removes everything
      {true, NaN, true, NaN, 5.0, 7},        // a NaN limit removes nothing
      {true, 0.0, true, 1.0, NaN, 7},        // nor does a NaN intensity
    };
    for (const Case &c : cases)
    {
      vexo::Functor::RangeBasedMasking<double, unsigned short> functor;
      functor.lowerOn = c.lowerOn;
      functor.lower = c.lower;
      functor.upperOn = c.upperOn;
      functor.upper = c.upper;
      EXPECT_EQ(functor(c.value, 7), c.expected) << c.lower << ".." << c.upper << " at " << c.value;
      EXPECT_EQ(functor(c.value, 0), 0);
    }

    // char is signed and unsigned int compares by its unsigned value.
    vexo::Functor::RangeBasedMasking<char, unsigned short> signedChar;
    signedChar.lowerOn = true;
    signedChar.lower = -5.0;
    EXPECT_EQ(signedChar(static_cast<char>(-6), 1), 0);
    EXPECT_EQ(signedChar(static_cast<char>(-5), 1), 1);
    vexo::Functor::RangeBasedMasking<unsigned int, unsigned short> large;
    large.lowerOn = true;
    large.lower = 2147483648.0;
    EXPECT_EQ(large(2147483648u, 1), 1);
    EXPECT_EQ(large(2147483647u, 1), 0);
  }
} // namespace
