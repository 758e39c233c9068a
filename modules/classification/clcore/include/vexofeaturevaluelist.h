#ifndef VEXOFEATUREVALUELIST_H
#define VEXOFEATUREVALUELIST_H

#include <string>
#include <utility>
#include <vector>

namespace vexo
{
  /** Feature results: pairs of feature name (class prefix and the feature's own name) and value. */
  using FeatureValueList = std::vector<std::pair<std::string, double>>;
} // namespace vexo

#endif
