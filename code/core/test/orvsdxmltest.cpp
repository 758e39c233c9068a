/*
 * Exercises the XML readers and writers for structured-data trees, first on strings and then on
 * files. Small helpers build trees, run a reader or writer and split a thrown description into
 * class and message, so that most checks are plain text comparisons. The string tests fix the
 * shape of the tree, the escaping and the refusals; the file tests add the header, the source
 * marks and what remains on disk or in the reader after a failure. Escaping is checked from both
 * sides, because what the writer encodes once the parser must decode once.
 */
#include "orvcoretesthelpers.h"
#include "orvexceptionobject.h"
#include "orvsdelement.h"
#include "orvsdxmlfilereader.h"
#include "orvsdxmlfilewriter.h"
#include "orvsdxmlstrreader.h"
#include "orvsdxmlstrwriter.h"
#include "vexoprogramtesthelpers.h"
#include "vexosmallfilesystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace fs = std::filesystem;
using namespace orv::structuredData;

namespace
{
  /** The description of the framework exception `action` throws, or "(none)". */
  std::string DescriptionOf(const std::function<void()> &action)
  {
    // Catches the framework's exception type; another type leaves the helper and fails the running
    // test. "(none)" turns a missing exception into an ordinary text mismatch.
    try
    {
      action();
    }
    catch (const orv::core::ExceptionObject &e)
    {
      return e.GetDescription();
    }
    return "(none)";
  }

  /** The description without "Exception: <class>(<address>): ". */
  std::string MessageOf(const std::function<void()> &action)
  {
    // The first "): " ends the part with the class and address, so a later one inside the message
    // stays untouched. A description without it, such as "(none)", is returned whole.
    const std::string description = DescriptionOf(action);
    const auto end = description.find("): ");
    return end == std::string::npos ? description : description.substr(end + 3);
  }

  // Takes the text between "Exception: " and the first "(", so a description starting "Exception:
  // XMLFileReader(" gives "XMLFileReader". "(none)" lacks the prefix and comes back unchanged.
  std::string ClassOf(const std::function<void()> &action)
  {
    const std::string description = DescriptionOf(action);
    const std::string prefix = "Exception: ";
    if (!orvtest::StartsWith(description, prefix))
      return description;
    return description.substr(prefix.size(), description.find('(') - prefix.size());
  }

  Element::Pointer Read(const std::string &text) { return XMLStrReader::New()->read(text); }

  // Builds balanced tags, for example "<e><e></e></e>" for depth 2, so that depth is the one thing
  // a reader can object to.
  std::string Nested(unsigned int depth)
  {
    std::string text;
    for (unsigned int i = 0; i < depth; ++i)
      text += "<e>";
    for (unsigned int i = 0; i < depth; ++i)
      text += "</e>";
    return text;
  }

  /** Whether `work` returns true in a child process that an alarm ends after 10 seconds. */
  bool TrueWithinTenSeconds(const std::function<bool()> &work)
  {
    // The work runs in a child because a process can be ended from outside at any point: the
    // default action of SIGALRM kills it, and the test program carries on. The child sees the
    // caller's memory as it was at the fork, so captured variables can be used directly.
    const pid_t child = ::fork();
    if (child == 0)
    {
      ::alarm(10);
      // Stays false when the work throws. The child leaves through _exit, which skips exit
      // handlers and the flushing of inherited stream buffers, so output of the test program is
      // not printed twice.
      bool result = false;
      try
      {
        result = work();
      }
      catch (...)
      {
      }
      ::_exit(result ? 0 : 1);
    }
    // A status of 0 reads as a successful exit, so the test of child > 0 below is what makes a
    // failed fork count as false. A child killed by the alarm has WIFEXITED false.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string Compact(const Element *element) { return XMLStrWriter::New()->write(element); }
  std::string Indented(const Element *element) { return XMLIntendedStrWriter::New()->write(element); }

  // Children are appended in the order given, which is the order the writers put them out and the
  // tests index them.
  Element::Pointer Make(const std::string &tag, const std::string &value, std::initializer_list<Element::Pointer> children = {})
  {
    Element::Pointer element = Element::createElement(tag, value);
    for (const auto &child : children)
      element->addSubElement(child);
    return element;
  }
} // namespace

// read() wraps the document in an extra element "ROOT" whose single child is the document element;
// readXMLContent() returns that child directly.
TEST(XMLStrReader, ReadsTheDocumentUnderARootAndMarksItsSource)
{
  Element::Pointer root = Read("<a>x</a>");
  EXPECT_EQ("ROOT", root->getTag());
  EXPECT_EQ("", root->getValue());
  ASSERT_EQ(1u, root->getSubElementsCount());
  const Element *a = root->getSubElement(0);
  EXPECT_EQ("a", a->getTag());
  EXPECT_EQ("x", a->getValue());
  // The marks are set on the wrapper as well as on the parsed element, so the origin can be asked
  // of either.
  for (const Element *element : {static_cast<const Element *>(root), a})
  {
    EXPECT_EQ("string", element->getAttribute("sdInternal:SourceReader"));
    EXPECT_EQ("xml", element->getAttribute("sdInternal:SourceFormat"));
  }
  Element::Pointer content = XMLStrReader::New()->readXMLContent("<a>x</a>");
  EXPECT_EQ("a", content->getTag());
  EXPECT_EQ("string", content->getAttribute("sdInternal:SourceReader"));
}

TEST(XMLStrReader, TextIsTakenAsExpatDeliversIt)
{
  // Text pieces around children, comments and processing instructions are joined: "1", then "2"
  // after <b/>, give "12". Whitespace is kept as it stands. Values are UTF-8 whatever the
  // document's encoding, so byte 0xE4 in ISO-8859-1 and the reference &#228; both become C3 A4.
  const struct
  {
    const char *xml;
    const char *value;
  } cases[] = {
    {"<a>1<b/>2</a>", "12"},
    // Escaped once by the writer, unescaped once by expat: a stored "&lt;" stays "&lt;".
    {"<a>&amp;lt;</a>", "&lt;"},
    {"<a>&#10;</a>", "\n"},
    {"<a>\n  <b/>\n</a>", "\n  \n"},
    {"<a>x<!-- c -->y<?pi data?>z</a>", "xyz"},
    {"<a><![CDATA[<&amp;>]]></a>", "<&amp;>"},
    {"<a>&#228;</a>", "\xC3\xA4"},
    {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE4</a>", "\xC3\xA4"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.xml);
    Element::Pointer root = Read(c.xml);
    ASSERT_EQ(1u, root->getSubElementsCount());
    EXPECT_EQ(c.value, root->getSubElement(0)->getValue());
  }
  // xmlns:x comes back as an ordinary attribute, which requires a parser without namespace
  // processing; expat would otherwise take such declarations out of the attribute list.
  Element::Pointer attributes = Read("<a z='1&amp;2' xmlns:x='u' b=\"&lt;\"/>");
  const Element *a = attributes->getSubElement(0);
  EXPECT_EQ("1&2", a->getAttribute("z"));
  EXPECT_EQ("<", a->getAttribute("b"));
  EXPECT_EQ("u", a->getAttribute("xmlns:x"));
}

TEST(XMLStrReader, TextAmongManyChildrenIsGatheredOnce)
{
  // 100000 children, each followed by 64 characters of text (6.8 MB): the element's value holds
  // all of it. A value set anew at each child copied 100000 growing texts, 320 GB in all.
  const std::string piece(64, 'x');
  std::string xml = "<r>";
  for (int i = 0; i < 100000; ++i)
    xml += "<c/>" + piece;
  xml += "</r>";
  // The expected size is 100000 times 64. Running under the alarm turns quadratic copying into a
  // failed check instead of a stalled test run.
  EXPECT_TRUE(TrueWithinTenSeconds([&] {
    const Element::Pointer root = Read(xml);
    const Element *r = root->getSubElement(0);
    return r->getSubElementsCount() == 100000 && r->getValue().size() == 6400000 && r->getValue().find_first_not_of('x') == std::string::npos;
  }));
}

TEST(XMLStrReader, MalformedTextFailsWithExpatsTextAndPosition)
{
  const std::string prefix = "Expat error while parsing raw string. Error: ";
  // Positions are line:column, with lines counted from 1 and columns from 0. In the last case the
  // second line is "<b></a>": the end tag begins at column 3 and its name at column 5, hence 2:5.
  const struct
  {
    const char *xml;
    std::string message;
  } cases[] = {
    {"", prefix + "no element found; Error position: 1:0"},
    // expat points at the name of the end tag that does not fit: column 5 of "<a></b>".
    {"<a></b>", prefix + "mismatched tag; Error position: 1:5"},
    {"<a/><b/>", prefix + "junk after document element; Error position: 1:4"},
    {"<a>\n<b></a>", prefix + "mismatched tag; Error position: 2:5"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.xml);
    const auto action = [&] { Read(c.xml); };
    EXPECT_EQ(c.message, MessageOf(action));
    // The thrower reports itself as XMLStrReaderImpl, although the call goes through XMLStrReader.
    EXPECT_EQ("XMLStrReaderImpl", ClassOf(action));
  }
}

TEST(XMLStrReader, RefusesDeepNestingAndEntityExpansion)
{
  // The limit is inclusive: MaximumNestingDepth levels are read, and one more is refused at its
  // start tag. The expected text names 1000 levels, so the constant and this text have to change
  // together.
  EXPECT_EQ(1u, Read(Nested(XMLStrReader::MaximumNestingDepth))->getSubElementsCount());
  EXPECT_EQ("Error. XML structure is nested deeper than 1000 levels. Start tag: e",
            MessageOf([] { Read(Nested(XMLStrReader::MaximumNestingDepth + 1)); }));

  // Each entity refers ten times to the one below, so &lol9; stands for 10^9 copies of "lol",
  // about 3 GB, from a document of less than 1 KB. Expat's own amplification limit has to stop it.
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
  for (int level = 1; level <= 9; ++level)
  {
    laughs += "<!ENTITY lol" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i)
      laughs += "&lol" + std::to_string(level - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<lolz>&lol9;</lolz>\n";
  const std::string message = MessageOf([&] { Read(laughs); });
  // The position is left out of the comparison because it depends on where expat notices the
  // breach.
  EXPECT_TRUE(orvtest::StartsWith(message, "Expat error while parsing raw string. Error: limit on input amplification "
                                           "factor (from DTD and entities) breached; Error position: "))
    << message;
}

TEST(XMLStrWriter, WritesCompactAndIndentedForms)
{
  // An element's own value is written ahead of its children, and the compact form adds no line
  // break at all. The indented form puts each child on its own line and ends with a line break.
  EXPECT_EQ("<r>v<s/><t/></r>", Compact(Make("r", "v", {Make("s", ""), Make("t", "")})));
  EXPECT_EQ("<r>v\n  <s>w</s>\n</r>\n", Indented(Make("r", "v", {Make("s", "w")})));
  EXPECT_EQ("<r/>\n", Indented(Make("r", "")));
  EXPECT_EQ("<r>\n  <s/>\n</r>\n", Indented(Make("r", "", {Make("s", "")})));
  // Indentation keeps growing with the level: no cap.
  Element::Pointer deep = Make("e", "x");
  for (int level = 0; level < 25; ++level)
    deep = Make("e", "", {deep});
  // 25 wrappers at two spaces per level put the leaf behind 50 spaces.
  const std::string text = Indented(deep);
  EXPECT_NE(std::string::npos, text.find("\n" + std::string(50, ' ') + "<e>x</e>\n"));

  // Attributes are set as b, a but written sorted by name. Those starting with "sdInternal:" are
  // dropped; "xsdInternal:a" merely contains that text and must stay.
  Element::Pointer attributes = Make("r", "");
  attributes->setAttribute("b", "2");
  attributes->setAttribute("a", "1");
  attributes->setAttribute("sdInternal:SourceURI", "x.xml");
  attributes->setAttribute("xsdInternal:a", "<");
  EXPECT_EQ("<r a='1' b='2' xsdInternal:a='&lt;'/>", Compact(attributes));
  EXPECT_EQ("Error. Cannot convert structured element to string. Passed element pointer is NULL.",
            MessageOf([] { Compact(nullptr); }));
}

TEST(XMLStrWriter, EncodesEachCharacterOnce)
{
  // Valid UTF-8 becomes one decimal reference per character: E2 82 AC is code point 0x20AC, so
  // &#8364;. Bytes that form no valid sequence are encoded one by one, so the overlong C0 80 gives
  // &#192;&#128;. Tab, LF and CR need references because a parser normalizes literal ones in
  // attributes and turns a literal CR into LF. Byte 127 is the last one written as it is.
  const struct
  {
    const char *label;
    std::string text;
    std::string encoded;
  } cases[] = {
    {"markup", "a<b&c>'\"", "a&lt;b&amp;c&gt;&apos;&quot;"},
    {"tab, LF, CR", "\t\n\r", "&#9;&#10;&#13;"},
    {"byte 127", "\x7F", "\x7F"},
    {"two-byte UTF-8", "\xC3\xA4", "&#228;"},
    {"three-byte UTF-8", "\xE2\x82\xAC", "&#8364;"},
    {"four-byte UTF-8", "\xF0\x9F\x98\x80", "&#128512;"},
    {"lone byte 0xE4", "\xE4", "&#228;"},
    {"lone byte 128", "\x80", "&#128;"},
    {"overlong form", "\xC0\x80", "&#192;&#128;"},
    {"surrogate", "\xED\xA0\x80", "&#237;&#160;&#128;"},
    {"cut sequence", "\xE2\x82", "&#226;&#130;"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.encoded, encodeForXml(c.text));
    // Both functions have to give the same result; a change to the encoding in one must reach the
    // other.
    EXPECT_EQ(c.encoded, orv::core::escapeSpecialXMLCharacters(c.text));
  }
}

TEST(XMLStrWriter, RefusesWhatTheReaderWouldReject)
{
  // Trees are built by functions so that a case can also set attributes. The problem text has to
  // name the offending element, even when it is a child: the U+FFFF case expects 's', not the root
  // 'r'.
  const struct
  {
    const char *label;
    std::function<Element::Pointer()> tree;
    std::string problem;
  } cases[] = {
    {"value with byte 1", [] { return Make("r", "a\x01"); },
     "The value of the element 'r' holds the control character 1, which XML 1.0 cannot hold."},
    {"U+FFFE in an attribute",
     [] {
       Element::Pointer e = Make("r", "");
       e->setAttribute("a", "\xEF\xBF\xBE");
       return e;
     },
     "The attribute 'a' of the element 'r' holds the character U+FFFE, which XML 1.0 cannot hold."},
    {"U+FFFF below", [] { return Make("r", "", {Make("s", "\xEF\xBF\xBF")}); },
     "The value of the element 's' holds the character U+FFFF, which XML 1.0 cannot hold."},
    {"tag 'a b'", [] { return Make("a b", ""); }, "The tag 'a b' is no XML name."},
    {"empty tag", [] { return Make("", "v"); }, "The tag '' is no XML name."},
    {"tag starting with a digit", [] { return Make("r", "", {Make("1a", "")}); }, "The tag '1a' is no XML name."},
    {"non-ASCII tag", [] { return Make("\xC3\xA4", ""); }, "The tag '\xC3\xA4' is no XML name."},
    {"attribute name with '='",
     [] {
       Element::Pointer e = Make("r", "");
       e->setAttribute("a=b", "1");
       return e;
     },
     "The attribute name 'a=b' of the element 'r' is no XML name."},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.label);
    Element::Pointer tree = c.tree();
    // The same problem is expected from both writers; the second check covers the class name
    // reported by the indented one.
    EXPECT_EQ("Error. Cannot convert structured element to string. " + c.problem, MessageOf([&] { Compact(tree); }));
    EXPECT_EQ("XMLIntendedStrWriter", ClassOf([&] { Indented(tree); }));
  }
  // Internal attributes are never written, so their names need not be XML names.
  Element::Pointer internal = Make("r", "");
  // The value is control character 1, refused in an element's value above, so neither name nor
  // value of an internal attribute is checked.
  internal->setAttribute("sdInternal:odd name", "\x01");
  EXPECT_EQ("<r/>", Compact(internal));
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder and can reuse
// file names. Path() merely joins names and creates nothing.
class XMLFiles : public ::testing::Test
{
protected:
  vexotest::ScratchFolder m_Folder{"orvcore-xml"};
  fs::path Path(const std::string &name) const { return m_Folder.Path() / name; }
};

TEST_F(XMLFiles, ATreeSurvivesAWriteAndReadCycle)
{
  // Values that escaping mistakes would change: "&lt;" becomes "<" if decoded twice, and a literal
  // CR would come back as LF.
  const std::string values[] = {"a<b", "x&y", "\"q\" 'a'", "line\nbreak", "&lt;", "\xC3\xA4", "\xE2\x82\xAC", "\t \r"};
  Element::Pointer tree = Make("Registration", "");
  tree->setAttribute("b", "\xE4");
  tree->setAttribute("a", "&lt;<\n");
  tree->setAttribute("sdInternal:SourceURI", "x");
  tree->setAttribute("xsdInternal:a", "kept");
  for (std::size_t i = 0; i < std::size(values); ++i)
    tree->addSubElement(Make("v" + std::to_string(i), values[i]));
  tree->addSubElement(Make("lone", "\xE4"));

  const fs::path file = Path("tree.xml");
  XMLFileWriter::New()->write(file.string(), tree);
  const std::string bytes = orvtest::ReadBytes(file);
  // The header declares ISO-8859-1, but the content stays ASCII because other characters are
  // written as references. That is how the euro sign, which ISO-8859-1 cannot hold, still fits in
  // as &#8364;.
  EXPECT_TRUE(orvtest::StartsWith(bytes, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Registration a="));
  EXPECT_EQ(std::string::npos, bytes.find("sdInternal:SourceURI"));
  for (unsigned char byte : bytes)
    ASSERT_LT(byte, 128) << "the file stays ASCII";
  EXPECT_NE(std::string::npos, bytes.find("&#8364;"));

  // The reader is kept in a variable because it holds the result: read() returns the wrapper,
  // getXMLContent() the document element.
  XMLFileReader::Pointer reader = XMLFileReader::New();
  Element::Pointer root = reader->read(file.string());
  Element::Pointer read = reader->getXMLContent();
  ASSERT_TRUE(read.IsNotNull());
  // The names come back sorted. The SourceURI "x" set above was not written; the one listed here
  // was added by the reader and holds the file's path, as checked below.
  EXPECT_EQ((std::vector<std::string>{"a", "b", "sdInternal:SourceFormat", "sdInternal:SourceReader",
                                      "sdInternal:SourceURI", "xsdInternal:a"}),
            read->getAttributeNames());
  EXPECT_EQ("&lt;<\n", read->getAttribute("a"));
  EXPECT_EQ("\xC3\xA4", read->getAttribute("b"));
  ASSERT_EQ(std::size(values) + 1, read->getSubElementsCount());
  for (std::size_t i = 0; i < std::size(values); ++i)
  {
    EXPECT_EQ("v" + std::to_string(i), read->getSubElement(i)->getTag());
    EXPECT_EQ(values[i], read->getSubElement(i)->getValue());
  }
  // A byte that is no UTF-8 was written as the ISO-8859-1 character of its value.
  EXPECT_EQ("\xC3\xA4", read->getSubElement(std::size(values))->getValue());
  // The parent's value gains the indented file's line breaks.
  EXPECT_EQ("\n", read->getValue().substr(0, 1));

  for (const Element *element : {static_cast<const Element *>(root), static_cast<const Element *>(read), static_cast<const Element *>(read->getSubElement(0))})
  {
    EXPECT_EQ("file", element->getAttribute("sdInternal:SourceReader"));
    EXPECT_EQ("xml", element->getAttribute("sdInternal:SourceFormat"));
    EXPECT_EQ(file.string(), element->getAttribute("sdInternal:SourceURI"));
  }

  // Written again, the parent's value keeps the line breaks it gained; the leaves stay as they are.
  const fs::path again = Path("again.xml");
  XMLFileWriter::New()->write(again.string(), read);
  const std::string second = orvtest::ReadBytes(again);
  // The line breaks the parent gained are now part of its value, so they are written as &#10;
  // references ahead of the first child.
  EXPECT_NE(std::string::npos, second.find("<Registration a='&amp;lt;&lt;&#10;' b='&#228;' xsdInternal:a='kept'>&#10;  &#10;"));
  EXPECT_NE(std::string::npos, second.find("  <lone>&#228;</lone>\n</Registration>\n"));
}

TEST_F(XMLFiles, StylesheetLineOnlyWhenSetAndChecked)
{
  XMLFileWriter::Pointer writer = XMLFileWriter::New();
  EXPECT_EQ("", writer->getXSLTFile());
  writer->write(Path("plain.xml").string(), Make("r", ""));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r/>\n", orvtest::ReadBytes(Path("plain.xml")));
  writer->setXSLTFile("view.xsl");
  writer->write(Path("styled.xml").string(), Make("r", ""));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"view.xsl\"?>\n<r/>\n",
            orvtest::ReadBytes(Path("styled.xml")));
  // A quote would close the href attribute early, and "?>" would end the processing instruction.
  // The check has to come before the target is created, since bad.xml must not exist afterwards.
  for (const char *reference : {"a\"b.xsl", "a?>b.xsl"})
  {
    writer->setXSLTFile(reference);
    EXPECT_TRUE(orvtest::StartsWith(MessageOf([&] { writer->write(Path("bad.xml").string(), Make("r", "")); }),
                                    "Error, cannot write the stylesheet reference"));
    EXPECT_FALSE(fs::exists(Path("bad.xml")));
  }
}

TEST_F(XMLFiles, WriteFailuresLeaveNothingBehind)
{
  XMLFileWriter::Pointer writer = XMLFileWriter::New();
  // The folder "missing" does not exist; the writer reports this instead of creating it.
  const std::string missing = Path("missing/a.xml").string();
  EXPECT_EQ("Cannot open or create specified file to save. File path: " + missing,
            MessageOf([&] { writer->write(missing, Make("r", "")); }));
  EXPECT_EQ("XMLFileWriter", ClassOf([&] { writer->write(missing, Make("r", "")); }));
  // The casts choose between the overloads for an element and for a StreamingInterface, as a bare
  // nullptr would fit both.
  EXPECT_EQ("Error, cannot write passed StructuredData element to an xml file. Passed element is NULL.",
            MessageOf([&] { writer->write(Path("null.xml").string(), static_cast<const Element *>(nullptr)); }));
  EXPECT_EQ("Error, cannot write passed object to an xml file. Passed interface is NULL.",
            MessageOf([&] { writer->write(Path("null.xml").string(), static_cast<const StreamingInterface *>(nullptr)); }));

  // A refused tree leaves the earlier file as it was.
  writer->write(Path("kept.xml").string(), Make("r", "old"));
  const std::string before = orvtest::ReadBytes(Path("kept.xml"));
  // The file writer puts its own sentence before the string writer's reason, which begins with
  // "The value".
  EXPECT_TRUE(orvtest::StartsWith(MessageOf([&] { writer->write(Path("kept.xml").string(), Make("r", "\x02")); }),
                                  "Error, cannot write passed StructuredData element to an xml file. The value"));
  EXPECT_EQ(before, orvtest::ReadBytes(Path("kept.xml")));
  // kept.xml must be the single entry: no null.xml and no temporary file may remain from the
  // failed writes.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(m_Folder.Path()), fs::directory_iterator()));
}

TEST_F(XMLFiles, AFullDiskThrowsAndKeepsTheEarlierFile)
{
  // The file system holds 64 KB: the small tree fits, while the later value of 256 KB cannot.
  vexotest::SmallFileSystem disk(Path("small"), 64 * 1024);
  if (!disk.Mounted())
    GTEST_SKIP() << disk.Reason();
  const std::string target = (disk.Path() / "tree.xml").string();
  XMLFileWriter::Pointer writer = XMLFileWriter::New();
  writer->write(target, Make("r", "small"));
  const std::string before = orvtest::ReadBytes(target);

  EXPECT_EQ("Error while writing the xml file. File path: " + target,
            MessageOf([&] { writer->write(target, Make("r", std::string(256 * 1024, 'x'))); }));
  // The old bytes must survive a write that fails halfway, so the new content may not go straight
  // over the target. The count below also rules out a partial file left beside it.
  EXPECT_EQ(before, orvtest::ReadBytes(target));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(disk.Path()), fs::directory_iterator()));
}

TEST_F(XMLFiles, FileReaderFailuresKeepThePreviousContent)
{
  // One reader serves the whole test, because the point is its state: "1" from good.xml must still
  // be its content after each failed read, including one that fails in the parser after the file
  // was opened.
  XMLFileReader::Pointer reader = XMLFileReader::New();
  EXPECT_TRUE(reader->getXMLContent().IsNull());
  orvtest::WriteBytes(Path("good.xml"), "<a>1</a>");
  reader->read(Path("good.xml").string());

  orvtest::WriteBytes(Path("empty.xml"), "");
  fs::create_directories(Path("folder"));
  ASSERT_EQ(0, ::mkfifo(Path("fifo").c_str(), 0600));
  const std::string openFailure = "Cannot open or create specified file to load. File path: ";
  const struct
  {
    std::string path;
    std::string message;
  } cases[] = {
    {Path("missing.xml").string(), openFailure + Path("missing.xml").string()},
    // Refused without waiting: a FIFO would block; what the path holds is named.
    {Path("folder").string(), openFailure + Path("folder").string() + "; it is not a regular file (a folder)"},
    {Path("fifo").string(), openFailure + Path("fifo").string() + "; it is not a regular file (a named pipe)"},
    {Path("empty.xml").string(), "Expat error while parsing raw string. Error: no element found; Error position: 1:0"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.message, MessageOf([&] { reader->read(c.path); }));
    ASSERT_TRUE(reader->getXMLContent().IsNotNull());
    EXPECT_EQ("1", reader->getXMLContent()->getValue());
  }
  EXPECT_EQ("XMLFileReader", ClassOf([&] { reader->read(Path("folder").string()); }));
  // The file is missing too, so this message shows that the null target is reported before the
  // file is opened.
  EXPECT_EQ("Error, cannot read passed object from xml file. Passed interface is NULL.",
            MessageOf([&] { reader->read(Path("missing.xml").string(), nullptr); }));
}

TEST_F(XMLFiles, FileReaderStreamsTheDocumentElementIntoATarget)
{
  // A minimal receiver that copies the tag it is given, so nothing refers to the element after the
  // read. "Descriptor" instead of "ROOT" shows that it gets the document element, not the wrapper.
  struct Target : StreamingInterface
  {
    std::string tag;
    Element::Pointer streamToSDInternal() const override { return nullptr; }
    void streamFromSDInternal(const Element *element) override { tag = element->getTag(); }
  } target;
  orvtest::WriteBytes(Path("doc.xml"), "<Descriptor><x/></Descriptor>");
  XMLFileReader::New()->read(Path("doc.xml").string(), &target);
  EXPECT_EQ("Descriptor", target.tag);
}

TEST(DecodeForXml, RemovesOneLevelOfEscaping)
{
  // One pass, one level: "&amp;lt;" must stop at "&lt;". Replacing &amp; first and then scanning
  // again would give "<". Numeric references such as &#10; are left alone.
  EXPECT_EQ("<", decodeForXml("&lt;"));
  EXPECT_EQ("&lt;", decodeForXml("&amp;lt;"));
  EXPECT_EQ("'\"><&", decodeForXml("&apos;&quot;&gt;&lt;&amp;"));
  EXPECT_EQ("&#10;", decodeForXml("&#10;"));
}
