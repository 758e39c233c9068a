/*
 * Base classes of workbench parts: they store what the window hands over at start-up, and
 * QtViewPart passes the making of widgets on to CreateQtPartControl.
 */
#include "veltraworkbenchpart.h"

#include "veltraextensionregistry.h"

namespace veltra
{
  WorkbenchPart::WorkbenchPart() = default;
  WorkbenchPart::~WorkbenchPart() = default;

  void WorkbenchPart::SetInitializationData(const ConfigurationElement &config, const QString &, const QVariant &)
  {
    // A copy, since ShowView passes an element of a local list that is gone when it returns.
    m_Config = std::make_unique<ConfigurationElement>(config);
    m_PartName = config.GetAttribute(QStringLiteral("name"));
  }

  ViewPart::ViewPart() = default;
  ViewPart::~ViewPart() = default;

  void ViewPart::Init(IViewSite::Pointer site)
  {
    m_ViewSite = site;
    this->SetSite(site);
  }

  QtViewPart::QtViewPart() = default;
  QtViewPart::~QtViewPart() = default;

  void QtViewPart::CreatePartControl(QWidget *parent) { this->CreateQtPartControl(parent); }
} // namespace veltra
