#include "vexomoduleactivator.h"

namespace vexo
{
  void ModuleActivator::Load(us::ModuleContext *)
  {
    // Each service registers itself in this library's module context as it is constructed.
    m_ForestFileIO = std::make_unique<RandomForestFileIO>();
    m_LsetReader = std::make_unique<DummyLsetFileReader>();
  }

  void ModuleActivator::Unload(us::ModuleContext *)
  {
    m_ForestFileIO.reset();
    m_LsetReader.reset();
  }
} // namespace vexo
