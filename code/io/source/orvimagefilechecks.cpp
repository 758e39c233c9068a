#include "orvimagefilechecks.h"

#include "orvfiledispatch.h"
#include "orvlogbook.h"

#include "vexodicomfilechecks.h"
#include "vexohdf5filechecks.h"
#include "vexoimagefilechecks.h"

#include <itkGDCMSeriesFileNames.h>
#include <itkIPLCommonImageIO.h>
#include <itkObjectFactoryBase.h>
#include <itkVTKImageIO.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace orv
{
  namespace io
  {
    namespace filechecks
    {
      namespace
      {
        namespace checks = vexo::imagefilechecks;

        /** The checks of one format: before ITK's header pass, and of the data after it. */
        struct FormatChecks
        {
          void (*beforeHeader)(const std::string &path);
          void (*data)(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
          /** The format's probe looks into every file, not only into files of its extensions. */
          bool probesEveryFile = false;
        };

        bool IsDicomIO(const itk::ImageIOBase &io) { return std::strcmp(io.GetNameOfClass(), "GDCMImageIO") == 0; }

        /** The formats with checks of their own; the voxels of the others must fit what their stored
         *  bytes can decode to. */
        FormatChecks ChecksOf(const itk::ImageIOBase &io)
        {
          const std::string format = io.GetNameOfClass();
          if (format == "NrrdImageIO")
            return {checks::CheckNrrdHeaderText, checks::CheckNrrdData};
          if (format == "MetaImageIO")
            return {checks::CheckMetaImageHeaderText, checks::CheckMetaImageData};
          if (format == "NiftiImageIO")
            return {checks::CheckNiftiHeader, checks::CheckNiftiData};
          if (format == "PNGImageIO")
            return {checks::CheckPngFile, nullptr};
          if (format == "JPEGImageIO")
            return {checks::CheckJpegFile, nullptr};
          // LSM files are TIFF files, read by ITK's TIFF reader.
          if (format == "TIFFImageIO")
            return {checks::CheckTiffFile, checks::CheckTiffData, true};
          if (format == "LSMImageIO")
            return {checks::CheckTiffFile, checks::CheckTiffData};
          if (format == "BMPImageIO")
            return {nullptr, checks::CheckBmpData};
          if (format == "BioRadImageIO")
            return {checks::CheckBioRadHeader, checks::CheckCompressedBound};
          // These readers read raw voxels without telling that the file ended first.
          if (format == "MRCImageIO")
            return {checks::CheckMrcHeader, checks::CheckMrcData};
          if (format == "GiplImageIO")
            return {nullptr, checks::CheckGiplData};
          // The voxels lie in a data file beside the header.
          if (format == "StimulateImageIO")
            return {checks::CheckStimulateHeaderText, checks::CheckStimulateData};
          // ITK's reader scans the data type of a VTK image into a buffer of its own.
          if (format == "VTKImageIO")
            return {checks::CheckVtkImageHeaderText, [](itk::ImageIOBase &vtk, const std::string &path, std::uint64_t bytes) {
                      if (vtk.GetFileType() == itk::IOFileEnum::Binary)
                        checks::CheckVoxelsAfter(path, static_cast<itk::VTKImageIO &>(vtk).GetHeaderSize(), bytes);
                      else
                        checks::CheckCompressedBound(vtk, path, bytes);
                    }};
          if (IsDicomIO(io))
            return {nullptr, [](itk::ImageIOBase &, const std::string &path, std::uint64_t) { checks::CheckDicomPixelData(path); }};
          // HDF5 files (MINC 2 files are HDF5 files) would have HDF5 read values from other files,
          // and their readers allocate what a dataset declares.
          if (format == "HDF5ImageIO" || format == "MINCImageIO")
            return {checks::CheckHdf5ImageFile, checks::CheckCompressedBound};
          // ITK's readers built on IPLCommonImageIO read every file of the image's folder in their
          // header pass, to gather the series: of them GE4 and GE5 are registered.
          if (dynamic_cast<const itk::IPLCommonImageIO *>(&io) != nullptr)
            return {checks::CheckSliceFolder, checks::CheckCompressedBound};
          return {nullptr, checks::CheckCompressedBound};
        }

        std::string Normalized(const std::string &path) { return fs::path(path).lexically_normal().string(); }

        /** Whether the file's name ends with one of the extensions the image I/O reads (any case). */
        bool HasReadExtension(const itk::ImageIOBase &io, const std::string &file)
        {
          const auto lower = [](std::string text) {
            for (char &c : text)
              c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
          };
          const std::string name = lower(file);
          for (const std::string &extension : io.GetSupportedReadExtensions())
            if (!extension.empty() && name.size() > extension.size() &&
                name.compare(name.size() - extension.size(), extension.size(), lower(extension)) == 0)
              return true;
          return false;
        }

        /** readCheckedHeader, with GDCM's verdict of a child process when it is known. */
        CheckedImageFile ReadCheckedHeader(const std::string &file, const checks::DicomReading *knownReading)
        {
          CheckedImageFile result;
          std::error_code error;
          if (!fs::exists(file, error))
          {
            result.outcome = CheckedImageFile::Missing;
            result.reason = "the file \"" + file + "\" does not exist";
            return result;
          }
          try
          {
            checks::RegularFileSize(file, "the file");
            const checks::DicomReading reading = knownReading != nullptr ? *knownReading : checks::ReadInChildProcess(file);
            if (reading == checks::DicomReading::StopsGdcm)
              checks::RefuseUnlessReadable(reading);
            // ITK's probe (ImageIOFactory::CreateImageIO): the first registered image I/O that reads
            // the file. The probes of some formats crash on damaged files of their own (JPEG's), so
            // a file that an image I/O would look into passes that format's checks first; a file
            // they refuse is one that image I/O does not read.
            std::string refusal;
            for (const itk::LightObject::Pointer &object : itk::ObjectFactoryBase::CreateAllInstance("itkImageIOBase"))
            {
              auto *io = dynamic_cast<itk::ImageIOBase *>(object.GetPointer());
              if (io == nullptr)
                continue;
              // GDCM reads in this process only a file it read completely in the child: a child
              // that failed may have met its memory limit before GDCM would have stopped.
              if (IsDicomIO(*io) && reading != checks::DicomReading::Readable)
                continue;
              const FormatChecks formatChecks = ChecksOf(*io);
              const bool checkFirst = formatChecks.beforeHeader != nullptr && (formatChecks.probesEveryFile || HasReadExtension(*io, file));
              if (checkFirst)
              {
                try
                {
                  formatChecks.beforeHeader(file);
                }
                catch (const checks::CheckFailure &formatRefusal)
                {
                  if (refusal.empty())
                    refusal = formatRefusal.what();
                  continue;
                }
              }
              if (!io->CanReadFile(file.c_str()))
                continue;
              if (formatChecks.beforeHeader != nullptr && !checkFirst)
                formatChecks.beforeHeader(file);
              io->SetFileName(file);
              try
              {
                io->ReadImageInformation();
              }
              catch (const itk::ExceptionObject &)
              {
                throw;
              }
              catch (const std::exception &failure)
              {
                // Some readers let a standard library error out of their header pass: GE's turn the
                // series number of each file of the folder into a number with std::stoi.
                throw checks::CheckFailure() << "ITK's " << io->GetNameOfClass() << " failed in its header pass (" << failure.what() << ")";
              }
              result.outcome = CheckedImageFile::Passed;
              result.imageIO = io;
              return result;
            }
            result.outcome = refusal.empty() ? CheckedImageFile::NoImageIO : CheckedImageFile::Refused;
            result.reason = refusal.empty() ? "no registered image I/O of ITK reads this file" : refusal;
          }
          catch (const checks::CheckFailure &refusal)
          {
            result.outcome = CheckedImageFile::Refused;
            result.reason = refusal.what();
          }
          return result;
        }

        /** checkImageFile, with GDCM's verdict of a child process when it is known. */
        CheckedImageFile CheckImageFile(const std::string &file, const checks::DicomReading *knownReading)
        {
          CheckedImageFile result = ReadCheckedHeader(file, knownReading);
          if (result.outcome == CheckedImageFile::Passed)
          {
            result.reason = checkImageData(*result.imageIO, file);
            if (!result.reason.empty())
            {
              result.outcome = CheckedImageFile::Refused;
              result.imageIO = nullptr;
            }
          }
          return result;
        }
      } // namespace

      CheckedImageFile readCheckedHeader(const std::string &file) { return ReadCheckedHeader(file, nullptr); }

      std::string checkImageData(itk::ImageIOBase &imageIO, const std::string &file)
      {
        const FormatChecks formatChecks = ChecksOf(imageIO);
        try
        {
          checks::CheckImageHeader(imageIO, [&](itk::ImageIOBase &io, std::uint64_t bytes) {
            if (formatChecks.data != nullptr)
              formatChecks.data(io, file, bytes);
          });
        }
        catch (const checks::CheckFailure &refusal)
        {
          return refusal.what();
        }
        return "";
      }

      CheckedImageFile checkImageFile(const std::string &file) { return CheckImageFile(file, nullptr); }

      std::string numberPatternProblem(const std::string &pattern)
      {
        try
        {
          checks::CheckNumberPattern(pattern);
        }
        catch (const checks::CheckFailure &refusal)
        {
          return refusal.what();
        }
        return "";
      }

      std::string numberedFileName(const std::string &pattern, int index)
      {
        // The pattern's one conversion takes an int (ITK's name generator would pass a long).
        const int length = std::snprintf(nullptr, 0, pattern.c_str(), index);
        std::vector<char> name(static_cast<std::size_t>(std::max(length, 0)) + 1);
        std::snprintf(name.data(), name.size(), pattern.c_str(), index);
        return name.data();
      }

      NumericSeriesFiles checkNumericSeries(const std::string &pattern, unsigned int upperLimit)
      {
        NumericSeriesFiles series;
        // The names up to the first file that is missing or no regular file (a FIFO would block
        // GDCM's child). GDCM then reads them all in one child process, and each is checked in
        // turn as a single file is, so that the first problem in the order of the files is told.
        std::vector<std::string> names;
        std::string stopFile, stopReason;
        bool stopMissing = false;
        for (unsigned long long index = 1; index <= upperLimit && stopFile.empty(); ++index)
        {
          if (index > static_cast<unsigned long long>(INT_MAX))
          {
            stopFile = pattern;
            stopReason = "the files of a numeric series are numbered up to " + std::to_string(INT_MAX);
            break;
          }
          const std::string name = numberedFileName(pattern, static_cast<int>(index));
          std::error_code error;
          if (!fs::exists(name, error))
          {
            stopFile = name;
            stopMissing = true;
            break;
          }
          try
          {
            checks::RegularFileSize(name, "the file");
            names.push_back(name);
          }
          catch (const checks::CheckFailure &refusal)
          {
            stopFile = name;
            stopReason = refusal.what();
          }
        }

        std::vector<checks::DicomReading> readings;
        try
        {
          readings = checks::ReadInChildProcesses(names);
        }
        catch (const checks::CheckFailure &refusal)
        {
          series.refusedFile = pattern;
          series.reason = refusal.what();
          return series;
        }
        for (std::size_t f = 0; f < names.size(); ++f)
        {
          const CheckedImageFile checked = CheckImageFile(names[f], &readings[f]);
          if (checked.outcome != CheckedImageFile::Passed)
          {
            series.refusedFile = names[f];
            series.reason = checked.reason;
            return series;
          }
          // The series is read with the first file's image I/O, which the checks chose for each file.
          if (series.imageIO.IsNotNull() && std::strcmp(series.imageIO->GetNameOfClass(), checked.imageIO->GetNameOfClass()) != 0)
          {
            series.refusedFile = names[f];
            series.reason = std::string("its format (") + checked.imageIO->GetNameOfClass() + ") is not that of the series' first file (" +
                            series.imageIO->GetNameOfClass() + ")";
            return series;
          }
          if (series.imageIO.IsNull())
            series.imageIO = checked.imageIO;
          series.fileNames.push_back(names[f]);
        }
        if (stopMissing)
          series.missingFile = stopFile;
        else if (!stopFile.empty())
        {
          series.refusedFile = stopFile;
          series.reason = stopReason;
        }
        return series;
      }

      DicomSeriesFiles findDicomSeries(const std::string &fileName)
      {
        DicomSeriesFiles series;
        std::error_code error;
        std::string folder, name;
        if (fs::is_directory(fileName, error))
        {
          folder = fileName;
        }
        else
        {
          folder = core::FileDispatch::getPath(fileName);
          name = core::FileDispatch::getFullName(fileName);
        }
        // A bare file name lies in the working folder.
        if (folder.empty())
          folder = ".";
        if (!fs::is_directory(folder, error))
          return series;

        std::set<std::string> readable;
        try
        {
          for (const std::string &file : checks::ReadFolderInChildProcesses(folder))
            readable.insert(Normalized(file));
        }
        catch (const checks::CheckFailure &refusal)
        {
          series.refusedFile = folder;
          series.reason = refusal.what();
          return series;
        }
        catch (const fs::filesystem_error &failure)
        {
          series.refusedFile = folder;
          series.reason = "the folder cannot be listed: " + failure.code().message();
          return series;
        }

        auto names = itk::GDCMSeriesFileNames::New();
        names->SetInputDirectory(folder);
        names->SetUseSeriesDetails(true);
        std::vector<std::string> files;
        if (name.empty())
        {
          orvLogDebugStaticMacro("No file name specified. Use first DICOM series found in directory.");
          files = names->GetInputFileNames();
        }
        else
        {
          orvLogDebugStaticMacro("Checking found DICOM series");
          const std::vector<std::string> uids = names->GetSeriesUIDs();
          // The last series that holds the file wins.
          for (auto uid = uids.rbegin(); uid != uids.rend(); ++uid)
          {
            const std::vector<std::string> candidates = names->GetFileNames(*uid);
            orvLogDebugStaticMacro("Checking series: " << *uid << " (file count: " << candidates.size() << ")");
            const bool holdsFile = std::any_of(candidates.begin(), candidates.end(), [&](const std::string &candidate) {
              return core::FileDispatch::getFullName(candidate) == name;
            });
            if (holdsFile)
            {
              orvLogDebugStaticMacro("Found right series!");
              files = candidates;
              break;
            }
          }
        }

        for (const std::string &file : files)
        {
          try
          {
            checks::ReadCheckedDicomHeader(Normalized(file), readable);
          }
          catch (const checks::CheckFailure &refusal)
          {
            series.refusedFile = file;
            series.reason = refusal.what();
            return series;
          }
        }
        series.fileNames = files;
        return series;
      }

      std::string refusedFileText(const std::string &file, const std::string &reason)
      {
        return "The file cannot be read. File: " + file + "; Reason: " + reason;
      }

      std::string noNumericFilesText(const std::string &pattern, unsigned int upperLimit)
      {
        return "Image reader is not correctly configured. Preparing a series reading of a numeric source no(!) files were found. "
               "Pattern: " +
               pattern + "; upperSeriesLimit: " + std::to_string(upperLimit);
      }

      std::string missingNumericFileText(const std::string &pattern, unsigned int upperLimit, const std::string &file)
      {
        return "Image reader is not correctly configured. A file of the numeric series does not exist. Pattern: " + pattern +
               "; upperSeriesLimit: " + std::to_string(upperLimit) + "; missing file: " + file;
      }
    } // namespace filechecks
  } // namespace io
} // namespace orv
