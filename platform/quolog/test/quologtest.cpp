/*
 * Sends log statements through the stream class and compares what reaches the sink, mostly through
 * a ScopedCapture installed in its place. A message is delivered only when its stream is
 * destroyed, so the tests close an inner scope or end the macro's statement before they read the
 * capture. Sink, minimum level and global locale are process-wide: the fixture resets the level
 * and locale, while the sink is put back by the capture's destructor or by the test itself.
 */
#include "quolog.h"

#include <itkMatrix.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <iostream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Gives the tests a view of the message buffer while the statement is still running.
class InspectableStream : public quolog::PseudoStream
{
public:
  explicit InspectableStream(int level)
    : PseudoStream(level, __FILE__, __LINE__, "InspectableStream")
  {}
  std::string BufferText() const { return m_Stream.str(); }
  std::locale BufferLocale() const { return m_Stream.getloc(); }
};

// A German-style number format, built by hand because the machine may have no such named locale.
struct CommaDecimal : std::numpunct<char>
{
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // One character of value 3: groups of three digits, the last group size repeating, so 1234567
  // becomes 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

// Keeps the tests independent of each other: TearDown also runs after a failed ASSERT, so a
// changed locale or level doesn't reach the next test.
class QuologTest : public ::testing::Test
{
protected:
  void SetUp() override { quolog::SetMinimumLevel(quolog::Info); }
  void TearDown() override
  {
    std::locale::global(m_SavedGlobal);
    quolog::SetMinimumLevel(quolog::Info);
  }

  // The new locale owns the facet and deletes it. Only streams constructed after this call pick
  // the format up.
  static void UseCommaDecimalGlobally() { std::locale::global(std::locale(std::locale::classic(), new CommaDecimal)); }

private:
  // A default-constructed locale is a copy of the global one, taken here before the test body can
  // change it.
  std::locale m_SavedGlobal;
};

itk::Matrix<double, 2, 2> Matrix2(double a, double b, double c, double d)
{
  itk::Matrix<double, 2, 2> m;
  m(0, 0) = a;
  m(0, 1) = b;
  m(1, 0) = c;
  m(1, 1) = d;
  return m;
}

// One row of the table: `expected` is a std::string, so that a text with an embedded NUL is
// compared in full.
struct WriteCase
{
  const char * what;
  std::function<void(quolog::PseudoStream &)> write;
  std::string expected;
};

TEST_F(QuologTest, WritesEachKindOfValueInItsStandardForm)
{
  itk::Matrix<double, 3, 3> identity3;
  identity3.SetIdentity();
  const WriteCase cases[] = {
    { "C text", [](quolog::PseudoStream & s) { s << "Write output:"; }, "Write output:" },
    // The literal holds "ab", NUL, "cd": C text ends at the NUL.
    { "C text with NUL", [](quolog::PseudoStream & s) { s << "ab\0cd"; }, "ab" },
    // A std::string is written by its length, the NUL included.
    { "string with NUL", [](quolog::PseudoStream & s) { s << std::string("ab\0cd", 5); }, std::string("ab\0cd", 5) },
    // Default format: six significant digits, general notation.
    { "double 1.0", [](quolog::PseudoStream & s) { s << 1.0; }, "1" },
    { "double 0.66", [](quolog::PseudoStream & s) { s << 0.66; }, "0.66" },
    { "double 1/3", [](quolog::PseudoStream & s) { s << 1.0 / 3.0; }, "0.333333" },
    { "negative int", [](quolog::PseudoStream & s) { s << -42; }, "-42" },
    { "smallest int", [](quolog::PseudoStream & s) { s << INT_MIN; }, "-2147483648" },
    { "largest unsigned", [](quolog::PseudoStream & s) { s << UINT_MAX; }, "4294967295" },
    // 2^40 needs more than 32 bits.
    { "size_t", [](quolog::PseudoStream & s) { s << (std::size_t(1) << 40); }, "1099511627776" },
    // ITK's matrix form: blanks between columns, a newline after every row.
    { "3x3 identity", [&](quolog::PseudoStream & s) { s << identity3; }, "1 0 0\n0 1 0\n0 0 1\n" },
    { "2x2 then text",
      [](quolog::PseudoStream & s) { s << "Direction\n" << Matrix2(1, 0, 0, 1) << "replaced"; },
      "Direction\n1 0\n0 1\nreplaced" },
    { "chain of pieces",
      [](quolog::PseudoStream & s) { s << "Spacing " << 0.5 << " of axis " << 2u << " set to " << 1.0; },
      "Spacing 0.5 of axis 2 set to 1" },
  };
  for (const WriteCase & c : cases)
  {
    SCOPED_TRACE(c.what);
    // A fresh capture per case, so message 0 below belongs to this case.
    quolog::ScopedCapture capture;
    {
      quolog::PseudoStream stream(quolog::Info, __FILE__, __LINE__, __func__);
      c.write(stream);
    }
    // Stops the test before the index below could go out of range.
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].text, c.expected);
  }
}

TEST_F(QuologTest, NumbersIgnoreACommaDecimalGlobalLocaleAndTheBufferKeepsItsOwn)
{
  UseCommaDecimalGlobally();
  // Without the stream's own switch, these values would come out with comma and grouping.
  std::ostringstream plain;
  plain << 0.5 << ' ' << 1234.5 << ' ' << -1234567;
  ASSERT_EQ(plain.str(), "0,5 1.234,5 -1.234.567");

  quolog::ScopedCapture capture;
  {
    InspectableStream stream(quolog::Info);
    const std::locale before = stream.BufferLocale();
    // Shows that the buffer really starts with the comma format; otherwise the checks below would
    // prove nothing.
    ASSERT_EQ(std::use_facet<std::numpunct<char>>(before).decimal_point(), ',');

    // The matrix writes its elements while the classic locale is in place, so they follow it too.
    // 1e6 has seven digits, more than the default precision of six, and comes out as 1e+06.
    stream << 0.5 << " " << 1234.5 << " " << -1234567 << " " << 4294967295u << "\n" << Matrix2(0.5, 1234.5, -2, 1e6);

    EXPECT_EQ(stream.BufferText(), "0.5 1234.5 -1234567 4294967295\n0.5 1234.5\n-2 1e+06\n");
    // Locales without a name are equal only when one is a copy of the other, so this means the
    // original was put back.
    EXPECT_TRUE(stream.BufferLocale() == before);
  }
  ASSERT_EQ(capture.Messages().size(), 1u);
}

TEST_F(QuologTest, DisabledStreamIgnoresAWholeChain)
{
  // Must precede the stream, whose constructor compares the levels once and keeps the result.
  quolog::SetMinimumLevel(quolog::Warn);
  quolog::ScopedCapture capture;
  {
    InspectableStream stream(quolog::Info);
    ASSERT_TRUE(stream.IsDisabled());
    const std::locale before = stream.BufferLocale();

    quolog::PseudoStream & result =
      stream("tag") << "Start calculating" << 0.5 << -3 << 7u << std::string("x") << Matrix2(1, 0, 0, 1);

    // Every call in the chain returns the stream itself, disabled or not.
    EXPECT_EQ(&result, &stream);
    EXPECT_EQ(stream.BufferText(), "");
    EXPECT_TRUE(stream.BufferLocale() == before);
  }
  EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(QuologTest, MinimumLevelDisablesOnlyLowerLevels)
{
  quolog::SetMinimumLevel(quolog::Warn);
  EXPECT_EQ(quolog::GetMinimumLevel(), quolog::Warn);
  quolog::ScopedCapture capture;
  QUOLOG_INFO << "info";
  QUOLOG_WARN << "warn";
  QUOLOG_ERROR << "error";
  // Warn (1) is not below the minimum of 1 and passes; Info (0) is dropped.
  EXPECT_EQ(capture.Text(), "warn\nerror\n");
}

TEST_F(QuologTest, SinkReceivesLevelPlaceAndTag)
{
  quolog::ScopedCapture capture;
  // Both stand on one line so that `line` equals the __LINE__ inside the macro.
  const int line = __LINE__; QUOLOG_WARN("reader") << "Spacing " << -2.0 << " flipped";
  QUOLOG_ERROR << "untagged";
  QUOLOG_INFO("first")("second") << "retagged";

  ASSERT_EQ(capture.Messages().size(), 3u);
  const quolog::Message & m = capture.Messages()[0];
  EXPECT_EQ(m.level, quolog::Warn);
  EXPECT_EQ(m.file, __FILE__);
  EXPECT_EQ(m.line, line);
  // TEST_F puts the body in a member function of this name, which __func__ reports.
  EXPECT_EQ(m.function, "TestBody");
  EXPECT_EQ(m.tag, "reader");
  EXPECT_EQ(m.text, "Spacing -2 flipped");
  EXPECT_EQ(capture.Messages()[1].level, quolog::Error);
  EXPECT_EQ(capture.Messages()[1].tag, "");
  // A later tag replaces the earlier one.
  EXPECT_EQ(capture.Messages()[2].tag, "second");
}

// Redirects std::cout and std::cerr for the lifetime of the object.
class ConsoleRedirect
{
public:
  ConsoleRedirect()
    : m_Out(std::cout.rdbuf(m_OutText.rdbuf()))
    , m_Err(std::cerr.rdbuf(m_ErrText.rdbuf()))
  {}
  ~ConsoleRedirect()
  {
    // The streams need their own buffers back before the string buffers are destroyed with the
    // members.
    std::cout.rdbuf(m_Out);
    std::cerr.rdbuf(m_Err);
  }
  std::string Out() const { return m_OutText.str(); }
  std::string Err() const { return m_ErrText.str(); }

private:
  // Declared before the saved pointers because members are initialised in this order, and the
  // constructor hands these buffers to the console streams.
  std::ostringstream m_OutText, m_ErrText;
  std::streambuf * m_Out;
  std::streambuf * m_Err;
};

TEST_F(QuologTest, DefaultConsoleSinkWritesByLevel)
{
  // An empty sink selects the console, even if another sink was installed before.
  const quolog::Sink previous = quolog::SetSink(quolog::Sink{});
  {
    ConsoleRedirect console;
    QUOLOG_INFO << "No Image Loaded";
    QUOLOG_INFO("io") << "tagged";
    QUOLOG_WARN << "spacing flipped";
    QUOLOG_ERROR("bridge") << "direction replaced";
    EXPECT_EQ(console.Out(), "No Image Loaded\n[io] tagged\n");
    EXPECT_EQ(console.Err(), "Warning: spacing flipped\nError: [bridge] direction replaced\n");
  }
  // Reached even after a failed check, since EXPECT, unlike ASSERT, doesn't leave the test.
  quolog::SetSink(previous);
}

TEST_F(QuologTest, SetSinkReturnsThePreviousSinkAndSurvivesAThrowingOne)
{
  int firstCalls = 0;
  const quolog::Sink original = quolog::SetSink([&](const quolog::Message &) { ++firstCalls; });
  quolog::Sink returned = quolog::SetSink([](const quolog::Message &) { throw std::runtime_error("sink failed"); });
  ASSERT_TRUE(returned);
  // Calls the first sink directly, without a log statement, to identify it by its counter.
  returned(quolog::Message{});
  EXPECT_EQ(firstCalls, 1);

  // The sink throws inside the stream's destructor, which catches it; an exception leaving that
  // destructor would end the program.
  EXPECT_NO_THROW({ QUOLOG_ERROR << "lost"; });
  // Also removes the throwing sink before later tests log.
  quolog::SetSink(original);
}

TEST_F(QuologTest, NestedCapturesRestoreTheirPredecessor)
{
  quolog::ScopedCapture outer;
  {
    quolog::ScopedCapture inner;
    QUOLOG_INFO << "a";
    // The inner capture took the message alone; its destructor then reinstalls the outer sink,
    // which receives "b".
    EXPECT_EQ(inner.Text(), "a\n");
  }
  QUOLOG_INFO << "b";
  EXPECT_EQ(outer.Text(), "b\n");
}

TEST_F(QuologTest, MessagesFromSeveralThreadsArriveWhole)
{
  constexpr int threadCount = 4;
  constexpr int perThread = 250;
  quolog::ScopedCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
  {
    // `t` is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([t] {
      for (int i = 0; i < perThread; ++i)
      {
        QUOLOG_INFO << "thread " << t << " message " << i;
      }
    });
  }
  for (std::thread & thread : threads)
  {
    // The capture is read without a lock, so all writers must have finished first.
    thread.join();
  }

  ASSERT_EQ(capture.Messages().size(), std::size_t(threadCount * perThread));
  // Each thread's messages arrive complete and in that thread's order.
  std::vector<int> next(threadCount, 0);
  for (const quolog::Message & m : capture.Messages())
  {
    std::istringstream in(m.text);
    std::string word1, word2;
    // `t` stays -1 when the text ends before a number, and the range check then stops the test
    // before `next` is indexed.
    int t = -1, i = -1;
    in >> word1 >> t >> word2 >> i;
    ASSERT_TRUE(t >= 0 && t < threadCount) << m.text;
    EXPECT_EQ(m.text, "thread " + std::to_string(t) + " message " + std::to_string(next[t]));
    // Continues from the number actually read: if message 5 were missing, 6 would fail once and 7
    // would match again.
    next[t] = i + 1;
  }
  for (int t = 0; t < threadCount; ++t)
  {
    // The last message is number 249, which leaves 250 here.
    EXPECT_EQ(next[t], perThread);
  }
}
} // namespace
