#ifndef VEXOEVENTMACRO_H
#define VEXOEVENTMACRO_H

#include <itkEventObject.h>

/** Declares an event class with inline definitions. CheckEvent accepts events of the class and of
 *  every class derived from it, and rejects a null pointer. */
#define vexoCoreEventMacro(classname, super)                                                                           \
  class classname : public super                                                                                       \
  {                                                                                                                    \
  public:                                                                                                              \
    using Self = classname;                                                                                            \
    using Superclass = super;                                                                                          \
    classname() = default;                                                                                             \
    classname(const Self &s) : super(s) {}                                                                             \
    ~classname() override = default;                                                                                   \
    Self &operator=(const Self &) = delete;                                                                            \
    const char *GetEventName() const override { return #classname; }                                                   \
    bool CheckEvent(const ::itk::EventObject *e) const override { return dynamic_cast<const Self *>(e) != nullptr; }  \
    ::itk::EventObject *MakeObject() const override { return new Self; }                                               \
  }

#endif
