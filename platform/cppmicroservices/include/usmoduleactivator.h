#ifndef USMODULEACTIVATOR_H
#define USMODULEACTIVATOR_H

#include "usglobalconfig.h"

namespace us
{

class ModuleContext;

/**
 * Start and stop hook of a module. A module that has one declares it once, in one of its .cpp
 * files, with US_EXPORT_MODULE_ACTIVATOR(Type); the module glue (US_INITIALIZE_MODULE) then
 * creates the activator with new and calls Load after the module is registered, and at unload
 * calls Unload, deletes the activator and only then unregisters the module.
 */
class ModuleActivator
{
public:
  virtual ~ModuleActivator() = default;
  virtual void Load(ModuleContext* context) = 0;
  virtual void Unload(ModuleContext* context) = 0;
};

} // namespace us

/** Entry through which the module glue of the same module creates its activator. */
#define US_EXPORT_MODULE_ACTIVATOR(ActivatorType)                                                  \
  extern "C" US_HIDDEN us::ModuleActivator* us_module_activator_instance()                         \
  {                                                                                                \
    return new ActivatorType();                                                                    \
  }

#endif
