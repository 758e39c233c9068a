#ifndef VEXOXMLELEMENTREADER_H
#define VEXOXMLELEMENTREADER_H

#include <map>
#include <string>
#include <vector>

namespace vexo
{
  /** The attributes of one element, by name. */
  using XmlAttributes = std::map<std::string, std::string>;

  /** What a reader of one of the toolkit's own XML formats does with the elements of a file, in
   *  document order. */
  class XmlElementHandler
  {
  public:
    virtual ~XmlElementHandler();
    /** `parents` names the open elements around this one, outermost first. */
    virtual void StartElement(const std::string &name, const XmlAttributes &attributes, const std::vector<std::string> &parents) = 0;
  };

  /** Parses the file at `path` with expat and hands every element to `handler`. Throws
   *  vexo::Exception "line <l>, column <c>: <reason>" when the file is no well-formed XML, holds a
   *  document type declaration (which could define entities) or text outside attributes, or when
   *  the handler throws (its message becomes the reason). */
  void ReadXmlElements(const std::string &path, XmlElementHandler &handler);

  /** The value of a required attribute; throws vexo::Exception naming the element otherwise. */
  const std::string &RequiredAttribute(const std::string &element, const XmlAttributes &attributes, const std::string &name);

  /** Throws vexo::Exception naming the first attribute of the element that is not in `known`. */
  void RequireKnownAttributes(const std::string &element, const XmlAttributes &attributes, const std::vector<std::string> &known);
} // namespace vexo

#endif
