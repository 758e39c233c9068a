/*
 * Checks that the module's services are in the registry once the library is loaded, and that an
 * activator adds and removes exactly one of each. Services are counted by interface and
 * description, so the tests need no access to the activator's members. The second test builds on
 * the first one's state: it starts from one service of each kind and must leave it so.
 */
#include "vexomoduleactivator.h"

#include <usmoduleregistry.h>
#include <usserviceregistry.h>

#include <gtest/gtest.h>

namespace
{
  /** How many services of interface I carry the description. */
  template <class I>
  int Services(const std::string &description)
  {
    int count = 0;
    // A reference whose service cannot be fetched gives a null pointer and is not counted.
    for (const auto &reference : us::ServiceRegistry::Instance().GetServiceReferences<I>())
      if (I *service = us::ServiceRegistry::Instance().GetService(reference))
        count += service->GetDescription() == description ? 1 : 0;
    return count;
  }

  TEST(ModuleActivator, TheLoadedLibraryHasStartedItsServices)
  {
    const us::Module *module = us::ModuleRegistry::GetModule("VexoCLVigraRandomForest");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Services<vexo::IFileReader>("Vigra Random Forest"), 1);
    EXPECT_EQ(Services<vexo::IFileWriter>("Vigra Random Forest"), 1);
    EXPECT_EQ(Services<vexo::IFileReader>("QUO LabelSetImage"), 1);
    // The description alone does not tell who registered the reader; the reference must also point
    // to this module.
    for (const auto &reference : us::ServiceRegistry::Instance().GetServiceReferences<vexo::IFileReader>())
      if (us::ServiceRegistry::Instance().GetService(reference)->GetDescription() == "Vigra Random Forest")
        EXPECT_EQ(reference.GetModule(), module);
  }

  TEST(ModuleActivator, StartAndStopCreateAndDeleteOneOfEachService)
  {
    // This activator works beside the one the library started with, so each count goes from 1 to 2
    // and back to 1.
    vexo::ModuleActivator activator;
    activator.Load(nullptr);
    EXPECT_EQ(Services<vexo::IFileReader>("Vigra Random Forest"), 2);
    EXPECT_EQ(Services<vexo::IFileWriter>("Vigra Random Forest"), 2);
    EXPECT_EQ(Services<vexo::IFileReader>("QUO LabelSetImage"), 2);
    activator.Unload(nullptr);
    EXPECT_EQ(Services<vexo::IFileReader>("Vigra Random Forest"), 1);
    EXPECT_EQ(Services<vexo::IFileWriter>("Vigra Random Forest"), 1);
    EXPECT_EQ(Services<vexo::IFileReader>("QUO LabelSetImage"), 1);
    activator.Unload(nullptr); // nothing left to delete
    EXPECT_EQ(Services<vexo::IFileReader>("QUO LabelSetImage"), 1);
  }
} // namespace
