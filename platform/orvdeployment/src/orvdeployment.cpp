/*
 * Finds algorithm libraries in folders, opens them with the dynamic loader and calls their
 * factory. A scan collects and sorts the matching files of each folder, opens each through
 * openDeploymentDLL, runs the factory once for the UID and lets algorithm and handle go, so a
 * DLLInfo holds only the UID and the path. To use an algorithm, a caller opens that path again and
 * passes the handle to getRegistrationAlgorithm. Both ways share FindFactory. Failures while
 * opening are exceptions, which the scan turns into warnings so that the other libraries are still
 * listed.
 */
#include "orvdeployment.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "quolog.h"

namespace orv
{
  namespace deployment
  {
    namespace
    {
      namespace fs = std::filesystem;

      std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

      // The name must be longer than the suffix, which also keeps the subtraction from wrapping.
      // The suffix has 10 characters: "a.orvalg.so" has 11 and is compared from position 1, while
      // a bare ".orvalg.so" is refused.
      bool HasLibrarySuffix(const std::string &name)
      {
        const std::string suffix = AlgorithmLibrarySuffix;
        return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
      }

      // dlsym also searches the libraries the opened one depends on, so dladdr is asked which file
      // the symbol lies in. A null result means no factory.
      AlgorithmFactoryFunction FindFactory(const DLLHandle &handle)
      {
        // Only the library's own symbol counts, not one of a library it depends on.
        void *symbol = ::dlsym(handle.getLibraryHandle(), AlgorithmFactoryName);
        Dl_info where{};
        if (symbol == nullptr || ::dladdr(symbol, &where) == 0 || where.dli_fname == nullptr)
          return nullptr;
        std::error_code error;
        // Compares the files themselves and not their texts, so a symbolic link or another
        // spelling of the path still matches. An error counts as no match.
        if (!fs::equivalent(where.dli_fname, handle.getLibraryFilePath(), error))
          return nullptr;
        return reinterpret_cast<AlgorithmFactoryFunction>(symbol);
      }

      void Warn(const std::string &text)
      {
        quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, "DLLDirectoryBrowser::update") << text;
      }
    } // namespace

    DLLHandle::DLLHandle(void *handle, std::string libraryFilePath) : m_Handle(handle), m_LibraryFilePath(std::move(libraryFilePath)) {}

    DLLHandle::~DLLHandle()
    {
      if (m_Handle != nullptr)
        ::dlclose(m_Handle);
    }

    DLLHandle::Pointer DLLHandle::New(void *handle, const std::string &libraryFilePath)
    {
      Pointer result = new DLLHandle(handle, libraryFilePath);
      // A new ITK object starts with a count of one and the smart pointer adds another. Dropping
      // the first leaves the pointer as sole owner; otherwise the destructor would never run and
      // the library never be closed.
      result->UnRegister();
      return result;
    }

    DLLInfo::DLLInfo(algorithm::UID uid, std::string libraryFilePath) : m_UID(std::move(uid)), m_LibraryFilePath(std::move(libraryFilePath)) {}

    DLLInfo::Pointer DLLInfo::New(const algorithm::UID &uid, const std::string &libraryFilePath)
    {
      Pointer result = new DLLInfo(uid, libraryFilePath);
      result->UnRegister();
      return result;
    }

    // Stores the text unchecked; update() judges it. A folder added twice is scanned twice and its
    // libraries are listed twice.
    void DLLDirectoryBrowser::addDLLSearchLocation(const std::string &folder)
    {
      m_SearchLocations.push_back(folder);
      this->Modified();
    }

    void DLLDirectoryBrowser::update()
    {
      // Filled apart and swapped in at the end, so the previous list stays whole while the scan
      // runs.
      DLLInfoListType infos;
      for (const std::string &location : m_SearchLocations)
      {
        if (location.empty())
          continue;
        const fs::path folder(location);
        if (!folder.is_absolute())
        {
          Warn("The algorithm folder " + Quoted(location) + " is not an absolute path and is not searched");
          continue;
        }
        std::error_code error;
        if (!fs::is_directory(folder, error))
          continue;

        // Collected before any is opened, because a directory is read in no defined order. After a
        // listing error, the libraries found so far are still used.
        std::vector<fs::path> libraries;
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        {
          // Separate from `error`, so one entry whose status cannot be read does not end the
          // listing.
          std::error_code statusError;
          if (HasLibrarySuffix(entry->path().filename().string()) && entry->is_regular_file(statusError))
            libraries.push_back(entry->path());
        }
        if (error)
          Warn("Cannot list the algorithm folder " + Quoted(location) + ": " + error.message());
        std::sort(libraries.begin(), libraries.end());

        for (const fs::path &library : libraries)
        {
          const std::string path = library.string();
          try
          {
            // Declared before the algorithm, so the algorithm is destroyed first even when an
            // exception leaves the block.
            DLLHandle::Pointer handle = openDeploymentDLL(path);
            const AlgorithmFactoryFunction factory = FindFactory(*handle);
            if (factory == nullptr)
            {
              Warn("The algorithm library " + Quoted(path) + " has no factory " + Quoted(AlgorithmFactoryName) + " and is skipped");
              continue;
            }
            algorithm::RegistrationAlgorithmBase::Pointer algorithm;
            factory(algorithm);
            // A library whose factory gives nothing is still an algorithm library: listed, it
            // reports at its choice that it cannot give its algorithm.
            const algorithm::UID uid = algorithm.IsNotNull() ? algorithm->getUID() : algorithm::UID(library.filename().string());
            // The UID has been copied by now, so the algorithm can go before its handle.
            algorithm = nullptr;
            infos.push_back(DLLInfo::New(uid, path));
          }
          catch (const std::exception &failure)
          {
            Warn("The algorithm library " + Quoted(path) + " is skipped: " + failure.what());
          }
        }
      }
      m_LibraryInfos.swap(infos);
      this->Modified();
    }

    std::vector<std::string> getDefaultAlgorithmFolders()
    {
      std::vector<std::string> folders;
      const char *home = std::getenv("HOME");
      // An empty HOME counts as unknown.
      if (home != nullptr && *home != '\0')
        folders.emplace_back(home);
      std::error_code error;
      const fs::path program = fs::read_symlink("/proc/self/exe", error);
      if (!error && program.has_parent_path())
        folders.push_back(program.parent_path().string());
      return folders;
    }

    DLLHandle::Pointer openDeploymentDLL(const std::string &libraryFilePath)
    {
      std::error_code error;
      // A FIFO or a device would block or be read by the loader.
      if (!fs::is_regular_file(libraryFilePath, error))
        throw std::runtime_error("Cannot open the algorithm library " + Quoted(libraryFilePath) + ": it is no regular file");
      ::dlerror();
      // RTLD_NOW makes a missing symbol fail here, with a reason, and not in a later call.
      // RTLD_LOCAL keeps apart the libraries, which all export the same factory name. The dlerror
      // call before clears any older message.
      void *handle = ::dlopen(libraryFilePath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
      if (handle == nullptr)
      {
        // Kept in a variable, since reading the message also clears it.
        const char *reason = ::dlerror();
        throw std::runtime_error("Cannot open the algorithm library " + Quoted(libraryFilePath) + ": " +
                                 (reason != nullptr ? reason : "unknown reason"));
      }
      return DLLHandle::New(handle, libraryFilePath);
    }

    algorithm::RegistrationAlgorithmBase::Pointer getRegistrationAlgorithm(const DLLHandle *handle)
    {
      if (handle == nullptr)
        throw std::invalid_argument("getRegistrationAlgorithm: no library handle given");
      algorithm::RegistrationAlgorithmBase::Pointer algorithm;
      if (const AlgorithmFactoryFunction factory = FindFactory(*handle))
        factory(algorithm);
      return algorithm;
    }
  } // namespace deployment
} // namespace orv
