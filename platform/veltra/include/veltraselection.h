#ifndef VELTRASELECTION_H
#define VELTRASELECTION_H

#include <QString>

#include "VeltraExport.h"
#include "veltraiworkbenchpart.h"
#include "veltraobject.h"

namespace veltra
{
  /** What a part has selected. */
  struct VELTRA_EXPORT ISelection : public virtual Object
  {
    using Pointer = SmartPointer<ISelection>;
    using ConstPointer = SmartPointer<const ISelection>;
    ~ISelection() override;
    virtual bool IsEmpty() const = 0;
  };

  /** Hears of the selections the parts publish. */
  struct VELTRA_EXPORT ISelectionListener
  {
    virtual ~ISelectionListener();
    /** `part` published `selection` (null for a part that cleared it). */
    virtual void SelectionChanged(const IWorkbenchPart::Pointer &part, const ISelection::ConstPointer &selection) = 0;
  };

  /** The selections of a workbench window's parts. */
  struct VELTRA_EXPORT ISelectionService
  {
    virtual ~ISelectionService();
    /** The selection published last, by any part; null when none was. */
    virtual ISelection::ConstPointer GetSelection() const = 0;
    /** The current selection of the part with id `partId`; null when it has none or is not open. */
    virtual ISelection::ConstPointer GetSelection(const QString &partId) const = 0;
    /** `listener` (not owned) hears of the selections of every part, its own part's included, until
     *  it is removed. Adding it twice adds it once. */
    virtual void AddSelectionListener(ISelectionListener *listener) = 0;
    virtual void RemoveSelectionListener(ISelectionListener *listener) = 0;
    /** Makes `selection` the current selection of `part` (which must have a site) and tells every
     *  listener, each in a guard: an exception a listener throws is logged. */
    virtual void Publish(const IWorkbenchPart::Pointer &part, const ISelection::ConstPointer &selection) = 0;
  };

  /** A selection listener that forwards to a member function of `R`. */
  template <class R>
  struct SelectionChangedAdapter : public ISelectionListener
  {
    using Callback = void (R::*)(const IWorkbenchPart::Pointer &, const ISelection::ConstPointer &);

    SelectionChangedAdapter(R *listener, Callback callback) : m_Listener(listener), m_Callback(callback) {}

    void SelectionChanged(const IWorkbenchPart::Pointer &part, const ISelection::ConstPointer &selection) override
    {
      (m_Listener->*m_Callback)(part, selection);
    }

  private:
    R *m_Listener;
    Callback m_Callback;
  };
} // namespace veltra

#endif
