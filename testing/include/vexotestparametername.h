#ifndef VEXOTESTPARAMETERNAME_H
#define VEXOTESTPARAMETERNAME_H

#include <cctype>
#include <string>

namespace vexotest
{
  /** A case label as a parameterised test's name: every character that is not a letter or a digit
   *  becomes '_', as GoogleTest allows nothing else there. */
  inline std::string ParameterName(std::string label)
  {
    for (char &c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)))
        c = '_';
    return label;
  }
} // namespace vexotest

#endif
