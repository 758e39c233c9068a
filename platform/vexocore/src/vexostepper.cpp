/*
 * Keeps a position between 0 and the last step, or at 0 without steps, and signals only real
 * changes.
 */
#include "vexostepper.h"

#include <algorithm>

namespace vexo
{
  void Stepper::SetSteps(unsigned int steps)
  {
    if (steps == m_Steps)
      return;
    m_Steps = steps;
    m_Pos = std::min(m_Pos, steps > 0 ? steps - 1 : 0u);
    this->Modified();
  }

  void Stepper::SetPos(std::int64_t position)
  {
    const std::int64_t last = m_Steps > 0 ? std::int64_t(m_Steps) - 1 : 0;
    // With 10 steps, -3 becomes 0 and 42 becomes 9.
    const auto clamped = static_cast<unsigned int>(std::clamp<std::int64_t>(position, 0, last));
    if (clamped == m_Pos)
      return;
    m_Pos = clamped;
    this->Modified();
  }
} // namespace vexo
