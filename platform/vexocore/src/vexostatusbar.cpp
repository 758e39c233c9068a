/*
 * Passes status and error texts from a single shared bar to the implementation set for it, and
 * drops them while there is none or when the text is null.
 */
#include "vexostatusbar.h"

namespace vexo
{
  StatusBarImplementation::~StatusBarImplementation() = default;

  StatusBar *StatusBar::GetInstance()
  {
    static StatusBar instance;
    return &instance;
  }

  void StatusBar::SetImplementation(StatusBarImplementation *implementation) { GetInstance()->m_Implementation = implementation; }

  void StatusBar::DisplayText(const char *text)
  {
    if (m_Implementation != nullptr && text != nullptr)
      m_Implementation->DisplayText(text);
  }

  void StatusBar::DisplayErrorText(const char *text)
  {
    if (m_Implementation != nullptr && text != nullptr)
      m_Implementation->DisplayErrorText(text);
  }
} // namespace vexo
