// The feature classes the driver knows. Add each new feature class here.

#include "featuretestdriver.h"

namespace featuretestdriver
{
  FeatureClassList FeatureClasses()
  {
    FeatureClassList classes;
    return classes;
  }
} // namespace featuretestdriver
