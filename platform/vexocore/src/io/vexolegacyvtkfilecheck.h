#ifndef VEXOLEGACYVTKFILECHECK_H
#define VEXOLEGACYVTKFILECHECK_H

#include <string>

namespace vexo
{
  namespace detail
  {
    /** Walks a legacy VTK polydata file section by section, as VTK's reader will read it, before
     *  VTK reads it: every count the file declares (points, cells, attribute tuples and components,
     *  field arrays, metadata values) must fit into the bytes that follow it, so that no count can
     *  make the reader allocate what the file cannot hold, and the cells of the old layout must
     *  fill their block exactly. Throws vexo::Exception with the reason otherwise, also for
     *  sections, data types and layouts the walk does not know (text arrays among them). */
    void CheckLegacyPolyDataFile(const std::string &path);
  } // namespace detail
} // namespace vexo

#endif
