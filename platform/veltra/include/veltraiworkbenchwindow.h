#ifndef VELTRAIWORKBENCHWINDOW_H
#define VELTRAIWORKBENCHWINDOW_H

#include <QString>

#include "VeltraExport.h"
#include "veltraiworkbenchpart.h"
#include "veltraobject.h"
#include "veltraselection.h"

namespace veltra
{
  /** A workbench window: its views and its selection service. The window's owner keeps it alive:
   *  smart pointers to it never delete it. */
  class VELTRA_EXPORT IWorkbenchWindow : public virtual Object
  {
  public:
    using Pointer = SmartPointer<IWorkbenchWindow>;
    ~IWorkbenchWindow() override;

    virtual ISelectionService *GetSelectionService() const = 0;
    /** Opens the view declared with `viewId` (or shows it when it is open); null, logged, when it
     *  cannot be made or built. */
    virtual IViewPart::Pointer ShowView(const QString &viewId) = 0;
    /** The open view of `viewId`, or null. */
    virtual IViewPart::Pointer FindView(const QString &viewId) const = 0;
    /** Closes `view`: the part is destroyed, then its widgets (once control is back in the event
     *  loop when the caller still holds the part). */
    virtual void HideView(const IViewPart::Pointer &view) = 0;
  };
} // namespace veltra

#endif
