#ifndef FIRSTORDERTESTHELPERS_H
#define FIRSTORDERTESTHELPERS_H

// Shared by the tests of the first-order computations and classes.

#include <map>
#include <string>

#include "vexofeaturevaluelist.h"

namespace firstordertest
{
  /** The features by name, to look values up regardless of their order. */
  inline std::map<std::string, double> ByName(const vexo::FeatureValueList &features)
  {
    std::map<std::string, double> values;
    for (const auto &feature : features)
      values[feature.first] = feature.second;
    return values;
  }
} // namespace firstordertest

#endif
