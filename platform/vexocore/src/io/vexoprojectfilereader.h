#ifndef VEXOPROJECTFILEREADER_H
#define VEXOPROJECTFILEREADER_H

#include "vexoabstractfilereader.h"

namespace vexo
{
  /** Reads project files ("*.vexo"): an XML index of member files, whose data objects it gives in
   *  the order of the members and, within a member, in the order its reader gives them:
   *
   *    <project version="1">
   *      <member file="ct.nrrd"/>
   *      <member file="labels/labels.nrrd"/>
   *    </project>
   *
   *  A member's file is a path relative to the project file's folder; an empty or absolute path, a
   *  member that is itself a project file, a project without members and anything else in the file
   *  (other elements or attributes, text, a document type declaration) are refused. Members are
   *  loaded through IOUtil once the whole index has been read. */
  class ProjectFileReader : public AbstractFileReader
  {
  public:
    /** The file name extension of project files, without the dot. */
    static constexpr const char *Extension = "vexo";

    ProjectFileReader();
    std::vector<BaseData::Pointer> Read() override;
    ProjectFileReader *Clone() const override { return new ProjectFileReader(*this); }

  protected:
    ProjectFileReader(const ProjectFileReader &other) = default;
  };
} // namespace vexo

#endif
