#ifndef VEXOREGISTRATIONHELPER_H
#define VEXOREGISTRATIONHELPER_H

#include "orvregistrationbase.h"
#include "vexodatanode.h"

namespace vexo
{
  /** Questions about registration nodes: nodes whose data is a vexo::ORVRegistrationWrapper. */
  class VEXORegistrationHelper
  {
  public:
    /** True when `node` holds a registration wrapper; false for null. */
    static bool IsRegNode(const DataNode *node);
    /** The registration a registration node holds; null for another node, null or a wrapper
     *  without registration. */
    static const orv::core::RegistrationBase *GetRegistration(const DataNode *node);
  };
} // namespace vexo

#endif
