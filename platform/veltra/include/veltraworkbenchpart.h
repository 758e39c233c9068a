#ifndef VELTRAWORKBENCHPART_H
#define VELTRAWORKBENCHPART_H

#include <QObject>
#include <QString>

#include <memory>

#include "VeltraExport.h"
#include "veltraiworkbenchpart.h"

namespace veltra
{
  /** Base of the parts. QObject comes first, so that the QObject of an object that a registered
   *  constructor made (ExtensionType) is the object's own address. */
  class VELTRA_EXPORT WorkbenchPart : public QObject, public virtual IWorkbenchPart, public IExecutableExtension
  {
    Q_OBJECT

  public:
    ~WorkbenchPart() override;

    IWorkbenchPartSite::Pointer GetSite() const override { return m_Site; }
    /** The "name" attribute of the part's declaration. */
    QString GetPartName() const override { return m_PartName; }
    /** Keeps the declaration; its "name" becomes the part's name. */
    void SetInitializationData(const ConfigurationElement &config, const QString &propertyName, const QVariant &data) override;
    /** The declaration the part was made from; null before SetInitializationData. */
    const ConfigurationElement *GetConfigurationElement() const { return m_Config.get(); }

  protected:
    WorkbenchPart();
    void SetSite(IWorkbenchPartSite::Pointer site) { m_Site = site; }
    void SetPartName(const QString &name) { m_PartName = name; }

  private:
    IWorkbenchPartSite::Pointer m_Site;
    QString m_PartName;
    std::unique_ptr<ConfigurationElement> m_Config;
  };

  /** Base of the views. */
  class VELTRA_EXPORT ViewPart : public WorkbenchPart, public IViewPart
  {
    Q_OBJECT

  public:
    ~ViewPart() override;
    void Init(IViewSite::Pointer site) override;
    IViewSite::Pointer GetViewSite() const override { return m_ViewSite; }

  protected:
    ViewPart();

  private:
    IViewSite::Pointer m_ViewSite;
  };

  /** Base of the views built from Qt widgets: CreatePartControl calls CreateQtPartControl. */
  class VELTRA_EXPORT QtViewPart : public ViewPart
  {
    Q_OBJECT

  public:
    ~QtViewPart() override;
    void CreatePartControl(QWidget *parent) override;

  protected:
    QtViewPart();
    virtual void CreateQtPartControl(QWidget *parent) = 0;
  };
} // namespace veltra

#endif
