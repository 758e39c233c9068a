#ifndef USSERVICEREGISTRY_H
#define USSERVICEREGISTRY_H

#include "usany.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace us
{

class Module;

/** Properties given with a service; read back through its references. */
typedef std::map<std::string, Any> ServiceProperties;

/** Optional int property; references are ordered by it, highest first (absent counts as 0). */
constexpr const char* ServiceRankingKey = "service.ranking";

/**
 * Name under which services of interface I are registered and looked up: the type's
 * (mangled) run-time name, which is the same in every module of the process.
 */
template <class I>
std::string ServiceInterfaceName()
{
  return typeid(I).name();
}

/** A registered service as seen at look-up time: id, interface, properties, owning module. */
class ServiceReferenceBase
{
public:
  /** An invalid reference. */
  ServiceReferenceBase() = default;

  /** True for a reference obtained from the registry (even if since unregistered). */
  explicit operator bool() const { return m_Id != 0; }

  long GetServiceId() const { return m_Id; }
  const std::string& GetInterfaceName() const { return m_InterfaceName; }
  const ServiceProperties& GetProperties() const { return m_Properties; }
  /** The property's value, or an empty Any. */
  Any GetProperty(const std::string& key) const;
  /** The module that registered the service while it is registered, otherwise nullptr. */
  Module* GetModule() const;

private:
  friend class ServiceRegistry;

  long m_Id = 0;
  std::string m_InterfaceName;
  ServiceProperties m_Properties;
  long m_ModuleId = 0;
};

template <class I>
class ServiceReference : public ServiceReferenceBase
{
public:
  ServiceReference() = default;
  explicit ServiceReference(const ServiceReferenceBase& base) : ServiceReferenceBase(base) {}
};

/** Handle of one registration; copies refer to the same registration. */
class ServiceRegistrationBase
{
public:
  ServiceRegistrationBase() = default;
  explicit ServiceRegistrationBase(long serviceId) : m_Id(serviceId) {}

  /** True for a handle that came from a registration (even if since unregistered). */
  explicit operator bool() const { return m_Id != 0; }
  long GetServiceId() const { return m_Id; }

  /** The service's current reference; invalid once the service is unregistered. */
  ServiceReferenceBase GetReference() const;

  /** Removes the service from the registry; nothing happens when it is already gone. */
  void Unregister();

private:
  long m_Id = 0;
};

template <class I>
class ServiceRegistration : public ServiceRegistrationBase
{
public:
  ServiceRegistration() = default;
  explicit ServiceRegistration(const ServiceRegistrationBase& base) : ServiceRegistrationBase(base) {}

  ServiceReference<I> GetReference() const { return ServiceReference<I>(ServiceRegistrationBase::GetReference()); }
};

/**
 * Process-wide registry of service objects, looked up by interface. Thread-safe.
 *
 * A service is registered as a pointer to its interface; the registry does not own it. Services
 * registered through a module's context (ModuleContext::RegisterService) belong to that module
 * and are unregistered when the module unregisters. Look-ups return services ordered by the
 * property ServiceRankingKey (highest first), then by registration order.
 *
 * Typical use, registering in one library and finding in another:
 *   us::GetModuleContext()->RegisterService<vexo::IFileReader>(this, properties);
 *   for (vexo::IFileReader* reader : us::ServiceRegistry::Instance().GetServices<vexo::IFileReader>()) ...
 */
class ServiceRegistry
{
public:
  static ServiceRegistry& Instance();

  ServiceRegistry(const ServiceRegistry&) = delete;
  ServiceRegistry& operator=(const ServiceRegistry&) = delete;

  /**
   * Registers service (not null) under interfaceName (not empty); owner may be null.
   * Throws std::invalid_argument for a null service or an empty name.
   */
  ServiceRegistrationBase RegisterService(const std::string& interfaceName,
                                          void* service,
                                          const ServiceProperties& properties = ServiceProperties(),
                                          Module* owner = nullptr);

  template <class I>
  ServiceRegistration<I> RegisterService(I* service,
                                         const ServiceProperties& properties = ServiceProperties(),
                                         Module* owner = nullptr)
  {
    return ServiceRegistration<I>(
      RegisterService(ServiceInterfaceName<I>(), static_cast<void*>(service), properties, owner));
  }

  /** False when no service has that id (any more). */
  bool UnregisterService(long serviceId);

  /** Unregisters every service the module registered; returns how many. */
  std::size_t UnregisterServices(const Module* owner);

  std::vector<ServiceReferenceBase> GetServiceReferences(const std::string& interfaceName) const;

  /** The reference of the service with that id; invalid when there is none (any more). */
  ServiceReferenceBase GetServiceReference(long serviceId) const;

  /** The service object, or nullptr when the reference is invalid or its service is gone. */
  void* GetService(const ServiceReferenceBase& reference) const;

  template <class I>
  std::vector<ServiceReference<I>> GetServiceReferences() const
  {
    std::vector<ServiceReference<I>> references;
    for (const ServiceReferenceBase& reference : GetServiceReferences(ServiceInterfaceName<I>()))
    {
      references.emplace_back(reference);
    }
    return references;
  }

  template <class I>
  I* GetService(const ServiceReference<I>& reference) const
  {
    return static_cast<I*>(GetService(static_cast<const ServiceReferenceBase&>(reference)));
  }

  /** The registered services of interface I, in look-up order. */
  template <class I>
  std::vector<I*> GetServices() const
  {
    std::vector<I*> services;
    for (void* service : GetServiceObjects(ServiceInterfaceName<I>()))
    {
      services.push_back(static_cast<I*>(service));
    }
    return services;
  }

private:
  ServiceRegistry();
  ~ServiceRegistry();

  std::vector<void*> GetServiceObjects(const std::string& interfaceName) const;

  struct Impl;
  std::unique_ptr<Impl> m_Impl;
};

} // namespace us

#endif
