#ifndef ORVEXCEPTIONMACROS_H
#define ORVEXCEPTIONMACROS_H

// The framework's throw convention: describe the throwing object, record file, line and signature,
// write "Throw exception: " and the print-out to the logbook at critical level, then throw.

#include "orvexceptionobject.h"
#include "orvsourcepath.h"

#include <sstream>

namespace orv
{
  namespace core
  {
    /** Writes "Throw exception: " and the exception's print-out to the logbook at critical level. A
     *  failure to log is swallowed: it never replaces the exception being thrown. */
    void logThrownException(const ExceptionObject &exception) noexcept;
  } // namespace core
} // namespace orv

/** Throws `ExceptionType` from a member function; `message` is streamed after "): ". */
#define orvExceptionInstanceMacro(ExceptionType, message)                                                         \
  do                                                                                                              \
  {                                                                                                               \
    std::ostringstream orvDescription;                                                                            \
    orvDescription << "Exception: " << this->GetNameOfClass() << "(" << static_cast<const void *>(this) << "): " \
                   << message;                                                                                    \
    ExceptionType orvException(::orv::core::repositorySourcePath(__FILE__), __LINE__, orvDescription.str(), __PRETTY_FUNCTION__);                   \
    ::orv::core::logThrownException(orvException);                                                                \
    throw orvException;                                                                                           \
  } while (false)

/** Throws `ExceptionType` where no object is at hand: the description is "Exception: " and `message`. */
#define orvExceptionStaticMacro(ExceptionType, message)                                         \
  do                                                                                            \
  {                                                                                             \
    std::ostringstream orvDescription;                                                          \
    orvDescription << "Exception: " << message;                                                 \
    ExceptionType orvException(::orv::core::repositorySourcePath(__FILE__), __LINE__, orvDescription.str(), __PRETTY_FUNCTION__); \
    ::orv::core::logThrownException(orvException);                                              \
    throw orvException;                                                                         \
  } while (false)

#endif
