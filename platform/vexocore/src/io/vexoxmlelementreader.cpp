/*
 * Streams a file through expat in blocks and passes each start tag, with its attributes and the
 * names of the elements around it, to a handler. ReadXmlElements owns the parser and a ParseState,
 * which expat hands to the callbacks as user data. An exception must not pass through expat, so
 * the callbacks record a reason with Stop and ReadXmlElements throws it once XML_Parse has
 * returned. The functions at the end check attributes and numbers; what they throw inside
 * StartElement takes the same route.
 */
#include "vexoxmlelementreader.h"

#include <expat.h>

#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <sstream>

#include "vexoexception.h"
#include "vexoregularfile.h"

namespace vexo
{
  XmlElementHandler::~XmlElementHandler() = default;

  namespace
  {
    struct ParseState
    {
      // Borrowed: the unique_ptr in ReadXmlElements frees it.
      XML_Parser parser = nullptr;
      XmlElementHandler *handler = nullptr;
      // OnStart pushes a name after the handler has returned, so an element is not among its own
      // parents.
      std::vector<std::string> open;
      /** Why the parse was stopped by us, with the position where it happened. */
      std::string failure;
    };

    // Keeps the first reason, because expat may still make a callback after XML_StopParser. The
    // position is read here, while the parser stands at the event. It is part of the stored text,
    // so a non-empty failure marks a stopped parse even when the reason itself is empty.
    void Stop(ParseState &state, const std::string &reason)
    {
      if (!state.failure.empty())
        return;
      std::ostringstream text;
      text << "line " << XML_GetCurrentLineNumber(state.parser) << ", column " << XML_GetCurrentColumnNumber(state.parser) << ": "
           << reason;
      state.failure = text.str();
      // XML_FALSE makes the stop final: XML_Parse returns an error instead of suspending the
      // parse.
      XML_StopParser(state.parser, XML_FALSE);
    }

    void XMLCALL OnStart(void *data, const XML_Char *name, const XML_Char **atts)
    {
      auto &state = *static_cast<ParseState *>(data);
      if (!state.failure.empty())
        return;
      XmlAttributes attributes;
      // expat passes names and values in turn, ended by a null pointer.
      for (std::size_t i = 0; atts[i] != nullptr && atts[i + 1] != nullptr; i += 2)
        attributes.emplace(atts[i], atts[i + 1]);
      // The handler's exceptions must not cross expat's C frames: they stop the parse instead.
      try
      {
        state.handler->StartElement(name, attributes, state.open);
        state.open.emplace_back(name);
      }
      catch (const std::exception &error)
      {
        Stop(state, error.what());
      }
      catch (...)
      {
        Stop(state, "unknown error");
      }
    }

    void XMLCALL OnEnd(void *data, const XML_Char *)
    {
      auto &state = *static_cast<ParseState *>(data);
      // The end of an element whose start was refused, and so not pushed, may still arrive; the
      // stack is not read after a failure.
      if (!state.open.empty())
        state.open.pop_back();
    }

    // expat may deliver one text in several pieces. Each piece is judged alone, which is enough
    // because a single character other than white space stops the parse.
    void XMLCALL OnText(void *data, const XML_Char *text, int length)
    {
      auto &state = *static_cast<ParseState *>(data);
      for (int i = 0; i < length; ++i)
      {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
        {
          Stop(state, "text is not expected here; values are given as attributes");
          return;
        }
      }
    }

    void XMLCALL OnDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
    {
      // expat calls this at the start of the declaration, before it reads the entities declared
      // inside.
      Stop(*static_cast<ParseState *>(data), "a document type declaration is not allowed");
    }

    struct ParserDeleter
    {
      void operator()(XML_ParserStruct *parser) const { XML_ParserFree(parser); }
    };
  } // namespace

  void ReadXmlElements(const std::string &path, XmlElementHandler &handler)
  {
    RegularFileStream file(path);
    if (!file)
      vexoThrow() << "cannot open the file: it " << file.Problem();

    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser)
      vexoThrow() << "cannot create an XML parser";
    ParseState state;
    state.parser = parser.get();
    state.handler = &handler;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);

    std::vector<char> buffer(1 << 16);
    bool last = false;
    while (!last)
    {
      file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const std::streamsize got = file.gcount();
      if (file.bad())
        vexoThrow() << "cannot read the file";
      // A block that is not filled sets eof. A file of exactly 65536 bytes fills the first block
      // without it, so a second read of 0 bytes makes the final call.
      last = file.eof();
      if (XML_Parse(parser.get(), buffer.data(), static_cast<int>(got), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
      {
        // The recorded reason goes first; expat's own error would only say that parsing was
        // aborted.
        if (!state.failure.empty())
          vexoThrow() << state.failure;
        vexoThrow() << "line " << XML_GetCurrentLineNumber(parser.get()) << ", column " << XML_GetCurrentColumnNumber(parser.get())
                    << ": " << XML_ErrorString(XML_GetErrorCode(parser.get()));
      }
    }
  }

  // The reference points into `attributes` and is valid as long as that map's entry. An empty
  // value counts as present.
  const std::string &RequiredAttribute(const std::string &element, const XmlAttributes &attributes, const std::string &name)
  {
    const auto found = attributes.find(name);
    if (found == attributes.end())
      vexoThrow() << "the element <" << element << "> has no attribute \"" << name << "\"";
    return found->second;
  }

  void RequireKnownAttributes(const std::string &element, const XmlAttributes &attributes, const std::vector<std::string> &known)
  {
    // The map is sorted by name, so the attribute reported is the first by name, not the first in
    // the file.
    for (const auto &attribute : attributes)
    {
      bool isKnown = false;
      for (const std::string &name : known)
        isKnown = isKnown || attribute.first == name;
      if (!isKnown)
        vexoThrow() << "the element <" << element << "> has an unknown attribute \"" << attribute.first << "\"";
    }
  }

  double ParseFiniteCoordinate(const std::string &name, const std::string &text)
  {
    double value = 0.0;
    const char *end = text.data() + text.size();
    // from_chars ignores the locale and skips no white space. "1.5mm" stops before "mm" and fails
    // the end test, "1e999" reports a range error, and "inf" parses but fails isfinite.
    const auto parsed = std::from_chars(text.data(), end, value);
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value))
      vexoThrow() << "the coordinate " << name << "=\"" << text << "\" is no finite number";
    return value;
  }
} // namespace vexo
