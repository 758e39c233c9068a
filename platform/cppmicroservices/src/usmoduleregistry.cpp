/*
 * Keeps the process-wide list of modules and takes each module from load to unload. A registrar
 * built while its module loads finds the module's file and registers it; Start then creates the
 * activator and hands it the module's context. The registrar's destructor withdraws the services,
 * unloads the activator and unregisters the module, in that order. The list has its own mutex,
 * which is not held while an activator runs.
 */
#include "usmoduleregistry.h"

#include "usmodulecontext.h"
#include "usmoduleinitialization.h"
#include "usserviceregistry.h"

#include <dlfcn.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <mutex>
#include <utility>

namespace us
{

namespace
{
struct ModuleList
{
  std::mutex mutex;
  std::vector<Module*> modules;
  // Starts at 1 because the service registry records 0 for a service without an owner.
  long nextId = 1;
};

// Never destroyed: modules unregister from static destructors whose order across shared
// libraries is not under our control.
ModuleList& Modules()
{
  static ModuleList* list = new ModuleList;
  return *list;
}
} // namespace

Module::Module(long id, ModuleInfo info) : m_Id(id), m_Info(std::move(info)), m_Context(new ModuleContext(this)) {}

Module::~Module() = default;

Module* ModuleRegistry::Register(const ModuleInfo& info)
{
  ModuleList& list = Modules();
  std::lock_guard<std::mutex> lock(list.mutex);
  Module* module = new Module(list.nextId++, info);
  list.modules.push_back(module);
  return module;
}

void ModuleRegistry::Unregister(Module* module)
{
  if (module == nullptr)
  {
    return;
  }
  {
    // The lock ends with this block, so it is not held while the service registry takes its own
    // mutex.
    ModuleList& list = Modules();
    std::lock_guard<std::mutex> lock(list.mutex);
    auto found = std::find(list.modules.begin(), list.modules.end(), module);
    if (found == list.modules.end())
    {
      return;
    }
    list.modules.erase(found);
  }
  // Must precede the delete: the module's id is read from it to find its services.
  ServiceRegistry::Instance().UnregisterServices(module);
  delete module;
}

std::vector<Module*> ModuleRegistry::GetModules()
{
  ModuleList& list = Modules();
  std::lock_guard<std::mutex> lock(list.mutex);
  return list.modules;
}

Module* ModuleRegistry::GetModule(long id)
{
  ModuleList& list = Modules();
  std::lock_guard<std::mutex> lock(list.mutex);
  for (Module* module : list.modules)
  {
    if (module->GetModuleId() == id)
    {
      return module;
    }
  }
  return nullptr;
}

Module* ModuleRegistry::GetModule(const std::string& name)
{
  ModuleList& list = Modules();
  std::lock_guard<std::mutex> lock(list.mutex);
  // The list is in registration order: with ids 1 and 4 both named "main", 1 is returned until it
  // unregisters, then 4.
  for (Module* module : list.modules)
  {
    if (module->GetName() == name)
    {
      return module;
    }
  }
  return nullptr;
}

namespace detail
{

namespace
{
std::string LocationOf(const void* addressInModule)
{
  Dl_info info;
  // dladdr returns 0 when the address lies in no loaded object; the location then stays empty.
  if (addressInModule != nullptr && dladdr(addressInModule, &info) != 0 && info.dli_fname != nullptr)
  {
    return info.dli_fname;
  }
  return std::string();
}
} // namespace

ModuleRegistrar::ModuleRegistrar(const char* name, const void* addressInModule)
{
  ModuleInfo info;
  info.name = name != nullptr ? name : "";
  info.location = LocationOf(addressInModule);
  m_Module = ModuleRegistry::Register(info);
}

ModuleRegistrar::~ModuleRegistrar()
{
  // Services go first: an activator may delete its service objects in Unload without having
  // kept their registrations, and no one may find them after that.
  ServiceRegistry::Instance().UnregisterServices(m_Module);
  if (m_Activator != nullptr)
  {
    // An exception leaving this destructor would end the process, so it is caught here and the
    // steps below still run.
    try
    {
      m_Activator->Unload(GetContext());
    }
    catch (const std::exception& e)
    {
      std::cerr << "Module \"" << m_Module->GetName() << "\": activator failed to unload: " << e.what() << '\n';
    }
    catch (...)
    {
      std::cerr << "Module \"" << m_Module->GetName() << "\": activator failed to unload\n";
    }
    delete m_Activator;
    m_Activator = nullptr;
  }
  ModuleRegistry::Unregister(m_Module);
  m_Module = nullptr;
}

void ModuleRegistrar::Start(ModuleActivator* (*activatorFactory)())
{
  if (activatorFactory == nullptr || m_Started)
  {
    return;
  }
  // Set before the factory runs, so a failed load is not tried again.
  m_Started = true;
  // Runs while the module loads, before main: a failure is reported and the module stays
  // registered without its activator instead of ending the process.
  try
  {
    m_Activator = activatorFactory();
    if (m_Activator != nullptr)
    {
      m_Activator->Load(GetContext());
    }
  }
  catch (const std::exception& e)
  {
    std::cerr << "Module \"" << m_Module->GetName() << "\": activator failed to load: " << e.what() << '\n';
    // Still null if the factory itself threw, and deleting null does nothing.
    delete m_Activator;
    m_Activator = nullptr;
  }
  catch (...)
  {
    std::cerr << "Module \"" << m_Module->GetName() << "\": activator failed to load\n";
    delete m_Activator;
    m_Activator = nullptr;
  }
}

ModuleContext* ModuleRegistrar::GetContext() const
{
  return m_Module != nullptr ? m_Module->GetModuleContext() : nullptr;
}

} // namespace detail
} // namespace us
