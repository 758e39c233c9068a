#ifndef VELTRAIWORKBENCHPART_H
#define VELTRAIWORKBENCHPART_H

#include <QString>
#include <QVariant>

#include "VeltraExport.h"
#include "veltraobject.h"

class QWidget;

namespace veltra
{
  class ConfigurationElement;
  class IWorkbenchWindow;
  struct IWorkbenchPart;

  /** Where a part lives: its id (the view id of its declaration), the plug-in that declared it and
   *  the workbench window that shows it. */
  struct VELTRA_EXPORT IWorkbenchPartSite : public virtual Object
  {
    using Pointer = SmartPointer<IWorkbenchPartSite>;
    ~IWorkbenchPartSite() override;
    virtual QString GetId() const = 0;
    virtual QString GetPluginId() const = 0;
    virtual SmartPointer<IWorkbenchWindow> GetWorkbenchWindow() const = 0;
  };

  /** The site of a view. */
  struct VELTRA_EXPORT IViewSite : public virtual IWorkbenchPartSite
  {
    using Pointer = SmartPointer<IViewSite>;
    ~IViewSite() override;
  };

  /** A part of the workbench window: it builds its widgets in the container it is given. */
  struct VELTRA_EXPORT IWorkbenchPart : public virtual Object
  {
    using Pointer = SmartPointer<IWorkbenchPart>;
    ~IWorkbenchPart() override;
    /** Builds the part's widgets as children of `parent`; called once. */
    virtual void CreatePartControl(QWidget *parent) = 0;
    virtual IWorkbenchPartSite::Pointer GetSite() const = 0;
    virtual QString GetPartName() const = 0;
    /** Gives the keyboard focus to the part's main widget. */
    virtual void SetFocus() = 0;
  };

  /** A view: a part opened by its view id. */
  struct VELTRA_EXPORT IViewPart : public virtual IWorkbenchPart
  {
    using Pointer = SmartPointer<IViewPart>;
    ~IViewPart() override;
    /** Called once, before CreatePartControl. */
    virtual void Init(IViewSite::Pointer site) = 0;
    virtual IViewSite::Pointer GetViewSite() const = 0;
  };

  /** An object made from a declaration: it gets the declaring element after construction. */
  struct VELTRA_EXPORT IExecutableExtension
  {
    virtual ~IExecutableExtension();
    virtual void SetInitializationData(const ConfigurationElement &config, const QString &propertyName, const QVariant &data) = 0;
  };
} // namespace veltra

#endif
