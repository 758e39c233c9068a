#ifndef USMODULEREGISTRY_H
#define USMODULEREGISTRY_H

#include "usmodule.h"
#include "usmoduleinfo.h"

#include <string>
#include <vector>

namespace us
{

/**
 * Process-wide list of the registered modules. All functions are thread-safe.
 * Modules normally register through US_INITIALIZE_MODULE (usmoduleinitialization.h).
 */
class ModuleRegistry
{
public:
  /** Creates and records a module with the next id and its own context. */
  static Module* Register(const ModuleInfo& info);

  /**
   * Unregisters every service registered through the module's context, removes the module
   * and deletes it (with its context). A null or unknown module is ignored.
   */
  static void Unregister(Module* module);

  /** The registered modules in order of registration. */
  static std::vector<Module*> GetModules();

  /** nullptr when no such module is registered. */
  static Module* GetModule(long id);

  /** The earliest registered module of that name still registered, or nullptr. */
  static Module* GetModule(const std::string& name);
};

} // namespace us

#endif
