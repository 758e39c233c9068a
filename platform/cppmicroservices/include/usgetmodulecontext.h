#ifndef USGETMODULECONTEXT_H
#define USGETMODULECONTEXT_H

#include "usglobalconfig.h"

namespace us
{

class ModuleContext;

/**
 * The context of the module (program or shared library) whose code makes the call. Each module
 * defines its own hidden copy through US_INITIALIZE_MODULE, so calls never cross into another
 * module's copy. Not for use from static destructors that run after the module has unloaded.
 */
US_HIDDEN ModuleContext* GetModuleContext();

} // namespace us

#endif
