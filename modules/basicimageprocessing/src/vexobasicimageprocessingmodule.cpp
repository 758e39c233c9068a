// Registers the library as the module "VexoBasicImageProcessing" while it is loaded.
#include "usmoduleinitialization.h"

US_INITIALIZE_MODULE("VexoBasicImageProcessing")
