/*
 * Parses XML text with expat into a tree of elements below an artificial ROOT element. Static
 * callbacks forward each event to the context object, which keeps a stack of open elements and a
 * parallel stack of their gathered text. A start tag pushes onto both, an end tag stores the
 * finished value and pops both. Exceptions raised in a callback are stored, the parser is stopped,
 * and LoadFromString rethrows them after expat has returned. The public read methods create a new
 * context per call and mark the result with its source.
 */
#include "orvsdxmlstrreader.h"

#include "orvexceptionmacros.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <new>
#include <deque>
#include <exception>

namespace orv
{
  namespace structuredData
  {
    namespace
    {
      const char *const SourceReaderAttribute = "sdInternal:SourceReader";
      const char *const SourceFormatAttribute = "sdInternal:SourceFormat";

      // expat takes an int length: larger texts go in pieces.
      constexpr std::size_t MaximumPiece = std::size_t(1) << 30;
    } // namespace

    /** The parse context of one call. */
    class XMLStrReaderImpl
    {
    public:
      XMLStrReaderImpl() = default;
      XMLStrReaderImpl(const XMLStrReaderImpl &) = delete;
      XMLStrReaderImpl &operator=(const XMLStrReaderImpl &) = delete;
      virtual ~XMLStrReaderImpl() { this->reset(); }

      virtual const char *GetNameOfClass() const { return "XMLStrReaderImpl"; }

      Element::Pointer LoadFromString(const std::string &text)
      {
        this->reset();
        m_Input = &text;
        // With null as encoding, expat follows the document's own declaration. The handlers
        // receive UTF-8 in either case.
        m_Parser = XML_ParserCreate(nullptr);
        if (m_Parser == nullptr)
          throw std::bad_alloc();
        XML_SetElementHandler(m_Parser, &XMLStrReaderImpl::CB_StartElement, &XMLStrReaderImpl::CB_EndElement);
        XML_SetCharacterDataHandler(m_Parser, &XMLStrReaderImpl::CB_CharacterData);
        // expat passes this pointer to each callback, which is how the static functions find their
        // context.
        XML_SetUserData(m_Parser, this);

        // ROOT lies at the bottom of both stacks, so the document's top element has a parent like
        // any other.
        m_Root = Element::createElement("ROOT", "");
        m_Stack.push_back(m_Root);
        m_Values.emplace_back();

        std::size_t offset = 0;
        XML_Status status = XML_STATUS_OK;
        // The body runs at least once, so even an empty text reaches expat and gets its error for
        // a document without elements.
        do
        {
          const std::size_t piece = std::min(MaximumPiece, text.size() - offset);
          // expat must be told which piece is the final one, or it would wait for more and not
          // report a truncated document. A text of 2^30 + 5 bytes goes in as 2^30 bytes, not last,
          // and then 5 bytes, last.
          const bool last = offset + piece == text.size();
          status = XML_Parse(m_Parser, text.data() + offset, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE);
          offset += piece;
        } while (status == XML_STATUS_OK && offset < text.size());

        // Must be tested before status: stopping the parser also makes XML_Parse report an error,
        // and that would hide the real exception.
        if (m_Failure)
        {
          // The local copy is needed because reset clears m_Failure.
          std::exception_ptr failure = m_Failure;
          this->reset();
          std::rethrow_exception(failure);
        }
        if (status != XML_STATUS_OK)
        {
          // Code and position are read before reset, which frees the parser they come from. The
          // message is a static string of expat and outlives it.
          const XML_Error code = XML_GetErrorCode(m_Parser);
          const XML_Size line = XML_GetCurrentLineNumber(m_Parser);
          const XML_Size column = XML_GetCurrentColumnNumber(m_Parser);
          const char *message = XML_ErrorString(code);
          this->reset();
          orvExceptionInstanceMacro(core::ExceptionObject, "Expat error while parsing raw string. Error: "
                                                             << (message ? message : "") << "; Error position: " << line
                                                             << ":" << column);
        }
        Element::Pointer root = m_Root;
        // ROOT has no end tag that would store its gathered text, so this is done here.
        root->setValue(m_Values.front());
        this->reset();
        return root;
      }

    private:
      // Returns the context to its initial state and frees the parser. It runs before a parse,
      // after one and in the destructor, so it must cope with a parser that is already null.
      void reset()
      {
        m_Stack.clear();
        m_Values.clear();
        m_Root = nullptr;
        m_Input = nullptr;
        m_Text.clear();
        m_Failure = nullptr;
        if (m_Parser != nullptr)
        {
          XML_ParserFree(m_Parser);
          m_Parser = nullptr;
        }
      }

      /** Adds the text read since the last tag to the value of the innermost open element. Each
       *  open element gathers its value here and takes it at its end tag: setting the value anew
       *  at every child would copy it once per child, quadratic in an element's children. */
      void moveTextIntoOpenElement()
      {
        m_Values.back() += m_Text;
        m_Text.clear();
      }

      void startElement(const XML_Char *name, const XML_Char **attributes)
      {
        // ROOT is on the stack too, so its size is the number of open elements plus one. If the
        // limit were 3, three open elements would make 4 > 3, and a fourth level would throw. The
        // limit also bounds the recursion of tree methods such as Element::clone and setAttribute.
        if (m_Stack.size() > XMLStrReader::MaximumNestingDepth)
          orvExceptionInstanceMacro(core::ExceptionObject,
                                    "Error. XML structure is nested deeper than "
                                      << XMLStrReader::MaximumNestingDepth << " levels. Start tag: " << name);
        Element::Pointer element = Element::createElement(name, "");
        Element *parent = m_Stack.back();
        parent->addSubElement(element);
        // The pending text belongs to the parent, so it must be moved before the new element's
        // entry is pushed onto m_Values. For <a>x<b/>y</a>, x is added to a here and y at the end
        // tag of a, which gives the value "xy".
        this->moveTextIntoOpenElement();
        m_Stack.push_back(element);
        m_Values.emplace_back();
        Element::AttributeMapType sorted;
        // expat passes one flat array of name, value, name, value and so on, closed by a null
        // pointer, hence the step of two.
        for (const XML_Char **attribute = attributes; attribute != nullptr && *attribute != nullptr; attribute += 2)
          sorted[attribute[0]] = attribute[1];
        for (const auto &attribute : sorted)
          element->setAttribute(attribute.first, attribute.second, false);
      }

      void endElement(const XML_Char *name)
      {
        if (m_Stack.back()->getTag() != name)
          orvExceptionInstanceMacro(core::ExceptionObject,
                                    "Error. XML structure seems not to be correct. XML tags seem to be mingeld end tag does "
                                    "not fit the last start tag. Start tag: "
                                      << m_Stack.back()->getTag() << "; end tag: " << name);
        // ROOT must not be popped, because startElement takes the back of the stack as parent.
        if (m_Stack.size() <= 1)
          orvExceptionInstanceMacro(core::ExceptionObject,
                                    "Error. XML structure seems not to be correct. End tag found, but no top level "
                                    "element was started. End tag: "
                                      << name);
        this->moveTextIntoOpenElement();
        m_Stack.back()->setValue(m_Values.back());
        // Both stacks are popped together, which keeps m_Values.back() matched to m_Stack.back().
        m_Stack.pop_back();
        m_Values.pop_back();
      }

      // No C++ exception crosses expat: a handler stores it and stops the parser.
      void fail()
      {
        // Works only while an exception is being handled, so fail must be called from inside a
        // catch block.
        m_Failure = std::current_exception();
        // XML_FALSE makes the stop final instead of a pause, so the pending XML_Parse call returns
        // an error and the loop ends.
        XML_StopParser(m_Parser, XML_FALSE);
      }

      static void XMLCALL CB_StartElement(void *userData, const XML_Char *name, const XML_Char **attributes)
      {
        auto *self = static_cast<XMLStrReaderImpl *>(userData);
        // expat can still deliver events after a stop, such as the end event of an empty element
        // whose start failed. Handling that one would pop an element that was not pushed by it.
        if (self->m_Failure)
          return;
        try
        {
          self->startElement(name, attributes);
        }
        catch (...)
        {
          self->fail();
        }
      }

      static void XMLCALL CB_EndElement(void *userData, const XML_Char *name)
      {
        auto *self = static_cast<XMLStrReaderImpl *>(userData);
        if (self->m_Failure)
          return;
        try
        {
          self->endElement(name);
        }
        catch (...)
        {
          self->fail();
        }
      }

      static void XMLCALL CB_CharacterData(void *userData, const XML_Char *data, int length)
      {
        auto *self = static_cast<XMLStrReaderImpl *>(userData);
        if (self->m_Failure)
          return;
        try
        {
          // The data is not null-terminated, so the length is needed. One run of text may arrive
          // in several calls, which is why it is appended.
          self->m_Text.append(data, static_cast<std::size_t>(length));
        }
        catch (...)
        {
          self->fail();
        }
      }

      const std::string *m_Input = nullptr;
      Element::Pointer m_Root;
      // The open elements, with ROOT at the front and the innermost one at the back.
      std::deque<Element::Pointer> m_Stack;
      /** The value gathered so far by each element of m_Stack. */
      std::deque<std::string> m_Values;
      // Text received since the last tag, not yet assigned to an element.
      std::string m_Text;
      XML_Parser m_Parser = nullptr;
      std::exception_ptr m_Failure;
    };

    XMLStrReader::~XMLStrReader() = default;

    // Returns ROOT, with the document's top element as its child. The marks are set recursively,
    // so ROOT and its descendants carry them.
    Element::Pointer XMLStrReader::read(const std::string &text) const
    {
      XMLStrReaderImpl context;
      Element::Pointer root = context.LoadFromString(text);
      root->setAttribute(SourceReaderAttribute, "string", true);
      root->setAttribute(SourceFormatAttribute, "xml", true);
      return root;
    }

    Element::Pointer XMLStrReader::readXMLContent(const std::string &text) const
    {
      XMLStrReaderImpl context;
      Element::Pointer root = context.LoadFromString(text);
      if (root->getSubElementsCount() == 0)
        orvExceptionInstanceMacro(core::ExceptionObject, "Error. String does not contain any xml elements. String: " << text);
      // The smart pointer keeps the top element alive when root is released at the end of this
      // method.
      Element::Pointer content = root->getSubElement(0);
      content->setAttribute(SourceReaderAttribute, "string", true);
      content->setAttribute(SourceFormatAttribute, "xml", true);
      return content;
    }

    std::string decodeForXml(const std::string &text)
    {
      // &amp; must come last. "&amp;lt;" then becomes "&lt;" as intended, while decoding it first
      // would produce a new entity and in the end "<".
      static const std::pair<const char *, char> replacements[] = {
        {"&apos;", '\''}, {"&quot;", '"'}, {"&gt;", '>'}, {"&lt;", '<'}, {"&amp;", '&'}};
      std::string result = text;
      for (const auto &replacement : replacements)
      {
        const std::string entity = replacement.first;
        std::string::size_type position = 0;
        while ((position = result.find(entity, position)) != std::string::npos)
        {
          result.replace(position, entity.size(), 1, replacement.second);
          // Moves past the inserted character, so it cannot form another match: "&amp;amp;"
          // becomes "&amp;" and not "&".
          position += 1;
        }
      }
      return result;
    }
  } // namespace structuredData
} // namespace orv
