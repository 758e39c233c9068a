// Two test libraries from this source: one whose factory gives no algorithm, and (with
// ORV_TEST_WITHOUT_FACTORY) one that exports no factory at all. Not installed.

#include "orvdeployment.h"

#ifndef ORV_TEST_WITHOUT_FACTORY
ORV_DEPLOYMENT_ALGORITHM_FACTORY(algorithm) { algorithm = nullptr; }
#else
extern "C" __attribute__((visibility("default"))) int orvTestLibraryWithoutFactory() { return 1; }
#endif
