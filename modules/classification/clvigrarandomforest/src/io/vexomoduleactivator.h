#ifndef VEXOMODULEACTIVATOR_H
#define VEXOMODULEACTIVATOR_H

#include <memory>

#include <usmoduleactivator.h>

#include "vexodummylsetfilereader.h"
#include "vexorandomforestfileio.h"

namespace vexo
{
  /** Start and stop of the library's module: creates the ".forest" file service and the label-set
   *  reader, which register themselves with the I/O facade, and deletes them again. Hidden, as every
   *  module may have an activator of this name. */
  class __attribute__((visibility("hidden"))) ModuleActivator : public us::ModuleActivator
  {
  public:
    void Load(us::ModuleContext *context) override;
    /** Deletes the forest file service first; a missing one is skipped. */
    void Unload(us::ModuleContext *context) override;

  private:
    std::unique_ptr<RandomForestFileIO> m_ForestFileIO;
    std::unique_ptr<DummyLsetFileReader> m_LsetReader;
  };
} // namespace vexo

#endif
