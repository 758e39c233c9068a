#include "usmodule.h"
#include "usmoduleregistry.h"

#include <gtest/gtest.h>

#include <string>

#include "vexoarithmeticoperation.h"

namespace
{
  TEST(VexoBasicImageProcessingModule, IsRegisteredUnderTheLibrarysName)
  {
    // Taking an address of the library makes sure the linker keeps it.
    volatile auto keep = &vexo::ArithmeticOperation::Abs;
    (void)keep;
    us::Module *module = us::ModuleRegistry::GetModule("VexoBasicImageProcessing");
    ASSERT_NE(module, nullptr);
    const std::string location = module->GetLocation();
    EXPECT_NE(location.find("libVexoBasicImageProcessing.so"), std::string::npos) << location;
  }
} // namespace
