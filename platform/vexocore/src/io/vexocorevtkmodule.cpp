// The module of VexoCoreVtk: while the library is loaded, surfaces load from and save to ".vtk"
// files through the I/O facade.

#include <usmoduleactivator.h>
#include <usmoduleinitialization.h>

#include "vexosurfacevtkio.h"

namespace vexo
{
  namespace
  {
    class CoreVtkModuleActivator : public us::ModuleActivator
    {
    public:
      void Load(us::ModuleContext *context) override { m_SurfaceIO.RegisterService(context); }
      void Unload(us::ModuleContext *) override { m_SurfaceIO.UnregisterService(); }

    private:
      SurfaceVtkIO m_SurfaceIO;
    };
  } // namespace
} // namespace vexo

US_EXPORT_MODULE_ACTIVATOR(vexo::CoreVtkModuleActivator)
US_INITIALIZE_MODULE("VexoCoreVtk")
