// Fuzz target of image loading: each input is one file, its first byte choosing the file name's
// extension (and so the reader), the rest its content. Loading may refuse the file with
// vexo::Exception; anything else (a crash, an abort, a hang, a huge allocation, another exception)
// is a finding. Built with clang's libFuzzer only when VEXO_BUILD_FUZZERS is on; run it with
// scripts/fuzz-image-loading.sh.
//
// With the environment variable VEXO_FUZZ_SEEDS set to a folder, the program writes a starting
// corpus there instead (valid files of every format and the damaged files of the loader's tests)
// and ends.

#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexohostilefiles.h"
#include "vexoioutil.h"

#include <gdcmTrace.h>
#include <itkObject.h>
#include <nifti1_io.h>
#include <usmoduleinitialization.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

US_INITIALIZE_MODULE("main")

namespace
{
  namespace fs = std::filesystem;

  /** File names by the first byte of an input; "input" has no extension, so only readers that
   *  recognise content (DICOM) are asked. */
  const std::vector<std::string> &Names()
  {
    static const std::vector<std::string> names = {"input.nrrd", "input.nhdr", "input.nii", "input.nii.gz", "input.mha",
                                                   "input.mhd",  "input.png",  "input.jpg", "input.bmp",    "input.tif",
                                                   "input.dcm",  "input"};
    return names;
  }

  /** The folder of this process' inputs, with a data file that detached headers may name. */
  const fs::path &Folder()
  {
    static const fs::path folder = [] {
      const fs::path path = fs::temp_directory_path() / ("vexo-image-fuzz-" + std::to_string(::getpid()));
      fs::create_directories(path);
      vexo_hostile::WriteBytes(path / "data.raw", vexo_hostile::Garbage(256));
      return path;
    }();
    return folder;
  }

  std::size_t NameIndex(const fs::path &file)
  {
    const std::string name = file.filename().string();
    for (std::size_t i = Names().size(); i-- > 0;)
    {
      const std::string extension = Names()[i].substr(5); // after "input"
      if (!extension.empty() && name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        return i;
    }
    return Names().size() - 1;
  }

  /** Valid files of every format and the damaged ones, each with its selecting byte in front. */
  void WriteSeeds(const fs::path &corpus)
  {
    fs::create_directories(corpus);
    const fs::path scratch = corpus / "scratch";
    fs::create_directories(scratch);
    std::vector<fs::path> files;
    for (const vexo_hostile::HostileFile &hostile : vexo_hostile::WriteHostileFiles(scratch))
      files.push_back(hostile.path);
    auto volume = vexo::Image::New();
    const unsigned int sizes[3] = {4, 3, 2};
    volume->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::SHORT, itk::IOPixelEnum::SCALAR, 1), 3, sizes);
    auto picture = vexo::Image::New();
    picture->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1), 2, sizes);
    for (const char *name : {"valid.nrrd", "valid.nii", "valid.nii.gz", "valid.mha", "valid.tif"})
    {
      vexo::IOUtil::Save(volume, (scratch / name).string());
      files.push_back(scratch / name);
    }
    for (const char *name : {"valid.png", "valid.jpg", "valid.bmp"})
    {
      vexo::IOUtil::Save(picture, (scratch / name).string());
      files.push_back(scratch / name);
    }
    // Detached headers that name the data file every input folder holds.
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
  }
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  // The libraries' own complaints would fill the console; their reasons reach the exceptions.
  itk::Object::GlobalWarningDisplayOff();
  gdcm::Trace::SetWarning(false);
  gdcm::Trace::SetError(false);
  gdcm::Trace::SetDebug(false);
  nifti_set_debug_level(0);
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
    vexo::IOUtil::Load(file.string());
  }
  catch (const vexo::Exception &)
  {
    // A refusal with a reason: what damaged files should get.
  }
  std::error_code ignored;
  fs::remove(file, ignored);
  return 0;
}
