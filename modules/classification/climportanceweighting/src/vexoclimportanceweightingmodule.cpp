/*
 * Registers the library with the CppMicroServices framework under its module name.
 */
#include <usmoduleinitialization.h>

US_INITIALIZE_MODULE("VexoCLImportanceWeighting")
