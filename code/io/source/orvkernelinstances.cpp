// The one instance of each registration, kernel, field transform and descriptor of the loaders.
#include "orvkernelinstances.h"

ORV_KERNEL_INSTANCES()
