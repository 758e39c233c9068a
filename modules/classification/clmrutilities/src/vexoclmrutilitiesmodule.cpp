// Registers the library as the module "VexoCLMRUtilities" while it is loaded.
#include "usmoduleinitialization.h"

US_INITIALIZE_MODULE("VexoCLMRUtilities")
