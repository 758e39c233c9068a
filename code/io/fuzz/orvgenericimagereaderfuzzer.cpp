// Fuzz target of the generic image reader: each input is one file, its first byte choosing the file
// name (and so the formats whose probes look at it), the rest its content. The reader may refuse
// the file with orv::core::ExceptionObject; anything else (a crash, an abort, a hang, a huge
// allocation, another exception) is a finding. Built with clang's libFuzzer only when
// VEXO_BUILD_FUZZERS is on; run it with scripts/fuzz-image-loading.sh.
//
// With the environment variable VEXO_FUZZ_SEEDS set to a folder, the program writes a starting
// corpus there instead (a valid file of every format ITK writes, and the damaged files of the
// loaders' tests) and ends.

#include "orvexceptionobject.h"
#include "orvgenericimagereader.h"
#include "orvlogbook.h"
#include "vexohostilefiles.h"

#include <gdcmTrace.h>
#include <itkImage.h>
#include <itkImageFileWriter.h>
#include <itkObject.h>
#include <nifti1_io.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace
{
  namespace fs = std::filesystem;

  /** File names by the first byte of an input. "input" has no extension, so only the formats that
   *  recognise content (DICOM, TIFF, GE) look at it. */
  const std::vector<std::string> &Names()
  {
    static const std::vector<std::string> names = {"input.nrrd", "input.nhdr", "input.nii", "input.nii.gz", "input.hdr", "input.mha",
                                                   "input.mhd",  "input.png",  "input.jpg", "input.bmp",    "input.tif", "input.dcm",
                                                   "input.pic",  "input.gipl", "input.h5",  "input.lsm",    "input.mnc", "input.mrc",
                                                   "input.spr",  "input.vtk",  "input"};
    return names;
  }

  /** The folder of this process' inputs, with the data files that detached headers may name. */
  const fs::path &Folder()
  {
    static const fs::path folder = [] {
      const fs::path path = fs::temp_directory_path() / ("orv-image-fuzz-" + std::to_string(::getpid()));
      fs::create_directories(path);
      for (const char *data : {"data.raw", "input.raw", "input.img", "input.sdt"})
        vexo_hostile::WriteBytes(path / data, vexo_hostile::Garbage(256));
      return path;
    }();
    return folder;
  }

  std::size_t NameIndex(const fs::path &file)
  {
    const std::string name = file.filename().string();
    std::size_t best = Names().size() - 1; // "input": no extension
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i + 1 < Names().size(); ++i)
    {
      const std::string extension = Names()[i].substr(5); // after "input"
      if (extension.size() > bestLength && name.size() > extension.size() &&
          name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
      {
        best = i;
        bestLength = extension.size();
      }
    }
    return best;
  }

  template <class ImageType>
  void WriteValid(const typename ImageType::Pointer &image, const fs::path &path, std::vector<fs::path> &files)
  {
    try
    {
      auto writer = itk::ImageFileWriter<ImageType>::New();
      writer->SetInput(image);
      writer->SetFileName(path.string());
      writer->Update();
      files.push_back(path);
    }
    catch (const itk::ExceptionObject &error)
    {
      std::cerr << "No seed " << path.filename() << ": " << error.GetDescription() << "\n";
    }
  }

  /** A valid file of every format ITK writes and the damaged ones, each with its selecting byte
   *  in front. */
  void WriteSeeds(const fs::path &corpus)
  {
    fs::create_directories(corpus);
    const fs::path scratch = corpus / "scratch";
    fs::create_directories(scratch);
    std::vector<fs::path> files;
    for (const vexo_hostile::HostileFile &hostile : vexo_hostile::WriteHostileFiles(scratch))
      files.push_back(hostile.path);

    using Volume = itk::Image<short, 3>;
    using Picture = itk::Image<unsigned char, 2>;
    auto volume = Volume::New();
    volume->SetRegions(itk::Size<3>{{4, 3, 2}});
    volume->Allocate();
    volume->FillBuffer(7);
    auto picture = Picture::New();
    picture->SetRegions(itk::Size<2>{{4, 3}});
    picture->Allocate();
    picture->FillBuffer(7);
    for (const char *name : {"valid.nrrd", "valid.nii", "valid.nii.gz", "valid.hdr", "valid.mha", "valid.tif", "valid.gipl", "valid.h5",
                             "valid.mnc", "valid.mrc", "valid.spr", "valid.vtk"})
      WriteValid<Volume>(volume, scratch / name, files);
    for (const char *name : {"valid.png", "valid.jpg", "valid.bmp", "valid.pic", "valid.dcm", "valid.lsm"})
      WriteValid<Picture>(picture, scratch / name, files);
    // Detached headers that name data files every input folder holds.
    vexo_hostile::WriteBytes(scratch / "valid.nhdr", vexo_hostile::NrrdHeader("data file: data.raw\n"));
    vexo_hostile::WriteBytes(scratch / "valid.mhd", vexo_hostile::MetaImageFile("", "data.raw", ""));
    files.push_back(scratch / "valid.nhdr");
    files.push_back(scratch / "valid.mhd");

    int count = 0;
    for (const fs::path &file : files)
    {
      if (!fs::is_regular_file(file))
        continue;
      const std::string selector(1, static_cast<char>(NameIndex(file)));
      vexo_hostile::WriteBytes(corpus / ("seed-" + std::to_string(count++)), selector + vexo_hostile::ReadBytes(file));
    }
    fs::remove_all(scratch);
    std::cerr << count << " seeds in " << corpus << "\n";
  }
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  // The libraries' own complaints would fill the console; their reasons reach the exceptions,
  // which the framework also writes into its log.
  itk::Object::GlobalWarningDisplayOff();
  gdcm::Trace::SetWarning(false);
  gdcm::Trace::SetError(false);
  gdcm::Trace::SetDebug(false);
  nifti_set_debug_level(0);
  orv::core::Logbook::setDefaultLogFileName("/dev/null");
  orv::core::Logbook::setLogbookToCriticalMode();
  if (const char *seeds = std::getenv("VEXO_FUZZ_SEEDS"))
  {
    WriteSeeds(seeds);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size == 0)
    return 0;
  const fs::path file = Folder() / Names()[data[0] % Names().size()];
  vexo_hostile::WriteBytes(file, std::string(reinterpret_cast<const char *>(data) + 1, size - 1));
  try
  {
    auto reader = orv::io::GenericImageReader::New();
    reader->setFileName(file.string());
    unsigned int dimension = 0;
    itk::IOPixelEnum pixelType{};
    itk::IOComponentEnum componentType{};
    reader->GetOutput(dimension, pixelType, componentType);
  }
  catch (const orv::core::ExceptionObject &)
  {
    // A refusal that names the file: what damaged files should get.
  }
  std::error_code ignored;
  fs::remove(file, ignored);
  return 0;
}
