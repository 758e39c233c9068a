#include "configfilereader.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vexoprogramtesthelpers.h"

namespace
{
  using ::testing::ElementsAre;
  using ::testing::HasSubstr;
  namespace fs = std::filesystem;

  /** Standard output, caught while alive. */
  class CaughtOutput
  {
  public:
    CaughtOutput() : m_Previous(std::cout.rdbuf(m_Text.rdbuf())) {}
    ~CaughtOutput() { std::cout.rdbuf(m_Previous); }
    std::string Text() const { return m_Text.str(); }

  private:
    std::ostringstream m_Text;
    std::streambuf *m_Previous;
  };

  /** A reader of the texts, read one after the other (the first as the main file). */
  ConfigFileReader ReaderOf(const fs::path &folder, std::initializer_list<std::string> texts)
  {
    const fs::path main = folder / "main.ini";
    std::ofstream(main) << *texts.begin();
    ConfigFileReader reader(main.string());
    for (auto text = texts.begin() + 1; text != texts.end(); ++text)
    {
      std::istringstream stream(*text);
      reader.ReadStream(stream);
    }
    return reader;
  }

  /** The text a lookup returns, or "throws: " and its message. */
  std::string Outcome(const std::function<std::string()> &lookup)
  {
    const CaughtOutput quiet;
    try
    {
      return lookup();
    }
    catch (const std::runtime_error &error)
    {
      return std::string("throws: ") + error.what();
    }
  }

  TEST(ConfigFileReader, Entries)
  {
    const vexotest::ScratchFolder folder("configfilereader");
    const struct
    {
      const char *text;
      const char *section;
      const char *key;
      const char *outcome;
    } cases[] = {
      {"[ General ]\nRun=2", "general", "RUN", "2"},               // blanks in the brackets, other letter case
      {"[Data\nKey=v", "Data", "Key", "v"},                        // no "]": the rest of the line
      {"[Data] ignored\nKey=v", "Data", "Key", "v"},               // text after "]" ignored
      {"[A]\nk=a=b", "A", "k", "a=b"},                             // split at the first "="
      {"[A]\nk=", "A", "k", ""},                                   // empty value
      {"[A]\nlonely line", "A", "lonely line", "lonely line"},     // no "=": key and value
      {"[A]\nk = v # note", "A", "k", "v"},                        // comment dropped, value trimmed
      {"[A]\n# only a comment\nk=v", "A", "k", "v"},               // comment line skipped
      {"[A]\r\nk=v\r\n", "A", "k", "v"},                           // CR LF endings
      {"[A]\nk  two=v", "A", "k  two", "v"},                       // blanks inside names count
      {"[A]\nk  two=v", "A", "k two", "throws: Entry doesn't exist A::k two"},
      {"[a]\nb/c=1", "a/b", "c", "1"},                             // one full entry name "a/b/c"
      {"top=1\n[A]", "", "top", "1"},                              // before any header: empty section
      {"[General]\nRun=0", "General", "Output Folder", "throws: Entry doesn't exist General::Output Folder"},
      {"[A]\n{L}\nk=v", "A", "k", "throws: Entry doesn't exist A::k"}, // a list line, not an entry
    };
    for (const auto &c : cases)
    {
      ConfigFileReader reader = ReaderOf(folder.Path(), {c.text});
      EXPECT_EQ(Outcome([&] { return reader.Value(c.section, c.key); }), c.outcome) << c.text;
    }

    // a later file or text replaces a value; the section a text opens ends with it
    ConfigFileReader reader = ReaderOf(folder.Path(), {"[A]\nk=1\nj=1", "[A]\nk=2", "j=3"});
    EXPECT_EQ(Outcome([&] { return reader.Value("A", "k"); }), "2");
    EXPECT_EQ(Outcome([&] { return reader.Value("A", "j"); }), "1");
    EXPECT_EQ(Outcome([&] { return reader.Value("", "j"); }), "3");
  }

  TEST(ConfigFileReader, Numbers)
  {
    const vexotest::ScratchFolder folder("configfilereader");
    const std::string notInteger = "throws: Not an integer: Forest::X is ";
    const std::string notReal = "throws: Not a finite number: Forest::X is ";
    const struct
    {
      const char *value;
      std::string integer;
      std::string real;
    } cases[] = {
      {"10 trees", "10", "10"}, // the number at the beginning
      {" -3", "-3", "-3"},
      {"+7", "7", "7"},
      {"0.5 of them", "0", "0.5"},
      {"2147483647", "2147483647", "2147483647"},
      {"-2147483648", "-2147483648", "-2147483648"},
      {"2147483648", notInteger + "\"2147483648\"", "2147483648"},
      {"1e-3", "1", "0.001"},
      {"abc", notInteger + "\"abc\"", notReal + "\"abc\""},
      {"", notInteger + "\"\"", notReal + "\"\""},
      {"nan", notInteger + "\"nan\"", notReal + "\"nan\""},
      {"inf", notInteger + "\"inf\"", notReal + "\"inf\""},
      {"1e999", "1", notReal + "\"1e999\""},
      {",5", notInteger + "\",5\"", notReal + "\",5\""},
    };
    for (const auto &c : cases)
    {
      ConfigFileReader reader = ReaderOf(folder.Path(), {std::string("[Forest]\nX=") + c.value});
      EXPECT_EQ(Outcome([&] { return std::to_string(reader.IntValue("Forest", "X")); }), c.integer) << c.value;
      EXPECT_EQ(Outcome([&] {
                  std::ostringstream text;
                  text.precision(17);
                  text << reader.DoubleValue("Forest", "X");
                  return text.str();
                }),
                c.real)
        << c.value;
    }
    ConfigFileReader reader = ReaderOf(folder.Path(), {"[Forest]"});
    EXPECT_EQ(Outcome([&] { return std::to_string(reader.IntValue("Forest", "Y")); }), "throws: Entry doesn't exist Forest::Y");
    EXPECT_EQ(Outcome([&] { return std::to_string(reader.DoubleValue("Forest", "Y")); }), "throws: Entry doesn't exist Forest::Y");
    const CaughtOutput quiet;
    EXPECT_EQ(reader.IntValue("Forest", "Y", 255), 255);
  }

  TEST(ConfigFileReader, Lists)
  {
    const vexotest::ScratchFolder folder("configfilereader");
    ConfigFileReader reader = ReaderOf(folder.Path(), {"{Modalities}\nF1\nF2 = x\n# c\n[General]\nRun=1\n{ modalities }\nF3\n{Empty}\n{Comments}\n# c\n"});
    EXPECT_THAT(reader.List("Modalities", 0), ElementsAre("F1", "F2 = x")); // "=" means nothing in a list
    EXPECT_THAT(reader.List("MODALITIES", 1), ElementsAre("F3"));
    EXPECT_EQ(reader.ListCount("Modalities"), 2);
    EXPECT_EQ(Outcome([&] { return reader.Value("General", "Run"); }), "1");
    // a header followed by another header, or by comments only, makes no list, but counts
    EXPECT_EQ(Outcome([&] { return reader.List("Empty", 0).front(); }), "throws: Entry doesn't exist Empty");
    EXPECT_EQ(Outcome([&] { return reader.List("Comments", 0).front(); }), "throws: Entry doesn't exist Comments");
    EXPECT_EQ(reader.ListCount("Empty"), 1);
    EXPECT_EQ(Outcome([&] { return reader.List("Modalities", 2).front(); }), "throws: Entry doesn't exist Modalities");
    EXPECT_EQ(Outcome([&] { return std::to_string(reader.ListCount("Forests")); }), "throws: Entry doesn't exist Forests");
    EXPECT_EQ(reader.ListCount("Forests", 0), 0); // stored silently
    EXPECT_EQ(reader.ListCount("Forests"), 0);

    // the same file read twice: the same values, every list a second time under the next indexes
    reader.ReadFile((folder.Path() / "main.ini").string());
    EXPECT_THAT(reader.List("Modalities", 2), ElementsAre("F1", "F2 = x"));
    EXPECT_THAT(reader.List("Modalities", 3), ElementsAre("F3"));
    EXPECT_EQ(reader.ListCount("modalities"), 4);
    EXPECT_EQ(Outcome([&] { return reader.Value("General", "Run"); }), "1");
  }

  TEST(ConfigFileReader, Echo)
  {
    const vexotest::ScratchFolder folder("configfilereader");
    ConfigFileReader reader = ReaderOf(folder.Path(), {"[Forest]\nnumber of trees=10\n{Modalities}\nF1"});
    const CaughtOutput output;
    reader.IntValue("Forest", "Number of Trees", 255);   // as the caller wrote it, no blank
    reader.IntValue("General", "Run", 0);                // default: "(default)" straight after
    reader.Value("Data", "Single Dataset Name", "none"); // default text: " (default)"
    reader.Value("Data", "Single Dataset Name", "other"); // stored: found, no suffix
    reader.Value("Evaluation", "Gold Standard Name", "GTV");
    reader.IntValue("Forest", "Maximum Tree Depth", 255);
    reader.List("Modalities", 0); // lists are not echoed
    EXPECT_EQ(output.Text(),
              "Forest::Number of Trees10\n"
              "General::Run0(default)\n"
              "Data::Single Dataset Namenone (default)\n"
              "Data::Single Dataset Namenone\n"
              "Evaluation::Gold Standard NameGTV (default)\n"
              "Forest::Maximum Tree Depth255(default)\n");
  }

  TEST(ConfigFileReader, UnreadableFiles)
  {
    const vexotest::ScratchFolder folder("configfilereader");
    const std::string missing = (folder.Path() / "missing.ini").string();
    EXPECT_EQ(Outcome([&] { return ConfigFileReader(missing).Value("A", "k"); }),
              "throws: Cannot read the configuration file \"" + missing + "\": it cannot be opened");
    ConfigFileReader reader = ReaderOf(folder.Path(), {"[A]\nk=1"});
    EXPECT_EQ(Outcome([&] {
                reader.ReadFile(folder.Path().string());
                return std::string();
              }),
              "throws: Cannot read the configuration file \"" + folder.Path().string() + "\": it is not a regular file (a folder)");
    EXPECT_EQ(Outcome([&] { return reader.Value("A", "k"); }), "1");
  }

  TEST(ConfigFileReader, NamesAndTrim)
  {
    EXPECT_EQ(ConfigFileReader::FullName("General", "Do Training"), "general/do training");
    EXPECT_EQ(ConfigFileReader::ListName("Training Group", 12), "training group/12");
    // only A to Z are lowered
    EXPECT_EQ(ConfigFileReader::FullName("\xC3\x84 [X]", "\xC3\x96"), "\xC3\x84 [x]/\xC3\x96");
    EXPECT_EQ(ConfigFileReader::Trim(" \t a b \r\n", ConfigFileReader::Blanks), "a b");
    EXPECT_EQ(ConfigFileReader::Trim("xxaxx", "x"), "a");
    EXPECT_EQ(ConfigFileReader::Trim("  ", " "), "");
  }
} // namespace
