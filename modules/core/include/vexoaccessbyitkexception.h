#ifndef VEXOACCESSBYITKEXCEPTION_H
#define VEXOACCESSBYITKEXCEPTION_H

#include <stdexcept>
#include <string>

namespace vexo
{
  /** Raised by the pixel-type dispatch for an image outside the supported types and dimensions. */
  class AccessByItkException : public virtual std::runtime_error
  {
  public:
    explicit AccessByItkException(const std::string &message) : std::runtime_error(message) {}
    AccessByItkException(const AccessByItkException &) = default;
    ~AccessByItkException() noexcept override = default;
  };
} // namespace vexo

#endif
