/*
 * Expands the bridge instances for dimension 2; the define must precede the include.
 */
#define VEXO_BRIDGE_DEFINING_INSTANCES
#include "vexoimagebridgeinstances.h"

VEXO_BRIDGE_INSTANCES_FOR_DIMENSION(, 2)
