#ifndef VEXOEXCEPTION_H
#define VEXOEXCEPTION_H

#include <itkMacro.h>

#include <sstream>
#include <string>

#include "VexoCoreExport.h"

namespace vexo
{
  /** The toolkit's exception: an ITK exception whose message is built by streaming values into it.
   *  what() gives the description alone, which is what programs print for their users. */
  class VEXOCORE_EXPORT Exception : public itk::ExceptionObject
  {
  public:
    Exception(const char *file, unsigned int line, const char *description = "", const char *location = "unknown");
    Exception(const std::string &file, unsigned int line, const std::string &description, const std::string &location);
    ~Exception() noexcept override;

    const char *GetNameOfClass() const override { return "Exception"; }
    const char *what() const noexcept override;

    /** Appends a value to the description, written as a fresh text stream writes it. */
    template <class T>
    Exception &operator<<(const T &value)
    {
      std::ostringstream stream;
      stream << this->GetDescription() << value;
      this->SetDescription(stream.str());
      return *this;
    }
  };
} // namespace vexo

/** Throws a vexo::Exception carrying this file and line; stream the message after it:
 *  vexoThrow() << "cannot read " << path; */
#define vexoThrow() throw ::vexo::Exception(__FILE__, __LINE__, "", ITK_LOCATION)

#endif
