/*
 * Turns an element tree into XML text, either compact or indented. XMLStrWriter::write first
 * checks the whole tree for names and characters that XML cannot hold, then writes it recursively
 * without further checks. writeElement and writeSubElements call each other, level by level; the
 * indented writer replaces writeElement and shares the rest. Escaping writes characters beyond
 * ASCII as numeric references, so the resulting text is plain ASCII.
 */
#include "orvsdxmlstrwriter.h"

#include "orvexceptionmacros.h"

namespace orv
{
  namespace structuredData
  {
    namespace
    {
      // Attributes with this prefix, such as the source marks set by the readers, stay in memory:
      // both the check and the output skip them.
      const char *const InternalPrefix = "sdInternal:";

      /** The length of the well-formed UTF-8 sequence at `position` and its code point, or 0. */
      std::size_t DecodeUtf8(const std::string &text, std::size_t position, unsigned long &codePoint)
      {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(position);
        std::size_t length = 0;
        unsigned long value = 0;
        unsigned long minimum = 0;
        // 0xC0 and 0xC1 are left out because they could start only overlong forms. The lead byte
        // sets the length and gives the top bits: for the bytes C3 A9, C3 & 1F is 3, and (3 << 6)
        // | 29 hex gives 233.
        if (lead >= 0xC2 && lead <= 0xDF)
        {
          length = 2;
          value = lead & 0x1Fu;
          minimum = 0x80;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
          length = 3;
          value = lead & 0x0Fu;
          minimum = 0x800;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
          length = 4;
          value = lead & 0x07u;
          minimum = 0x10000;
        }
        else
          return 0;
        // A sequence cut off by the end of the text is rejected before any byte beyond it is read.
        if (position + length > text.size())
          return 0;
        for (std::size_t i = 1; i < length; ++i)
        {
          const unsigned char next = byte(position + i);
          // Following bytes must have the form 10xxxxxx; their lower six bits are added to the
          // value.
          if ((next & 0xC0u) != 0x80u)
            return 0;
          value = (value << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values beyond Unicode are no well-formed UTF-8.
        if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
          return 0;
        codePoint = value;
        return length;
      }

      std::string FindValueProblem(const std::string &value)
      {
        for (std::size_t position = 0; position < value.size();)
        {
          const unsigned char byte = static_cast<unsigned char>(value[position]);
          // Tab, line feed and carriage return are the control characters below 32 that XML 1.0
          // allows.
          if (byte < 32 && byte != 9 && byte != 10 && byte != 13)
            return "holds the control character " + std::to_string(byte) + ", which XML 1.0 cannot hold";
          unsigned long codePoint = 0;
          const std::size_t length = byte > 127 ? DecodeUtf8(value, position, codePoint) : 0;
          if (length > 0 && (codePoint == 0xFFFE || codePoint == 0xFFFF))
            return "holds the character U+" + std::string(codePoint == 0xFFFE ? "FFFE" : "FFFF") +
                   ", which XML 1.0 cannot hold";
          // A malformed byte is no problem here: it is stepped over singly, and encodeForXml
          // writes it as a reference.
          position += length > 0 ? length : 1;
        }
        return std::string();
      }

      // Describes the first problem found, looking at the element itself before its children, or
      // returns an empty string. A problem in a child is handed up unchanged.
      std::string FindProblem(const Element &element)
      {
        if (!isAsciiXmlName(element.getTag()))
          return "The tag '" + element.getTag() + "' is no XML name.";
        std::string problem = FindValueProblem(element.getValue());
        if (!problem.empty())
          return "The value of the element '" + element.getTag() + "' " + problem + ".";
        for (const auto &name : element.getAttributeNames())
        {
          // Names shorter than the prefix simply compare as unequal, so no length test is needed.
          if (name.compare(0, std::string(InternalPrefix).size(), InternalPrefix) == 0)
            continue;
          if (!isAsciiXmlName(name))
            return "The attribute name '" + name + "' of the element '" + element.getTag() + "' is no XML name.";
          problem = FindValueProblem(element.getAttribute(name));
          if (!problem.empty())
            return "The attribute '" + name + "' of the element '" + element.getTag() + "' " + problem + ".";
        }
        for (auto position = element.getSubElementBegin(); position != element.getSubElementEnd(); ++position)
        {
          problem = FindProblem(**position);
          if (!problem.empty())
            return problem;
        }
        return std::string();
      }
    } // namespace

    // Accepts ASCII letters, '_' and ':' at the start, and digits, '-' and '.' after it: "a-1"
    // passes, "1a" does not. XML itself permits many more letters, which are rejected here.
    bool isAsciiXmlName(const std::string &name)
    {
      if (name.empty())
        return false;
      const auto startCharacter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
      };
      if (!startCharacter(name[0]))
        return false;
      for (char c : name)
        if (!startCharacter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
          return false;
      return true;
    }

    // Null counts as no problem, so the write methods test for it themselves beforehand.
    std::string findXmlWriteProblem(const Element *element)
    {
      return element == nullptr ? std::string() : FindProblem(*element);
    }

    // Escapes the five markup characters and writes what lies outside 32 to 127 as decimal
    // references. A tab becomes "&#9;", which a parser returns unchanged, while a literal tab in
    // an attribute value would be read as a space.
    std::string encodeForXml(const std::string &text)
    {
      std::string result;
      result.reserve(text.size());
      for (std::size_t position = 0; position < text.size();)
      {
        const unsigned char byte = static_cast<unsigned char>(text[position]);
        switch (byte)
        {
          case '"':
            result += "&quot;";
            break;
          case '&':
            result += "&amp;";
            break;
          case '\'':
            result += "&apos;";
            break;
          case '<':
            result += "&lt;";
            break;
          case '>':
            result += "&gt;";
            break;
          default:
            if (byte >= 32 && byte <= 127)
              result += static_cast<char>(byte);
            else
            {
              unsigned long codePoint = 0;
              const std::size_t length = byte > 127 ? DecodeUtf8(text, position, codePoint) : 0;
              if (length > 0)
              {
                // A whole sequence becomes one reference: the two bytes C3 A9 give "&#233;".
                result += "&#" + std::to_string(codePoint) + ";";
                position += length;
                // Continues the for loop and so skips the ++position below, which would otherwise
                // drop the next character.
                continue;
              }
              // Reached by control characters and by bytes that start no valid sequence. A lone
              // byte E9 is written by its number as "&#233;" and reads back as that character.
              result += "&#" + std::to_string(byte) + ";";
            }
        }
        ++position;
      }
      return result;
    }

    XMLStrWriter::~XMLStrWriter() = default;

    std::string XMLStrWriter::write(const Element *element) const
    {
      if (element == nullptr)
        orvExceptionInstanceMacro(core::ExceptionObject,
                                  "Error. Cannot convert structured element to string. Passed element pointer is NULL.");
      // The check covers the whole subtree, so the recursive methods below can write tags and
      // attribute names as they are.
      const std::string problem = findXmlWriteProblem(element);
      if (!problem.empty())
        orvExceptionInstanceMacro(core::ExceptionObject, "Error. Cannot convert structured element to string. " << problem);
      return this->writeElement(element, 0);
    }

    std::string XMLStrWriter::writeAttributes(const Element *element, const unsigned long &) const
    {
      std::string result;
      for (const auto &name : element->getAttributeNames())
      {
        if (name.compare(0, std::string(InternalPrefix).size(), InternalPrefix) == 0)
          continue;
        // A space goes between attributes and not before the first one; writeElement adds that
        // when the result is not empty.
        if (!result.empty())
          result += ' ';
        // Single quotes can enclose the value because encodeForXml escapes them inside it.
        result += name + "='" + encodeForXml(element->getAttribute(name)) + "'";
      }
      return result;
    }

    std::string XMLStrWriter::writeSubElements(const Element *element, const unsigned long &level) const
    {
      std::string result;
      const unsigned long next = level + 1;
      for (auto position = element->getSubElementBegin(); position != element->getSubElementEnd(); ++position)
        result += this->writeElement(*position, next);
      return result;
    }

    std::string XMLStrWriter::writeElement(const Element *element, const unsigned long &level) const
    {
      std::string result = "<" + element->getTag();
      const std::string attributes = this->writeAttributes(element, level);
      if (!attributes.empty())
        result += " " + attributes;
      // Without value and children the short form <tag/> is enough.
      if (element->getSubElementsCount() == 0 && element->getValue().empty())
        return result + "/>";
      // The value is written as one block before the children, so text that stood between children
      // moves forward: <a>x<b/>y</a>, once read, is written as <a>xy<b/></a>.
      result += ">" + encodeForXml(element->getValue());
      result += this->writeSubElements(element, level);
      result += "</" + element->getTag() + ">";
      return result;
    }

    XMLIntendedStrWriter::~XMLIntendedStrWriter() = default;

    std::string XMLIntendedStrWriter::writeElement(const Element *element, const unsigned long &level) const
    {
      // Two spaces per level, so an element at level 2 starts after four.
      const std::string indentation(2 * level, ' ');
      std::string result = indentation + "<" + element->getTag();
      const std::string attributes = this->writeAttributes(element, level);
      if (!attributes.empty())
        result += " " + attributes;
      if (element->getSubElementsCount() == 0 && element->getValue().empty())
        return result + "/>\n";
      result += ">" + encodeForXml(element->getValue());
      // Line breaks are added only around children. An element without children keeps its value
      // directly between its tags, so no white space is added to it. The closing tag is indented
      // here because the last child has just ended its line.
      if (element->getSubElementsCount() > 0)
        result += "\n" + this->writeSubElements(element, level) + indentation;
      result += "</" + element->getTag() + ">\n";
      return result;
    }
  } // namespace structuredData

  namespace core
  {
    std::string escapeSpecialXMLCharacters(std::string text) { return structuredData::encodeForXml(text); }
  } // namespace core
} // namespace orv
