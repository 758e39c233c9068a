/*
 * Compiles the 2-D projections; defined before the include to suppress extern declarations.
 */
#define VEXO_XRAY_DEFINING_INSTANCES
#include "xrayprojections.hxx"

namespace vexo
{
  // The empty prefix makes these instantiation definitions.
  VEXO_XRAY_INSTANCES(, 2)
}
