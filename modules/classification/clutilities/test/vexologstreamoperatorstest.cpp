// Whole numbers in log messages and exception texts: plain decimal digits whatever the process locale.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <locale>

#include "quolog.h"
#include "vexoexception.h"

namespace
{
  /** Groups digits by three with "'" and uses "," as the decimal point. */
  struct GroupingPunctuation : std::numpunct<char>
  {
    // The comma differs from the classic locale's point, so text written through this locale is
    // recognisable.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '\''; }
    // The single byte 3 asks for groups of three digits, and numpunct repeats the last group size:
    // through this locale 1234567 would come out as 1'234'567.
    std::string do_grouping() const override { return "\3"; }
  };

  /** A stream whose buffer and locale a test can look at. */
  struct ProbeStream : quolog::PseudoStream
  {
    using quolog::PseudoStream::PseudoStream;
    std::string Text() const { return m_Stream.str(); }
    std::string Grouping() const { return std::use_facet<std::numpunct<char>>(m_Stream.getloc()).grouping(); }
  };

  class GroupingLocale : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // The new locale owns the facet, so nothing here deletes it. A stream takes the global
      // locale when it is constructed, so this has to be in place before a test creates one.
      m_Previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunctuation));
    }
    void TearDown() override
    {
      std::locale::global(m_Previous);
      // The level outlives a test, and the disabled-stream test raises it to Warn.
      quolog::SetMinimumLevel(0);
    }
    std::locale m_Previous;
  };

  TEST_F(GroupingLocale, LogStreamWritesWholeNumbersInPlainDigits)
  {
    quolog::ScopedCapture capture;
    {
      // The inner block destroys the stream before the captured messages are checked.
      ProbeStream stream(quolog::Info, __FILE__, __LINE__, "test");
      stream << -1234567 << ' ' << UINT_MAX << ' ' << 0u;
      EXPECT_EQ(stream.Text(), "-1234567 4294967295 0");
      EXPECT_EQ(stream.Grouping(), "\3"); // the buffer's own locale is back after each write
    }
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].text, "-1234567 4294967295 0");
  }

  TEST_F(GroupingLocale, DisabledLogStreamWritesNothing)
  {
    quolog::ScopedCapture capture;
    // The level has to be raised before the stream is constructed, since the test expects the new
    // stream to be disabled already.
    quolog::SetMinimumLevel(quolog::Warn);
    {
      ProbeStream stream(quolog::Info, __FILE__, __LINE__, "test");
      ASSERT_TRUE(stream.IsDisabled());
      stream << 42 << 7u;
      EXPECT_EQ(stream.Text(), "");
      EXPECT_EQ(stream.Grouping(), "\3");
    }
    EXPECT_TRUE(capture.Messages().empty());
  }

  TEST(ExceptionStreaming, AppendsValuesToTheDescription)
  {
    vexo::Exception error("file", 7, "", "unknown");
    error << "size " << -3 << " of " << 4294967295u << " / " << std::uint64_t(18446744073709551615ull);
    EXPECT_STREQ(error.GetDescription(), "size -3 of 4294967295 / 18446744073709551615");
    EXPECT_STREQ(error.what(), "size -3 of 4294967295 / 18446744073709551615");
    // A second round of writes after the text was read shows that reading neither closes nor
    // clears the description.
    error << std::string(" and ") << 10;
    EXPECT_STREQ(error.GetDescription(), "size -3 of 4294967295 / 18446744073709551615 and 10");
  }
} // namespace
