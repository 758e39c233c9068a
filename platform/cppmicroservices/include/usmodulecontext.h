#ifndef USMODULECONTEXT_H
#define USMODULECONTEXT_H

#include "usserviceregistry.h"

#include <string>
#include <vector>

namespace us
{

class Module;

/**
 * A module's access to the service registry. Services registered here belong to the module
 * and are unregistered with it. Owned by its Module.
 */
class ModuleContext
{
public:
  ModuleContext(const ModuleContext&) = delete;
  ModuleContext& operator=(const ModuleContext&) = delete;

  Module* GetModule() const { return m_Module; }

  ServiceRegistrationBase RegisterService(const std::string& interfaceName,
                                          void* service,
                                          const ServiceProperties& properties = ServiceProperties())
  {
    return ServiceRegistry::Instance().RegisterService(interfaceName, service, properties, m_Module);
  }

  /** Give I explicitly when service points to a class derived from the interface. */
  template <class I>
  ServiceRegistration<I> RegisterService(I* service, const ServiceProperties& properties = ServiceProperties())
  {
    return ServiceRegistry::Instance().RegisterService<I>(service, properties, m_Module);
  }

  template <class I>
  std::vector<ServiceReference<I>> GetServiceReferences() const
  {
    return ServiceRegistry::Instance().GetServiceReferences<I>();
  }

  /** The first reference in look-up order, or an invalid one. */
  template <class I>
  ServiceReference<I> GetServiceReference() const
  {
    std::vector<ServiceReference<I>> references = GetServiceReferences<I>();
    return references.empty() ? ServiceReference<I>() : references.front();
  }

  template <class I>
  I* GetService(const ServiceReference<I>& reference) const
  {
    return ServiceRegistry::Instance().GetService(reference);
  }

  void* GetService(const ServiceReferenceBase& reference) const
  {
    return ServiceRegistry::Instance().GetService(reference);
  }

private:
  friend class Module;
  explicit ModuleContext(Module* module) : m_Module(module) {}

  Module* m_Module;
};

} // namespace us

#endif
