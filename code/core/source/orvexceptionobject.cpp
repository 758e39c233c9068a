/*
 * Implements the exception hierarchy on top of ITK's exception and writes exceptions to the
 * logbook. Each class reports its own name and can copy itself through clone, so code holding only
 * a base reference keeps the real type. A macro supplies these members for the derived classes.
 * Streaming an exception goes through Print, which logThrownException uses to build the text of
 * its log entry.
 */
#include "orvexceptionmacros.h"
#include "orvexceptionobject.h"
#include "orvlogbook.h"

#include <new>

namespace orv
{
  namespace core
  {
    ExceptionObject::ExceptionObject(const std::string &file, unsigned int line, const std::string &description,
                                     const std::string &location)
      : Superclass(file, line, description, location)
    {
    }

    ExceptionObject::ExceptionObject(const std::string &file, unsigned int line) : Superclass(file, line) {}

    ExceptionObject::ExceptionObject(const char *file, unsigned int line) : Superclass(file, line) {}

    ExceptionObject::~ExceptionObject() = default;

    const char *ExceptionObject::GetNameOfClass() const { return "orv::ExceptionObject"; }

    // Returns null instead of throwing when there is no memory for the copy, so callers have to
    // check. The copy belongs to the caller.
    ExceptionObject *ExceptionObject::clone() const { return new (std::nothrow) ExceptionObject(*this); }

// Each derived class needs its own clone, because an inherited one would copy only the base part
// and change the type. The adjacent literals join, giving names such as "orv::MappingException".
#define ORV_DEFINE_EXCEPTION(ClassName)                                                        \
  ClassName::~ClassName() = default;                                                           \
  const char *ClassName::GetNameOfClass() const { return "orv::" #ClassName; }                 \
  ExceptionObject *ClassName::clone() const { return new (std::nothrow) ClassName(*this); }

    ORV_DEFINE_EXCEPTION(RegistrationException)
    ORV_DEFINE_EXCEPTION(MappingException)
    ORV_DEFINE_EXCEPTION(RepresentationException)
    ORV_DEFINE_EXCEPTION(DimRepresentationException)
    ORV_DEFINE_EXCEPTION(ServiceException)
    ORV_DEFINE_EXCEPTION(MissingProviderException)
    ORV_DEFINE_EXCEPTION(MissingIdentifierException)
    ORV_DEFINE_EXCEPTION(OutOfRangeException)
    ORV_DEFINE_EXCEPTION(SDStreamingException)

#undef ORV_DEFINE_EXCEPTION

    std::ostream &operator<<(std::ostream &os, const ExceptionObject &exception)
    {
      exception.Print(os);
      return os;
    }

    std::ostream &operator<<(std::ostream &os, const MissingIdentifierException &exception)
    {
      exception.Print(os);
      return os;
    }

    std::ostream &operator<<(std::ostream &os, const OutOfRangeException &exception)
    {
      exception.Print(os);
      return os;
    }

    std::ostream &operator<<(std::ostream &os, const SDStreamingException &exception)
    {
      exception.Print(os);
      return os;
    }

    // Logging can itself fail, for example while allocating the text. Whatever is thrown must stop
    // here, since leaving a noexcept function would end the program.
    void logThrownException(const ExceptionObject &exception) noexcept
    {
      try
      {
        std::ostringstream text;
        text << "Throw exception: " << exception;
        Logbook::error(text.str());
      }
      catch (...)
      {
        // The exception being thrown matters more than its log entry.
      }
    }
  } // namespace core
} // namespace orv
