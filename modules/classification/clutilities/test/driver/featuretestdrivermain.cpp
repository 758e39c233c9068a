// VexoCLFeatureTestDriver: runs the feature classes on one image and mask and writes their table.

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "featuretestdriver.h"
#include "usmoduleinitialization.h"

#ifdef FEATURE_TEST_DRIVER_WITH_PROBE
#include "probefeature.h"
#endif

US_INITIALIZE_MODULE("main")

int main(int argc, char *argv[])
{
  try
  {
    featuretestdriver::FeatureClassList classes = featuretestdriver::FeatureClasses();
#ifdef FEATURE_TEST_DRIVER_WITH_PROBE
    // The driver's own tests need a class before the library has one.
    classes.push_back(featuretestdriver::ProbeFeature::New().GetPointer());
#endif
    return featuretestdriver::Run(std::vector<std::string>(argv, argv + argc), classes, std::cout);
  }
  catch (const std::exception &error)
  {
    std::cerr << "Error: " << error.what() << std::endl;
  }
  catch (...)
  {
    std::cerr << "Error: unknown exception" << std::endl;
  }
  return EXIT_FAILURE;
}
