#ifndef VEXOEPS_H
#define VEXOEPS_H

namespace vexo
{
  /** Tolerance of geometry checks (spacings, directions) and of the classifiers' default precision. */
  constexpr double eps = 1e-12;
} // namespace vexo

#endif
