#ifndef VEXOCUSTOMMIMETYPE_H
#define VEXOCUSTOMMIMETYPE_H

#include <string>
#include <vector>

#include "VexoCoreExport.h"

namespace vexo
{
  /** The kind of file a reader or writer handles: a name (e.g. "application/vnd.vexo.image.nrrd"),
   *  a category and a comment for people, and the file name extensions (without the leading dot,
   *  e.g. "nii.gz"). Extensions are matched without regard to letter case. */
  class VEXOCORE_EXPORT CustomMimeType
  {
  public:
    CustomMimeType();
    explicit CustomMimeType(const std::string &name);
    virtual ~CustomMimeType();
    CustomMimeType(const CustomMimeType &) = default;
    CustomMimeType &operator=(const CustomMimeType &) = default;

    std::string GetName() const { return m_Name; }
    void SetName(const std::string &name) { m_Name = name; }
    std::string GetCategory() const { return m_Category; }
    void SetCategory(const std::string &category) { m_Category = category; }
    std::string GetComment() const { return m_Comment; }
    void SetComment(const std::string &comment) { m_Comment = comment; }

    std::vector<std::string> GetExtensions() const { return m_Extensions; }
    /** Adds an extension; a leading dot is dropped, an empty text is ignored. */
    void AddExtension(const std::string &extension);

    /** The longest extension of this type that the file name of `path` ends with (".gz" in "a.gz"
     *  counts, "gz" in "agz" does not), as registered; empty when none matches. */
    std::string GetMatchingExtension(const std::string &path) const;

    /** Whether this type recognises the file or folder by its content, for paths whose extension
     *  no reader claims. The plain type recognises nothing this way. */
    virtual bool AppliesByContent(const std::string &path) const;

    /** A copy of the same dynamic type; the caller owns it. */
    virtual CustomMimeType *Clone() const;

  private:
    std::string m_Name;
    std::string m_Category;
    std::string m_Comment;
    std::vector<std::string> m_Extensions;
  };
} // namespace vexo

#endif
