#ifndef USMODULEACTIVATOR_H
#define USMODULEACTIVATOR_H

#include "usglobalconfig.h"

namespace us
{

class ModuleContext;

/**
 * Start and stop hook of a module. A module that has one declares it once, in one of its .cpp
 * files, with US_EXPORT_MODULE_ACTIVATOR(Type) at global scope; while the module loads, the
 * activator is created with new and its Load is called (after the module is registered). At
 * unload the module's services are unregistered first, then Unload is called, the activator
 * deleted, and the module unregistered.
 */
class ModuleActivator
{
public:
  virtual ~ModuleActivator() = default;
  virtual void Load(ModuleContext* context) = 0;
  virtual void Unload(ModuleContext* context) = 0;
};

namespace detail
{
/** Defined for each module by US_INITIALIZE_MODULE: creates and loads the module's activator. */
US_HIDDEN void StartModuleActivator(ModuleActivator* (*activatorFactory)());
} // namespace detail

} // namespace us

/** Declares the module's activator; needs US_INITIALIZE_MODULE in the same module. */
#define US_EXPORT_MODULE_ACTIVATOR(ActivatorType)                                                  \
  namespace                                                                                        \
  {                                                                                                \
  us::ModuleActivator* UsCreateModuleActivator()                                                  \
  {                                                                                                \
    return new ActivatorType();                                                                    \
  }                                                                                                \
  [[maybe_unused]] const bool usModuleActivatorStarted =                                           \
    (us::detail::StartModuleActivator(&UsCreateModuleActivator), true);                            \
  }

#endif
