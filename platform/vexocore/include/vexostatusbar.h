#ifndef VEXOSTATUSBAR_H
#define VEXOSTATUSBAR_H

#include "VexoCoreExport.h"

namespace vexo
{
  /** What shows the status bar's texts; the application that has a status bar sets one. */
  class VEXOCORE_EXPORT StatusBarImplementation
  {
  public:
    virtual ~StatusBarImplementation();
    virtual void DisplayText(const char *text) = 0;
    virtual void DisplayErrorText(const char *text) = 0;
  };

  /** The application's status bar, for code that has no widget of its own to report in. Without an
   *  implementation (a program without a window) the texts go nowhere. GUI thread only. */
  class VEXOCORE_EXPORT StatusBar
  {
  public:
    static StatusBar *GetInstance();
    /** Sets the implementation (not owned; null for none). */
    static void SetImplementation(StatusBarImplementation *implementation);

    void DisplayText(const char *text);
    void DisplayErrorText(const char *text);

  private:
    StatusBar() = default;
    StatusBarImplementation *m_Implementation = nullptr;
  };
} // namespace vexo

#endif
