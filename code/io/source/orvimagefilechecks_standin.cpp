// TEMPORARY local stand-in, never committed.
#include "orvimagefilechecks.h"
#include "vexoimagefilechecks.h"
#include <itkImageIOFactory.h>
#include <filesystem>
namespace orv { namespace io { namespace filechecks {
namespace checks = vexo::imagefilechecks;
CheckedImageFile readCheckedHeader(const std::string &file)
{
  CheckedImageFile result;
  std::error_code error;
  // With the error_code overload a path whose status cannot be queried counts as not existing, so
  // it ends as Missing instead of throwing.
  if (!std::filesystem::exists(file, error)) { result.outcome = CheckedImageFile::Missing; result.reason = "missing"; return result; }
  try {
    checks::RegularFileSize(file, "the file");
    itk::ImageIOBase::Pointer io = itk::ImageIOFactory::CreateImageIO(file.c_str(), itk::IOFileModeEnum::ReadMode);
    if (io.IsNull()) { result.outcome = CheckedImageFile::NoImageIO; result.reason = "no io"; return result; }
    // The text checks must stay ahead of ReadImageInformation: a CheckFailure thrown here ends as
    // Refused, and ITK's header pass does not run on that file.
    if (std::string(io->GetNameOfClass()) == "MetaImageIO") checks::CheckMetaImageHeaderText(file);
    if (std::string(io->GetNameOfClass()) == "NrrdImageIO") checks::CheckNrrdHeaderText(file);
    io->SetFileName(file); io->ReadImageInformation();
    // The image I/O is handed over only after its header pass; on each other outcome imageIO stays
    // unset. An itk::ExceptionObject from that pass is not caught below and reaches the caller.
    result.outcome = CheckedImageFile::Passed; result.imageIO = io;
  } catch (const checks::CheckFailure &refusal) { result.outcome = CheckedImageFile::Refused; result.reason = refusal.what(); }
  return result;
}
std::string checkImageData(itk::ImageIOBase &imageIO, const std::string &file)
{
  try {
    checks::CheckImageHeader(imageIO, [&](itk::ImageIOBase &io, std::uint64_t bytes) {
      if (std::string(io.GetNameOfClass()) == "MetaImageIO") checks::CheckMetaImageData(io, file, bytes);
      else if (std::string(io.GetNameOfClass()) == "NrrdImageIO") checks::CheckNrrdData(io, file, bytes);
      else checks::CheckCompressedBound(io, file, bytes); });
  } catch (const checks::CheckFailure &refusal) { return refusal.what(); }
  // An empty text means that no check refused the data.
  return "";
}
std::string refusedFileText(const std::string &file, const std::string &reason) { return "The file cannot be read. File: " + file + "; Reason: " + reason; }
}}}
