/*
 * Loads the data of a project in two phases. The XML element reader first drives a handler that
 * checks the index and collects the member paths; only then does Read load the members one after
 * the other through IOUtil and join their objects in one list. A fault anywhere in the index is
 * therefore reported before any member is opened.
 */
#include "vexoprojectfilereader.h"

#include <filesystem>

#include "vexoexception.h"
#include "vexoiomimetypes.h"
#include "vexoioutil.h"
#include "vexoxmlelementreader.h"

namespace vexo
{
  namespace
  {
    namespace fs = std::filesystem;

    const std::string ProjectTag = "project";
    const std::string MemberTag = "member";
    const std::string FormatVersion = "1";

    CustomMimeType ProjectMimeType()
    {
      CustomMimeType mimeType(IOMimeTypes::DEFAULT_BASE_NAME() + ".project");
      mimeType.SetCategory("Projects");
      mimeType.SetComment("Project file");
      mimeType.AddExtension(ProjectFileReader::Extension);
      return mimeType;
    }

    class ProjectElements : public XmlElementHandler
    {
    public:
      std::vector<std::string> members;

      void StartElement(const std::string &name, const XmlAttributes &attributes, const std::vector<std::string> &parents) override
      {
        if (parents.empty())
        {
          if (name != ProjectTag)
            vexoThrow() << "the root element is <" << name << ">, not <" << ProjectTag << ">";
          RequireKnownAttributes(name, attributes, {"version"});
          const std::string &version = RequiredAttribute(name, attributes, "version");
          if (version != FormatVersion)
            vexoThrow() << "the project format version \"" << version << "\" is not known (known: " << FormatVersion << ")";
        }
        else if (parents.size() == 1 && name == MemberTag)
        {
          RequireKnownAttributes(name, attributes, {"file"});
          const std::string &file = RequiredAttribute(name, attributes, "file");
          // Members lie beside the project: a link that names no file or leaves that rule is refused.
          if (file.empty() || fs::path(file).is_absolute())
            vexoThrow() << "the member file \"" << file << "\" is not a path relative to the project's folder";
          // Decided by the file name alone, before anything is loaded. A project that listed
          // itself could otherwise make Read call itself through IOUtil::Load without end.
          if (!ProjectMimeType().GetMatchingExtension(file).empty())
            vexoThrow() << "the member \"" << file << "\" is a project file; projects are not nested";
          members.push_back(file);
        }
        else
          vexoThrow() << "the element <" << name << "> is not expected inside <" << parents.back() << ">";
      }
    };
  } // namespace

  ProjectFileReader::ProjectFileReader() : AbstractFileReader(ProjectMimeType(), "Project file") {}

  std::vector<BaseData::Pointer> ProjectFileReader::Read()
  {
    const std::string location = this->GetLocalFileName();
    ProjectElements elements;
    ReadXmlElements(location, elements);
    // The handler sees start tags only and cannot tell that no member will follow, so an empty
    // index is caught after the parse.
    if (elements.members.empty())
      vexoThrow() << "the project lists no member file";

    // Members are resolved against the project's folder, not the working directory: "/data/p.vexo"
    // with the member "labels/l.nrrd" loads "/data/labels/l.nrrd".
    const fs::path folder = fs::absolute(location).parent_path();
    std::vector<BaseData::Pointer> data;
    for (const std::string &member : elements.members)
    {
      // One member may give several objects, which stay together and in order. A throw from Load
      // ends Read, and the list gathered so far is dropped.
      for (BaseData::Pointer &object : IOUtil::Load((folder / member).string()))
        data.push_back(object);
    }
    return data;
  }
} // namespace vexo
