#ifndef VEXOFILESERVICEREGISTRATION_H
#define VEXOFILESERVICEREGISTRATION_H

#include <string>

#include <usmodulecontext.h>
#include <usserviceregistry.h>

#include "vexoexception.h"

namespace vexo
{
  /** Removes the registration, if any. */
  template <class Service>
  void ClearServiceRegistration(us::ServiceRegistration<Service> &registration)
  {
    registration.Unregister();
    registration = us::ServiceRegistration<Service>();
  }

  /** Registers `service` in place of its previous registration, if any; readers and writers keep at
   *  most one. `kind` ("reader" or "writer") and `description` name it when there is no context. */
  template <class Service>
  us::ServiceRegistration<Service> ReplaceServiceRegistration(us::ServiceRegistration<Service> &registration,
                                                              us::ModuleContext *context,
                                                              Service *service,
                                                              const char *kind,
                                                              const std::string &description)
  {
    if (context == nullptr)
      vexoThrow() << "Cannot register the " << kind << " \"" << description << "\": no module context";
    ClearServiceRegistration(registration);
    registration = context->RegisterService<Service>(service);
    return registration;
  }
} // namespace vexo

#endif
