#ifndef USMODULE_H
#define USMODULE_H

#include "usmoduleinfo.h"

#include <memory>
#include <string>

namespace us
{

class ModuleContext;

/**
 * One registered module (a program or a shared library). Created by ModuleRegistry::Register
 * and destroyed by ModuleRegistry::Unregister; a Module pointer is valid until then.
 */
class Module
{
public:
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  /** Positive, unique for the life of the process (ids are not reused). */
  long GetModuleId() const { return m_Id; }
  const std::string& GetName() const { return m_Info.name; }
  const std::string& GetLocation() const { return m_Info.location; }
  ModuleContext* GetModuleContext() const { return m_Context.get(); }

private:
  friend class ModuleRegistry;

  Module(long id, ModuleInfo info);
  ~Module();

  long m_Id;
  ModuleInfo m_Info;
  std::unique_ptr<ModuleContext> m_Context;
};

} // namespace us

#endif
