/*
 * Declares the exception family that the framework's throw macros build, log and throw by value.
 * All state lives in the ITK base; a class here contributes its type, its name and its clone().
 * Handlers select by type, so the inheritance between the classes decides who catches what, and a
 * handler for itk::ExceptionObject catches them all. A caller that must keep an exception beyond
 * its handler can use clone(), which retains the concrete class.
 */
#ifndef ORVEXCEPTIONOBJECT_H
#define ORVEXCEPTIONOBJECT_H

#include <itkMacro.h>

#include <ostream>
#include <string>

namespace orv
{
  namespace core
  {
    /** Root of the registration framework's exceptions. It keeps exactly what itk::ExceptionObject
     *  keeps; what sets the family apart is the throw convention (orvexceptionmacros.h). */
    class ExceptionObject : public itk::ExceptionObject
    {
    public:
      using Superclass = itk::ExceptionObject;

      // Gives an exception without file, line or description.
      ExceptionObject() noexcept = default;
      ExceptionObject(const std::string &file, unsigned int line, const std::string &description, const std::string &location);
      ExceptionObject(const std::string &file, unsigned int line);
      ExceptionObject(const char *file, unsigned int line);
      // The throw macros throw a named local, which is copied into the exception storage. A copy
      // that threw at that point would end the program, hence noexcept.
      ExceptionObject(const ExceptionObject &) noexcept = default;
      ExceptionObject &operator=(const ExceptionObject &) noexcept = default;
      // Defined in a source file, which on common platforms also anchors the class's type
      // information in one library, so that catching by type works across shared libraries.
      ~ExceptionObject() override;

      // ITK's Print writes this name, so a class without its own override would be logged under
      // its base's name.
      const char *GetNameOfClass() const override;

      /** A new heap copy of the same class (the caller owns it), or null when it cannot be made. */
      virtual ExceptionObject *clone() const;
    };

// Constructors are not inherited, so each class restates them and forwards to its base. The
// destructor, GetNameOfClass and clone() are only declared and need definitions per class. An
// inherited clone() would copy just the base part; its return type stays the root class at every
// level.
#define ORV_DECLARE_EXCEPTION_BODY(ClassName, BaseName)                                                              \
public:                                                                                                              \
  using Superclass = BaseName;                                                                                       \
  ClassName() noexcept = default;                                                                                    \
  ClassName(const std::string &file, unsigned int line, const std::string &description, const std::string &location) \
    : BaseName(file, line, description, location)                                                                    \
  {                                                                                                                  \
  }                                                                                                                  \
  ClassName(const std::string &file, unsigned int line) : BaseName(file, line) {}                                   \
  ClassName(const ClassName &) noexcept = default;                                                                   \
  ClassName &operator=(const ClassName &) noexcept = default;                                                        \
  ~ClassName() override;                                                                                             \
  const char *GetNameOfClass() const override;                                                                       \
  ExceptionObject *clone() const override;

// The extra constructor is public too, since the body's access label still applies after it.
#define ORV_DECLARE_EXCEPTION(ClassName, BaseName)                  \
  class ClassName : public BaseName                                 \
  {                                                                 \
    ORV_DECLARE_EXCEPTION_BODY(ClassName, BaseName)                 \
    ClassName(const char *file, unsigned int line) : BaseName(file, line) {} \
  }

// Three classes have no constructor from a C string.
#define ORV_DECLARE_EXCEPTION_WITHOUT_CSTRING(ClassName, BaseName) \
  class ClassName : public BaseName                                \
  {                                                                \
    ORV_DECLARE_EXCEPTION_BODY(ClassName, BaseName)                \
  }

    ORV_DECLARE_EXCEPTION(RegistrationException, ExceptionObject);
    // A handler for RegistrationException takes this one as well, so a handler for
    // MappingException must stand before it.
    ORV_DECLARE_EXCEPTION(MappingException, RegistrationException);
    ORV_DECLARE_EXCEPTION(RepresentationException, ExceptionObject);
    // Caught as RepresentationException but not as RegistrationException: the two branches meet
    // only at the root.
    ORV_DECLARE_EXCEPTION(DimRepresentationException, RepresentationException);
    ORV_DECLARE_EXCEPTION(ServiceException, ExceptionObject);
    ORV_DECLARE_EXCEPTION(MissingProviderException, ServiceException);
    ORV_DECLARE_EXCEPTION_WITHOUT_CSTRING(MissingIdentifierException, ExceptionObject);
    // Unrelated to std::out_of_range; a handler for that type does not catch it.
    ORV_DECLARE_EXCEPTION_WITHOUT_CSTRING(OutOfRangeException, ExceptionObject);
    ORV_DECLARE_EXCEPTION_WITHOUT_CSTRING(SDStreamingException, ExceptionObject);

#undef ORV_DECLARE_EXCEPTION
#undef ORV_DECLARE_EXCEPTION_WITHOUT_CSTRING
#undef ORV_DECLARE_EXCEPTION_BODY

    /** The exception's print-out (its virtual Print). */
    std::ostream &operator<<(std::ostream &os, const ExceptionObject &exception);
    // Overloads are chosen by static type: the same object held through an ExceptionObject
    // reference goes to the root's operator above.
    std::ostream &operator<<(std::ostream &os, const MissingIdentifierException &exception);
    std::ostream &operator<<(std::ostream &os, const OutOfRangeException &exception);
    std::ostream &operator<<(std::ostream &os, const SDStreamingException &exception);
  } // namespace core
} // namespace orv

#endif
