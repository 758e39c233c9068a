/*
 * Holds the registered services in one map under one mutex and answers look-ups with copies. A
 * reference is a snapshot of id, interface name and properties; the object pointer is not part of
 * it and is fetched by id when asked for, so a reference that outlives its registration yields
 * null instead of an old pointer. Registration handles likewise carry just the id. Owners are
 * recorded by module id, which lets the services of one module be removed together.
 */
#include "usserviceregistry.h"

#include "usmodule.h"
#include "usmoduleregistry.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace us
{

struct ServiceRegistry::Impl
{
  struct Entry
  {
    std::string interfaceName;
    void* service;
    ServiceProperties properties;
    // 0 when the service was registered without an owner.
    long moduleId;
  };

  mutable std::mutex mutex;
  std::map<long, Entry> services; // keyed by id, so iteration is registration order
  // Starts at 1: id 0 marks an invalid reference or handle.
  long nextId = 1;

  static ServiceReferenceBase MakeReference(long id, const Entry& entry);
};

namespace
{
int RankingOf(const ServiceReferenceBase& reference)
{
  const ServiceProperties& properties = reference.GetProperties();
  auto found = properties.find(ServiceRankingKey);
  if (found == properties.end())
  {
    return 0;
  }
  // Only an exact int counts: a ranking stored as the long 10 is read as 0, like a missing one.
  const int* ranking = any_cast<int>(&found->second);
  return ranking != nullptr ? *ranking : 0;
}
} // namespace

// Reads the live entry, so callers hold the mutex.
ServiceReferenceBase ServiceRegistry::Impl::MakeReference(long id, const Entry& entry)
{
  ServiceReferenceBase reference;
  reference.m_Id = id;
  reference.m_InterfaceName = entry.interfaceName;
  reference.m_Properties = entry.properties;
  reference.m_ModuleId = entry.moduleId;
  return reference;
}

ServiceRegistry& ServiceRegistry::Instance()
{
  // Never destroyed, for the same reason as the module list: modules unregister their services
  // from static destructors.
  static ServiceRegistry* registry = new ServiceRegistry;
  return *registry;
}

ServiceRegistry::ServiceRegistry() : m_Impl(new Impl) {}

ServiceRegistry::~ServiceRegistry() = default;

ServiceRegistrationBase ServiceRegistry::RegisterService(const std::string& interfaceName,
                                                         void* service,
                                                         const ServiceProperties& properties,
                                                         Module* owner)
{
  if (service == nullptr)
  {
    throw std::invalid_argument("Cannot register a null service object for interface " + interfaceName);
  }
  if (interfaceName.empty())
  {
    throw std::invalid_argument("Cannot register a service without an interface name");
  }
  std::lock_guard<std::mutex> lock(m_Impl->mutex);
  const long id = m_Impl->nextId++;
  m_Impl->services.emplace(id, Impl::Entry{interfaceName, service, properties, owner ? owner->GetModuleId() : 0});
  return ServiceRegistrationBase(id);
}

bool ServiceRegistry::UnregisterService(long serviceId)
{
  std::lock_guard<std::mutex> lock(m_Impl->mutex);
  return m_Impl->services.erase(serviceId) > 0;
}

std::size_t ServiceRegistry::UnregisterServices(const Module* owner)
{
  if (owner == nullptr)
  {
    return 0;
  }
  const long moduleId = owner->GetModuleId();
  std::lock_guard<std::mutex> lock(m_Impl->mutex);
  std::size_t removed = 0;
  for (auto it = m_Impl->services.begin(); it != m_Impl->services.end();)
  {
    if (it->second.moduleId == moduleId)
    {
      // erase returns the next element; the erased iterator could not be advanced.
      it = m_Impl->services.erase(it);
      ++removed;
    }
    else
    {
      ++it;
    }
  }
  return removed;
}

std::vector<ServiceReferenceBase> ServiceRegistry::GetServiceReferences(const std::string& interfaceName) const
{
  std::vector<ServiceReferenceBase> references;
  {
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    for (const auto& [id, entry] : m_Impl->services)
    {
      if (entry.interfaceName == interfaceName)
      {
        references.push_back(Impl::MakeReference(id, entry));
      }
    }
  }
  // Sorted after the lock is released, on copies. Entries arrive in id order and a stable sort
  // keeps that order among equals: ids 1, 2, 3 with rankings 0, 10, 0 come out as 2, 1, 3.
  std::stable_sort(references.begin(),
                   references.end(),
                   [](const ServiceReferenceBase& a, const ServiceReferenceBase& b) { return RankingOf(a) > RankingOf(b); });
  return references;
}

ServiceReferenceBase ServiceRegistry::GetServiceReference(long serviceId) const
{
  std::lock_guard<std::mutex> lock(m_Impl->mutex);
  auto found = m_Impl->services.find(serviceId);
  return found == m_Impl->services.end() ? ServiceReferenceBase() : Impl::MakeReference(found->first, found->second);
}

void* ServiceRegistry::GetService(const ServiceReferenceBase& reference) const
{
  std::lock_guard<std::mutex> lock(m_Impl->mutex);
  // An invalid reference has id 0, which no entry has, so it ends in the null return.
  auto found = m_Impl->services.find(reference.GetServiceId());
  if (found == m_Impl->services.end() || found->second.interfaceName != reference.GetInterfaceName())
  {
    return nullptr;
  }
  return found->second.service;
}

std::vector<void*> ServiceRegistry::GetServiceObjects(const std::string& interfaceName) const
{
  std::vector<void*> services;
  for (const ServiceReferenceBase& reference : GetServiceReferences(interfaceName))
  {
    // The lock was released after the references were taken, so a service may have been
    // unregistered since; it is left out.
    if (void* service = GetService(reference))
    {
      services.push_back(service);
    }
  }
  return services;
}

Any ServiceReferenceBase::GetProperty(const std::string& key) const
{
  auto found = m_Properties.find(key);
  return found == m_Properties.end() ? Any() : found->second;
}

Module* ServiceReferenceBase::GetModule() const
{
  // Module ids are not reused, so a late look-up gives nullptr, not a newer module.
  return m_ModuleId != 0 ? ModuleRegistry::GetModule(m_ModuleId) : nullptr;
}

ServiceReferenceBase ServiceRegistrationBase::GetReference() const
{
  return ServiceRegistry::Instance().GetServiceReference(m_Id);
}

void ServiceRegistrationBase::Unregister()
{
  // m_Id is kept, so the handle still tests true afterwards and a second call finds nothing to
  // erase.
  if (m_Id != 0)
  {
    ServiceRegistry::Instance().UnregisterService(m_Id);
  }
}

} // namespace us
