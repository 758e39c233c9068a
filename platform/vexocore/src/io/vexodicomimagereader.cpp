#include "vexodicomimagereader.h"

#include "vexodicomreading.h"
#include "vexoexception.h"
#include "vexoiomimetypes.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vexo
{
  namespace
  {
    /** The DICOM module, loaded on first use from the folder of this library (never from a search
     *  path): GDCM and its dictionaries are set up only in runs that meet a DICOM candidate. */
    struct DicomModule
    {
      const DicomFunctions *functions = nullptr;
      std::string problem;

      DicomModule()
      {
        Dl_info self{};
        if (::dladdr(reinterpret_cast<void *>(&vexoDicomModuleAnchor), &self) == 0 || self.dli_fname == nullptr)
        {
          problem = "the folder of the core library is unknown";
          return;
        }
        const std::string path = (std::filesystem::path(self.dli_fname).parent_path() / VEXO_DICOM_MODULE).string();
        void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
          const char *reason = ::dlerror();
          problem = "cannot load \"" + path + "\": " + (reason ? reason : "unknown reason");
          return;
        }
        // The module stays loaded until the process ends: GDCM keeps global state.
        using Entry = const DicomFunctions *(*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(handle, "vexoDicomFunctions"));
        if (entry == nullptr)
        {
          problem = "\"" + path + "\" is no DICOM module";
          return;
        }
        functions = entry();
      }

      static void vexoDicomModuleAnchor() {}
    };

    const DicomFunctions &Dicom()
    {
      static const DicomModule module;
      if (module.functions == nullptr)
        vexoThrow() << "DICOM files cannot be read: " << module.problem;
      return *module.functions;
    }
  } // namespace

  DicomMimeType::DicomMimeType() : CustomMimeType(IOMimeTypes::DEFAULT_BASE_NAME() + ".image.dicom")
  {
    this->SetCategory("Images");
    this->SetComment("DICOM image");
    this->AddExtension("dcm");
  }

  bool DicomMimeType::AppliesByContent(const std::string &path) const
  {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
      return true;
    if (!std::filesystem::is_regular_file(path, error))
      return false;
    return Dicom().appliesByContent(path);
  }

  DicomImageReader::DicomImageReader() : AbstractFileReader(DicomMimeType(), "DICOM image") {}

  std::vector<BaseData::Pointer> DicomImageReader::Read() { return Dicom().read(this->GetInputLocation()); }
} // namespace vexo
