#ifndef ORVIMAGEFILECHECKS_H
#define ORVIMAGEFILECHECKS_H

// What every file passes before ITK reads it, for the image readers of the library (the typed
// reader's definitions call these, so they are exported). In this order:
//  1. the path is a regular file (a FIFO would block the reader);
//  2. GDCM reads it completely in a child process: ITK's factory probe asks GDCM about every file
//     that the BMP and BioRad readers decline, and GDCM stops the process on some damaged
//     files;
//  3. ITK's probe and header pass, with the format's own checks before and after it (voxel bytes
//     the file cannot hold, geometry, data files, damaged compressed data);
//  4. only then does ITK read the voxels.
// Refusals come back as texts; the readers throw them by the framework's convention.

#include <itkImageIOBase.h>

#include <string>
#include <vector>

namespace orv
{
  namespace io
  {
    namespace filechecks
    {
      /** The outcome of the checks of one file. */
      struct CheckedImageFile
      {
        enum Outcome
        {
          Passed,
          /** No such file or folder. */
          Missing,
          /** No registered image I/O of ITK reads the file. */
          NoImageIO,
          Refused
        };
        Outcome outcome = Refused;
        /** When passed: the image I/O that read the header, ready to read the voxels. */
        itk::ImageIOBase::Pointer imageIO;
        /** When not passed: the reason. */
        std::string reason;
      };

      /** Steps 1 to 3 up to and including ITK's header pass. ITK's exceptions of the header pass
       *  pass through. */
      CheckedImageFile readCheckedHeader(const std::string &file);
      /** The rest of step 3 for a file whose header readCheckedHeader read: an empty text when the
       *  header and the data can be read, else the reason. */
      std::string checkImageData(itk::ImageIOBase &imageIO, const std::string &file);
      /** Steps 1 to 3. */
      CheckedImageFile checkImageFile(const std::string &file);

      /** An empty text when `pattern` holds exactly one whole-number conversion (%d or %i, flags and
       *  a width of at most three digits) and no other conversion but %%, else the reason. */
      std::string numberPatternProblem(const std::string &pattern);
      /** The name of file `index` of a pattern that has no problem. */
      std::string numberedFileName(const std::string &pattern, int index);

      /** The files of a numeric series, each checked as its name is built, up to the first that
       *  is missing or refused. */
      struct NumericSeriesFiles
      {
        std::vector<std::string> fileNames;
        /** The image I/O of the first file; every file is of its format. */
        itk::ImageIOBase::Pointer imageIO;
        std::string missingFile;
        std::string refusedFile;
        std::string reason;
      };
      /** The files numbered 1 to `upperLimit` of a pattern that has no problem. */
      NumericSeriesFiles checkNumericSeries(const std::string &pattern, unsigned int upperLimit);

      /** The checked files of a DICOM series. */
      struct DicomSeriesFiles
      {
        std::vector<std::string> fileNames;
        std::string refusedFile;
        std::string reason;
      };
      /** An existing folder (with or without a trailing separator) names its first series; any
       *  other name names the series of its folder that holds a file of exactly that name. No
       *  files when no series matches. Every file of the folder is first read by GDCM in a child
       *  process, every file of the series then checked. */
      DicomSeriesFiles findDicomSeries(const std::string &fileName);

      /** The readers' text for a refused file. */
      std::string refusedFileText(const std::string &file, const std::string &reason);
      /** The typed reader's text for a numeric series without files (also the start of the texts
       *  for a bad pattern). */
      std::string noNumericFilesText(const std::string &pattern, unsigned int upperLimit);
      /** The typed reader's text for a numeric series that misses a file. */
      std::string missingNumericFileText(const std::string &pattern, unsigned int upperLimit, const std::string &file);
    } // namespace filechecks
  } // namespace io
} // namespace orv

#endif
