#ifndef USMODULEINFO_H
#define USMODULEINFO_H

#include <string>

namespace us
{

/** What a module tells the registry about itself when it registers. */
struct ModuleInfo
{
  /** "main" for a program, the library's file name (without prefix and suffix) for a library. */
  std::string name;
  /** Path of the executable or shared library file that holds the module; may be empty. */
  std::string location;
};

} // namespace us

#endif
