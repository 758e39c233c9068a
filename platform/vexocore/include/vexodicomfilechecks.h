#ifndef VEXODICOMFILECHECKS_H
#define VEXODICOMFILECHECKS_H

// Checks of DICOM files, with GDCM. GDCM stops the process with an assertion on many damaged files
// and allocates what an element's length declares, so a file reaches GDCM in the calling process
// only after a child process (the program VexoDicomFileCheck, beside the libraries, started once
// and kept) has read it completely. Refusals throw imagefilechecks::CheckFailure with the reason
// alone.
//
// A static library (VexoDicomFileChecks) with hidden symbols, apart from the format checks so that
// the libraries that never read DICOM do not load GDCM.

#include "vexoimagefilechecks.h"

#include <itkGDCMImageIO.h>

#include <set>
#include <string>
#include <vector>

namespace vexo
{
  namespace imagefilechecks
  {
    /** What GDCM made of a file read in a child process. */
    enum class DicomReading
    {
      Readable,
      Unreadable,
      /** GDCM stops the process, or asks for more memory than the file can hold (where it would go
       *  on without the child's limit and stop the process, or take the memory). */
      StopsGdcm
    };

    /** Reads the regular file `file` completely with GDCM (header and pixels, as ITK's reader and
     *  its probe do) in a child process whose memory is bounded by what the file can decode to. */
    DicomReading ReadInChildProcess(const std::string &file);
    /** The same for several files, in turn (a new child process after a file that stops GDCM);
     *  the verdicts in the files' order. */
    std::vector<DicomReading> ReadInChildProcesses(const std::vector<std::string> &files);

    /** Throws unless GDCM read the file as a DICOM image. */
    void RefuseUnlessReadable(DicomReading reading);

    /** The file is a regular file that GDCM reads in a child process as a DICOM image. */
    void CheckDicomFile(const std::string &file);

    /** The pixel data of a file must hold the bytes its header declares: GDCM reads a file cut
     *  short with a warning and leaves the missing voxels undefined. */
    void CheckDicomPixelData(const std::string &file);

    /** Every regular file of the folder read in a child process, before GDCM reads their headers
     *  to sort them into series; throws for a file that stops GDCM. Returns the files GDCM read. */
    std::set<std::string> ReadFolderInChildProcesses(const std::string &folder);

    /** The header pass of one DICOM file with the checks before and after it; files in
     *  `readInChild` were already read by GDCM in a child process. */
    itk::GDCMImageIO::Pointer ReadCheckedDicomHeader(const std::string &file, const std::set<std::string> &readInChild = {});
  } // namespace imagefilechecks
} // namespace vexo

#endif
