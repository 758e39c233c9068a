#include "ustestinterfaces.h"

#include "usgetmodulecontext.h"
#include "usmoduleactivator.h"
#include "usmodule.h"
#include "usmoduleinitialization.h"

namespace
{
class Greeter : public ITestGreeter
{
public:
  std::string Greet() const override { return "B"; }
};

// Registers its greeter like a file service would: through the module's own context, without
// keeping the registration.
class Activator : public us::ModuleActivator
{
public:
  void Load(us::ModuleContext*) override { us::GetModuleContext()->RegisterService<ITestGreeter>(m_Greeter.get()); }

  void Unload(us::ModuleContext* context) override
  {
    for (IUnloadProbe* probe : us::ServiceRegistry::Instance().GetServices<IUnloadProbe>())
    {
      probe->Unloaded(context->GetModule()->GetName());
    }
    m_Greeter.reset();
  }

private:
  std::unique_ptr<Greeter> m_Greeter = std::make_unique<Greeter>();
};
} // namespace

US_INITIALIZE_MODULE("usTestLibraryB")
US_EXPORT_MODULE_ACTIVATOR(Activator)
