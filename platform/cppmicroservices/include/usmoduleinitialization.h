#ifndef USMODULEINITIALIZATION_H
#define USMODULEINITIALIZATION_H

#include "usglobalconfig.h"
#include "usgetmodulecontext.h"
#include "usmoduleactivator.h"

namespace us
{

class Module;

namespace detail
{

/** The load-time registration of one module; used only through US_INITIALIZE_MODULE. */
class ModuleRegistrar
{
public:
  /** Registers the module; addressInModule locates the file that holds the module. */
  ModuleRegistrar(const char* name, const void* addressInModule);
  /**
   * Unregisters the module's services, unloads and deletes the activator, then unregisters
   * the module (and whatever Unload registered).
   */
  ~ModuleRegistrar();

  ModuleRegistrar(const ModuleRegistrar&) = delete;
  ModuleRegistrar& operator=(const ModuleRegistrar&) = delete;

  /**
   * Creates the activator through the factory and calls its Load; later calls do nothing.
   * A failing Load is reported on standard error; the module stays registered without it.
   */
  void Start(ModuleActivator* (*activatorFactory)());

  ModuleContext* GetContext() const;

private:
  Module* m_Module = nullptr;
  ModuleActivator* m_Activator = nullptr;
  bool m_Started = false;
};

} // namespace detail
} // namespace us

/**
 * Registers the enclosing program or shared library as a module while it loads and unregisters
 * it while it unloads; defines us::GetModuleContext() for it. Use exactly once per module, in
 * one .cpp file, at global scope: US_INITIALIZE_MODULE("main") in a program,
 * US_INITIALIZE_MODULE("VexoCLCore") in the library VexoCLCore.
 */
#define US_INITIALIZE_MODULE(moduleName)                                                           \
  namespace                                                                                        \
  {                                                                                                \
  us::detail::ModuleRegistrar& UsModuleRegistrar()                                                \
  {                                                                                                \
    static us::detail::ModuleRegistrar registrar(moduleName,                                      \
                                                 reinterpret_cast<const void*>(&UsModuleRegistrar)); \
    return registrar;                                                                              \
  }                                                                                                \
  [[maybe_unused]] const bool usModuleRegistered = (UsModuleRegistrar(), true);                    \
  }                                                                                                \
  namespace us                                                                                     \
  {                                                                                                \
  US_HIDDEN ModuleContext* GetModuleContext()                                                      \
  {                                                                                                \
    return UsModuleRegistrar().GetContext();                                                       \
  }                                                                                                \
  namespace detail                                                                                 \
  {                                                                                                \
  US_HIDDEN void StartModuleActivator(ModuleActivator* (*activatorFactory)())                      \
  {                                                                                                \
    UsModuleRegistrar().Start(activatorFactory);                                                   \
  }                                                                                                \
  }                                                                                                \
  }

#endif
