#ifndef VEXOHDF5FILECHECKS_H
#define VEXOHDF5FILECHECKS_H

// An HDF5 file read from itself alone. HDF5 lets a dataset keep its values in another file
// (external raw storage, a virtual dataset drawing on other files) and a link lead into another
// file (an external link); HDF5 opens that file by name when a value is read or the link followed,
// so a file could pull in any file it names, and a named pipe there blocks the reader for ever.
//
// A static library (VexoHDF5FileChecks) with hidden symbols, linked by the forest file's reader and
// the registration framework's image reader (ITK's HDF5 and MINC readers). All of them read through
// Debian's HDF5 (libhdf5_serial), which this library links too.

#include "vexoimagefilechecks.h"

#include <string>

namespace vexo
{
  namespace imagefilechecks
  {
    /** The end of the refusal of a dataset whose values HDF5 would read from another file. */
    constexpr const char *OutsideValuesText = "keeps its values outside the file";
    /** The end of the refusal of an external link. */
    constexpr const char *OutsideLinkText = "leads into another file";

    /** Throws CheckFailure unless every dataset of the HDF5 file at `path` keeps its values in the
     *  file itself and no link leads elsewhere, naming the first dataset or link that does not:
     *    the dataset "Tree_0/topology" keeps its values outside the file (external raw storage in "ext.raw")
     *    the dataset "ITKImage/0/Spacing" keeps its values outside the file (a virtual dataset drawing on "src.h5")
     *    the link "Tree_extra" leads into another file (an external link to "elsewhere.h5")
     *  Links of a user-defined kind are refused too. The walk reads no value and opens no other
     *  file: it follows hard links only, opens each object by its address and judges a dataset by
     *  its creation properties alone (a virtual dataset's extent would open its sources). Soft
     *  links are not followed; once no link leads outside, they end in the file. A path that is no
     *  regular file is refused; a file that HDF5 does not open passes, since HDF5 reads nothing
     *  from it. Call it before any library reads a value of the file. */
    void CheckHdf5FileSelfContained(const std::string &path);

    /** CheckHdf5FileSelfContained for an HDF5 or MINC image, and in the same walk the bytes of values
     *  its datasets declare (elements times the size of their type) are at most DeflateRatio for
     *  each byte of the file, all datasets together:
     *    the datasets up to "ITKImage/0/Spacing" (of 1073741824 bytes) declare 1073741952 bytes of values, more than the file's 13558 bytes can hold
     *  ITK's HDF5 reader sizes its vectors (origin, spacing, dimensions, directions, metadata) by the
     *  extent a dataset declares, and a chunked dataset that stores no chunk declares any extent
     *  in a few bytes; a file that stores what it declares, at most deflated, passes. */
    void CheckHdf5ImageFile(const std::string &path);
  } // namespace imagefilechecks
} // namespace vexo

#endif
