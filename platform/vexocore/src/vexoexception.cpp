/*
 * Builds the toolkit's exception on ITK's own, so handlers for itk::ExceptionObject catch it too,
 * and makes what() return the bare description without file and line.
 */
#include "vexoexception.h"

namespace vexo
{
  Exception::Exception(const char *file, unsigned int line, const char *description, const char *location)
    : itk::ExceptionObject(file, line, description, location)
  {
  }

  Exception::Exception(const std::string &file, unsigned int line, const std::string &description, const std::string &location)
    : itk::ExceptionObject(file, line, description, location)
  {
  }

  Exception::~Exception() noexcept = default;

  const char *Exception::what() const noexcept { return this->GetDescription(); }
} // namespace vexo
