#ifndef ORVACCESSORMACROS_H
#define ORVACCESSORMACROS_H

// Set and get accessors of the framework's own classes in ITK's pattern: a setter stores the value
// and calls Modified() only when it differs (a NaN never equals, so it is always stored); with the
// object's debug flag on, setter and getter trace to the logbook.

#include "orvlogbook.h"

#define orvSetMacro(name, type)                                    \
  virtual void Set##name(type value)                               \
  {                                                                \
    if (this->GetDebug())                                          \
      orvLogDebugMacro("setting " #name " to " << value);          \
    if (this->m_##name == value)                                   \
      return;                                                      \
    this->m_##name = value;                                        \
    this->Modified();                                              \
  }

#define orvGetConstMacro(name, type)                               \
  virtual type Get##name() const                                   \
  {                                                                \
    if (this->GetDebug())                                          \
      orvLogDebugMacro("returning " #name " of " << this->m_##name); \
    return this->m_##name;                                         \
  }

#endif
