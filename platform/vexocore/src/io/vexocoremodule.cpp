/*
 * Creates the toolkit's own readers and image formats when the module loads, registers each with
 * the module's context, and withdraws them in reverse order at unload.
 */
#include "vexodicomimagereader.h"
#include "vexoitkimageio.h"
#include "vexopointsetreader.h"
#include "vexoprojectfilereader.h"

#include <usmoduleactivator.h>
#include <usmoduleinitialization.h>

#include <memory>
#include <vector>

namespace vexo
{
  namespace
  {
    /** Registers the toolkit's own file services while the library is loaded; deleting them at
     *  unload removes their registrations. */
    class CoreModuleActivator : public us::ModuleActivator
    {
    public:
      void Load(us::ModuleContext *context) override
      {
        for (const ItkImageIO::Format &format : ItkImageIO::BuiltInFormats())
        {
          // Each object is registered by its address, so it lives on the heap: growing the vector
          // moves only the pointers.
          m_ImageIOs.push_back(std::make_unique<ItkImageIO>(format));
          m_ImageIOs.back()->RegisterService(context);
        }
        m_DicomReader = std::make_unique<DicomImageReader>();
        m_DicomReader->RegisterService(context);
        m_PointSetReader.RegisterService(context);
        m_ProjectFileReader.RegisterService(context);
      }

      void Unload(us::ModuleContext *) override
      {
        // These two are members that live on after Unload, so they are unregistered explicitly;
        // the DICOM reader and the image formats are withdrawn by their destructors.
        m_ProjectFileReader.UnregisterService();
        m_PointSetReader.UnregisterService();
        m_DicomReader.reset();
        m_ImageIOs.clear();
      }

    private:
      std::vector<std::unique_ptr<ItkImageIO>> m_ImageIOs;
      std::unique_ptr<DicomImageReader> m_DicomReader;
      PointSetReader m_PointSetReader;
      ProjectFileReader m_ProjectFileReader;
    };
  } // namespace
} // namespace vexo

US_EXPORT_MODULE_ACTIVATOR(vexo::CoreModuleActivator)
US_INITIALIZE_MODULE("VexoCore")
