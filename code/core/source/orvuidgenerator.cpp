// The registrations' UIDs come from GDCM, in a module loaded on the first UID from this library's own
// folder (never from a search path): processes that create no registration never load GDCM.
#include "orvexceptionmacros.h"
#include "orvregistrationbase.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>

namespace orv
{
  namespace core
  {
    namespace
    {
      using GenerateFunction = std::size_t (*)(char *, std::size_t);

      void UIDModuleAnchor() {}

      struct UIDModule
      {
        GenerateFunction generate = nullptr;
        std::string problem;

        UIDModule()
        {
          Dl_info self{};
          if (::dladdr(reinterpret_cast<void *>(&UIDModuleAnchor), &self) == 0 || self.dli_fname == nullptr)
          {
            problem = "the folder of ORVCore is unknown";
            return;
          }
          const std::string path = (std::filesystem::path(self.dli_fname).parent_path() / ORV_UID_MODULE).string();
          // The module stays loaded until the process ends: GDCM keeps static state.
          void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
          if (handle == nullptr)
          {
            const char *reason = ::dlerror();
            problem = "cannot load \"" + path + "\": " + (reason ? reason : "unknown reason");
            return;
          }
          generate = reinterpret_cast<GenerateFunction>(::dlsym(handle, "orvCoreGenerateUID"));
          if (generate == nullptr)
            problem = "\"" + path + "\" is no UID module";
        }
      };

      // GDCM's generator keeps static state: one UID at a time.
      std::mutex uidMutex;
    } // namespace

    std::string generateUID()
    {
      std::lock_guard<std::mutex> lock(uidMutex);
      static const UIDModule module;
      char buffer[128] = "";
      const std::size_t length = module.generate ? module.generate(buffer, sizeof(buffer)) : 0;
      if (length == 0)
        orvExceptionStaticMacro(ExceptionObject, "Error. Cannot generate a registration UID: "
                                                   << (module.generate ? "GDCM made none" : module.problem));
      return std::string(buffer, length);
    }
  } // namespace core
} // namespace orv
