#ifndef USTESTINTERFACES_H
#define USTESTINTERFACES_H

#include "usmodulecontext.h"

#include <string>

// Service interfaces shared by the test program and the test libraries; inline only, as a real
// interface header would be, so each module has its own type_info for them.
struct ITestGreeter
{
  virtual ~ITestGreeter() = default;
  virtual std::string Greet() const = 0;
};

struct IUnloadProbe
{
  virtual ~IUnloadProbe() = default;
  virtual void Unloaded(const std::string& moduleName) = 0;
};

extern "C" us::ModuleContext* UsTestLibraryAContext();

#endif
