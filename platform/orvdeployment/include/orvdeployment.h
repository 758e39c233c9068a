#ifndef ORVDEPLOYMENT_H
#define ORVDEPLOYMENT_H

// Deployed registration algorithms: libraries named "*.orvalg.so" that export one C factory
// function. DLLDirectoryBrowser finds them in the folders its caller names, openDeploymentDLL opens
// one and getRegistrationAlgorithm creates its algorithm.
//
// An algorithm library defines the factory with ORV_DEPLOYMENT_ALGORITHM_FACTORY:
//
//   ORV_DEPLOYMENT_ALGORITHM_FACTORY(algorithm) { algorithm = MyAlgorithm::New(); }
//
// Opening a library runs its code, so a library is only ever looked for in the folders named, never
// in the working folder. Libraries are opened with RTLD_NODELETE and stay mapped until the process
// ends: a registration made by an algorithm may run library code after the handle has gone.

#include <itkLightObject.h>
#include <itkObject.h>
#include <itkObjectFactory.h>

#include <string>
#include <vector>

#include "orvalgorithmuid.h"
#include "orvregistrationalgorithmbase.h"

/** Defines the factory of an algorithm library; the body sets its argument, a
 *  RegistrationAlgorithmBase::Pointer, to a new algorithm, or leaves it empty. */
#define ORV_DEPLOYMENT_ALGORITHM_FACTORY(argument)                                                   \
  extern "C" __attribute__((visibility("default"))) void orvDeploymentCreateRegistrationAlgorithm( \
    ::orv::algorithm::RegistrationAlgorithmBase::Pointer &argument)

namespace orv
{
  namespace deployment
  {
    /** The name of the factory every algorithm library exports, and its type. */
    constexpr const char *AlgorithmFactoryName = "orvDeploymentCreateRegistrationAlgorithm";
    using AlgorithmFactoryFunction = void (*)(algorithm::RegistrationAlgorithmBase::Pointer &);
    /** The end of an algorithm library's file name. */
    constexpr const char *AlgorithmLibrarySuffix = ".orvalg.so";

    /** An opened algorithm library. The handle outlives everything made from it; releasing it
     *  closes the library, which stays mapped all the same (RTLD_NODELETE). */
    class DLLHandle : public itk::LightObject
    {
    public:
      using Self = DLLHandle;
      using Superclass = itk::LightObject;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkTypeMacro(DLLHandle, itk::LightObject);

      /** Takes over `handle`, a library opened with dlopen from `libraryFilePath`. */
      static Pointer New(void *handle, const std::string &libraryFilePath);

      const std::string &getLibraryFilePath() const { return m_LibraryFilePath; }
      void *getLibraryHandle() const { return m_Handle; }

    protected:
      DLLHandle(void *handle, std::string libraryFilePath);
      ~DLLHandle() override;

    private:
      void *m_Handle;
      std::string m_LibraryFilePath;
    };

    /** One algorithm library found by a scan: its algorithm's UID and its file. */
    class DLLInfo : public itk::LightObject
    {
    public:
      using Self = DLLInfo;
      using Superclass = itk::LightObject;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkTypeMacro(DLLInfo, itk::LightObject);

      static Pointer New(const algorithm::UID &uid, const std::string &libraryFilePath);

      const algorithm::UID &getAlgorithmUID() const { return m_UID; }
      const std::string &getLibraryFilePath() const { return m_LibraryFilePath; }

    protected:
      DLLInfo(algorithm::UID uid, std::string libraryFilePath);
      ~DLLInfo() override = default;

    private:
      algorithm::UID m_UID;
      std::string m_LibraryFilePath;
    };

    /** Finds the algorithm libraries in the folders added, in the order added; within a folder in
     *  the order of their file names. A folder given as an empty or relative text is never searched
     *  (either would name the working folder or a folder below it), nor is a missing one. Files that
     *  do not open or lack the factory are skipped with a warning naming them. A library whose
     *  factory gives no algorithm is listed under its file name. */
    class DLLDirectoryBrowser : public itk::Object
    {
    public:
      using Self = DLLDirectoryBrowser;
      using Superclass = itk::Object;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      using DLLInfoListType = std::vector<DLLInfo::Pointer>;

      itkNewMacro(Self);
      itkTypeMacro(DLLDirectoryBrowser, itk::Object);

      void addDLLSearchLocation(const std::string &folder);
      const std::vector<std::string> &getDLLSearchLocations() const { return m_SearchLocations; }

      /** Scans the folders; replaces the list. Each library is opened, asked for its algorithm's UID
       *  and closed again. */
      void update();

      const DLLInfoListType &getLibraryInfos() const { return m_LibraryInfos; }

    protected:
      DLLDirectoryBrowser() = default;
      ~DLLDirectoryBrowser() override = default;

    private:
      std::vector<std::string> m_SearchLocations;
      DLLInfoListType m_LibraryInfos;
    };

    /** The folders every program of the suite searches for algorithm libraries: the home folder
     *  (HOME) and the folder of the running program's own file, in this order; a folder that is
     *  unknown is left out. The program's file comes from the kernel (/proc/self/exe), not from the
     *  command line: a bare program name would give an empty text, which means the working folder,
     *  never searched. */
    std::vector<std::string> getDefaultAlgorithmFolders();

    /** Opens the algorithm library at `libraryFilePath` (a regular file). std::runtime_error naming
     *  the file and the reason when it cannot be opened. */
    DLLHandle::Pointer openDeploymentDLL(const std::string &libraryFilePath);

    /** The library's registration algorithm; empty when the library lacks the factory or its
     *  factory gives none. std::invalid_argument without a handle; the factory's own exceptions
     *  pass. */
    algorithm::RegistrationAlgorithmBase::Pointer getRegistrationAlgorithm(const DLLHandle *handle);
  } // namespace deployment
} // namespace orv

#endif
