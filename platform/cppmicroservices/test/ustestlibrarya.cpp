/*
 * A library module that registers one greeter when loaded and hands out its own module context for
 * comparison.
 */
#include "ustestinterfaces.h"

#include "usgetmodulecontext.h"
#include "usmoduleactivator.h"
#include "usmoduleinitialization.h"

namespace
{
class Greeter : public ITestGreeter
{
public:
  std::string Greet() const override { return "A"; }
};

class Activator : public us::ModuleActivator
{
public:
  void Load(us::ModuleContext* context) override
  {
    context->RegisterService<ITestGreeter>(&m_Greeter, {{us::ServiceRankingKey, us::Any(5)}});
  }
  void Unload(us::ModuleContext*) override {}

private:
  Greeter m_Greeter;
};
} // namespace

extern "C" us::ModuleContext* UsTestLibraryAContext()
{
  // Evaluated inside this library, so the caller gets the library's context, not its own.
  return us::GetModuleContext();
}

US_EXPORT_MODULE_ACTIVATOR(Activator)
US_INITIALIZE_MODULE("usTestLibraryA")
