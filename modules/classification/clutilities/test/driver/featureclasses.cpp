// The feature classes the driver knows. Add each new feature class here.

#include "featuretestdriver.h"
#include "vexogiffirstorderstatistics.h"

namespace featuretestdriver
{
  FeatureClassList FeatureClasses()
  {
    FeatureClassList classes;
    classes.push_back(vexo::GIFFirstOrderStatistics::New().GetPointer());
    return classes;
  }
} // namespace featuretestdriver
