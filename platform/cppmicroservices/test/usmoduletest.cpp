/*
 * Runs the module and service registries in one process, with one test library linked in and
 * another loaded by dlopen. The registries are shared by the whole process, so the tests see each
 * other's leftovers: library A's greeter stays registered throughout and appears as "A" in the
 * expected lists. Tests therefore take back what they register, either by the registration handle
 * or by unregistering the owning module. Services are plain pointers to local objects, which must
 * outlive their registration.
 */
#include "ustestinterfaces.h"

#include "usgetmodulecontext.h"
#include "usmodule.h"
#include "usmodulecontext.h"
#include "usmoduleregistry.h"
#include "usserviceregistry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

class Greeter : public ITestGreeter
{
public:
  explicit Greeter(std::string text) : m_Text(std::move(text)) {}
  std::string Greet() const override { return m_Text; }

private:
  std::string m_Text;
};

// Keeps the order in which the registry returns the services, so a comparison with a list of texts
// also checks the ranking.
std::vector<std::string> Greetings()
{
  std::vector<std::string> texts;
  for (ITestGreeter* greeter : us::ServiceRegistry::Instance().GetServices<ITestGreeter>())
  {
    texts.push_back(greeter->Greet());
  }
  return texts;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
  // The size test must come first: with a text of 2 and a suffix of 6 characters the unsigned
  // subtraction would wrap round.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(UsModule, EachModuleGetsItsOwnContextFromGetModuleContext)
{
  us::ModuleContext* mainContext = us::GetModuleContext();
  // The library makes the same call as the line above, but from its own code, so the result must
  // be its own context.
  us::ModuleContext* libraryContext = UsTestLibraryAContext();
  ASSERT_NE(mainContext, nullptr);
  ASSERT_NE(libraryContext, nullptr);
  EXPECT_NE(mainContext, libraryContext);
  EXPECT_EQ(mainContext->GetModule()->GetName(), "main");
  EXPECT_EQ(libraryContext->GetModule()->GetName(), "usTestLibraryA");
  // Only the end is compared, because the folder depends on where the library was built.
  EXPECT_TRUE(EndsWith(libraryContext->GetModule()->GetLocation(), "libusTestLibraryA.so"))
    << libraryContext->GetModule()->GetLocation();

  EXPECT_EQ(us::ModuleRegistry::GetModule("main"), mainContext->GetModule());
  EXPECT_EQ(us::ModuleRegistry::GetModule("usTestLibraryA"), libraryContext->GetModule());
  EXPECT_EQ(us::ModuleRegistry::GetModule(libraryContext->GetModule()->GetModuleId()), libraryContext->GetModule());
}

TEST(UsModule, ActivatorOfALinkedLibraryRegisteredItsServiceAtLoad)
{
  const std::vector<us::ServiceReference<ITestGreeter>> references =
    us::GetModuleContext()->GetServiceReferences<ITestGreeter>();
  // Exactly one greeter holds only while no other test has left one registered.
  ASSERT_EQ(references.size(), 1u);
  EXPECT_EQ(references[0].GetModule()->GetName(), "usTestLibraryA");
  // The cast needs the exact stored type; the library's activator stores the ranking as an int.
  EXPECT_EQ(us::any_cast<int>(references[0].GetProperty(us::ServiceRankingKey)), 5);
  EXPECT_EQ(us::GetModuleContext()->GetService(references[0])->Greet(), "A");
}

TEST(UsModule, ManualRegistrationsAreListedInOrderAndLookedUpByName)
{
  us::Module* first = us::ModuleRegistry::Register({"usFirst", "/tmp/first.so"});
  us::Module* second = us::ModuleRegistry::Register({"usSecond", ""});
  EXPECT_LT(first->GetModuleId(), second->GetModuleId());
  EXPECT_EQ(first->GetLocation(), "/tmp/first.so");
  EXPECT_NE(first->GetModuleContext(), second->GetModuleContext());
  EXPECT_EQ(first->GetModuleContext()->GetModule(), first);

  std::vector<us::Module*> modules = us::ModuleRegistry::GetModules();
  // A module that is not listed gets the position past the end, so the check of first against
  // second fails if first is missing.
  auto positionOf = [&](us::Module* m) { return std::find(modules.begin(), modules.end(), m) - modules.begin(); };
  EXPECT_LT(positionOf(us::ModuleRegistry::GetModule("main")), positionOf(first)); // registered before main() ran
  EXPECT_LT(positionOf(first), positionOf(second));
  EXPECT_EQ(us::ModuleRegistry::GetModule("usSecond"), second);

  // Read while the module is still registered, since the pointer is not to be used after
  // Unregister.
  const long firstId = first->GetModuleId();
  us::ModuleRegistry::Unregister(first);
  us::ModuleRegistry::Unregister(second);
  EXPECT_EQ(us::ModuleRegistry::GetModule("usFirst"), nullptr);
  EXPECT_EQ(us::ModuleRegistry::GetModule(firstId), nullptr);
  us::ModuleRegistry::Unregister(nullptr); // ignored
}

TEST(UsServiceRegistry, RegisterFindAndUnregisterByInterface)
{
  us::Module* owner = us::ModuleRegistry::Register({"usOwner", ""});
  Greeter low("low"), high("high"), later("later");
  // Ranking 5 of library A's greeter sorts it between "high" (9) and the unranked ones (0).
  us::ServiceRegistration<ITestGreeter> lowRegistration = owner->GetModuleContext()->RegisterService<ITestGreeter>(&low);
  owner->GetModuleContext()->RegisterService<ITestGreeter>(&high, {{us::ServiceRankingKey, us::Any(9)}});
  // Registered at the registry itself and not through a module's context, so unregistering the
  // owner below leaves it in place.
  us::ServiceRegistration<ITestGreeter> laterRegistration =
    us::ServiceRegistry::Instance().RegisterService<ITestGreeter>(&later);

  // The rankings are 9, 5, 0 and 0; of the two equal ones, the service registered earlier comes
  // first.
  EXPECT_EQ(Greetings(), (std::vector<std::string>{"high", "A", "low", "later"}));
  // Asking for a single reference gives the highest ranking, here "high" with 9, which belongs to
  // the owner module.
  EXPECT_EQ(us::GetModuleContext()->GetServiceReference<ITestGreeter>().GetModule(), owner);

  // Taken before the service goes, to show later that a stale reference gives null instead of the
  // old pointer.
  const us::ServiceReference<ITestGreeter> lowReference = lowRegistration.GetReference();
  ASSERT_TRUE(lowReference);
  lowRegistration.Unregister();
  lowRegistration.Unregister(); // second time: nothing left to do
  EXPECT_FALSE(lowRegistration.GetReference());
  EXPECT_EQ(us::ServiceRegistry::Instance().GetService(lowReference), nullptr);
  EXPECT_EQ(Greetings(), (std::vector<std::string>{"high", "A", "later"}));

  // Unregistering the module takes the services it registered with it, and only those.
  us::ModuleRegistry::Unregister(owner);
  EXPECT_EQ(Greetings(), (std::vector<std::string>{"A", "later"}));
  laterRegistration.Unregister();
  EXPECT_EQ(Greetings(), (std::vector<std::string>{"A"}));
}

TEST(UsServiceRegistry, InterfacesAreKeptApartAndBadRegistrationsRefused)
{
  struct Probe : IUnloadProbe
  {
    void Unloaded(const std::string&) override {}
  } probe;
  us::ServiceRegistration<IUnloadProbe> registration = us::GetModuleContext()->RegisterService<IUnloadProbe>(&probe);
  EXPECT_EQ(us::ServiceRegistry::Instance().GetServices<IUnloadProbe>(), std::vector<IUnloadProbe*>{&probe});
  // The probe is registered under another interface and must not turn up among the greeters.
  EXPECT_EQ(Greetings(), std::vector<std::string>{"A"});
  registration.Unregister();

  EXPECT_THROW(us::ServiceRegistry::Instance().RegisterService<ITestGreeter>(nullptr), std::invalid_argument);
  int object = 0;
  EXPECT_THROW(us::ServiceRegistry::Instance().RegisterService("", &object), std::invalid_argument);
}

TEST(UsModule, LoadingAndUnloadingALibraryStartsAndStopsItsModule)
{
  struct Probe : IUnloadProbe
  {
    // Called by library B's activator while its module is being unloaded; the lookup made here
    // records which greeters are still registered at that moment.
    void Unloaded(const std::string& name) override
    {
      unloaded.push_back(name);
      greetingsAtUnload = Greetings();
    }
    std::vector<std::string> unloaded;
    std::vector<std::string> greetingsAtUnload;
  } probe;
  us::ServiceRegistration<IUnloadProbe> probeRegistration = us::GetModuleContext()->RegisterService<IUnloadProbe>(&probe);

  // The module has to be registered and its activator run by the time dlopen returns. RTLD_LOCAL
  // keeps the library's symbols from resolving those of others.
  void* handle = dlopen(US_TEST_LIBRARY_B, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  us::Module* module = us::ModuleRegistry::GetModule("usTestLibraryB");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetLocation(), US_TEST_LIBRARY_B);
  std::vector<std::string> loaded = Greetings();
  // Sorted so that the check is about which greeters exist, not about their ranking.
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));

  // The module pointer must not be used from here on, as the module is unregistered during this
  // call.
  ASSERT_EQ(dlclose(handle), 0);
  EXPECT_EQ(us::ModuleRegistry::GetModule("usTestLibraryB"), nullptr);
  EXPECT_EQ(probe.unloaded, std::vector<std::string>{"usTestLibraryB"});
  // The library kept no registration handle: its service was gone before Unload deleted it.
  EXPECT_EQ(probe.greetingsAtUnload, std::vector<std::string>{"A"});
  EXPECT_EQ(Greetings(), std::vector<std::string>{"A"});
  // The probe is a local object, so its registration has to end before the test returns.
  probeRegistration.Unregister();
}

} // namespace
