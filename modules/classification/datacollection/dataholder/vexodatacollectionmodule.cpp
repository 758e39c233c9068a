/*
 * Registers this library as the CppMicroServices module named VexoDataCollection.
 */
#include <usmoduleinitialization.h>

US_INITIALIZE_MODULE("VexoDataCollection")
