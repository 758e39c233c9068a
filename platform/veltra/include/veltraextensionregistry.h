#ifndef VELTRAEXTENSIONREGISTRY_H
#define VELTRAEXTENSIONREGISTRY_H

#include <QByteArray>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

#include "VeltraExport.h"

class ctkPlugin;
class ctkPluginFramework;

namespace veltra
{
  /** One element of a plug-in's declarations (plugin.xml): name, attributes in document order,
   *  text and child elements, with the plug-in that declared it. */
  class VELTRA_EXPORT ConfigurationElement
  {
  public:
    QString GetName() const { return m_Name; }
    /** The attribute's value; empty when the element has no such attribute. */
    QString GetAttribute(const QString &name) const;
    bool HasAttribute(const QString &name) const;
    QStringList GetAttributeNames() const;
    /** The element's own text, trimmed. */
    QString GetValue() const { return m_Value; }
    /** The child elements named `name` (every child when `name` is empty), in document order. */
    std::vector<ConfigurationElement> GetChildren(const QString &name = QString()) const;
    /** The symbolic name of the plug-in that declared the element. */
    QString GetContributor() const { return m_Contributor; }

  private:
    friend class ExtensionRegistry;
    friend struct PluginXmlParser;
    QString m_Name;
    std::vector<QPair<QString, QString>> m_Attributes;
    QString m_Value;
    std::vector<ConfigurationElement> m_Children;
    QString m_Contributor;
  };

  /** The declarations of the started plug-ins: each plug-in's "plugin.xml", read when it starts
   *  and dropped when it stops. A plugin.xml that does not parse drops that plug-in's declarations
   *  alone, logged. GUI thread only. */
  class VELTRA_EXPORT ExtensionRegistry : public QObject
  {
    Q_OBJECT

  public:
    /** Follows `framework` (may be null): plug-ins started already and those that start later. */
    explicit ExtensionRegistry(ctkPluginFramework *framework, QObject *parent = nullptr);
    ~ExtensionRegistry() override;

    /** The elements inside the "extension" elements whose "point" is `extensionPointId`: the
     *  plug-ins in the order they started, each in document order. */
    std::vector<ConfigurationElement> GetConfigurationElementsFor(const QString &extensionPointId) const;

    /** Adds the declarations of `contributor` (replacing earlier ones) from the plugin.xml text
     *  `xml`; false, logged, and nothing of `contributor` kept when it does not parse. */
    bool AddContribution(const QString &contributor, const QByteArray &xml);
    void RemoveContribution(const QString &contributor);
    /** The plug-ins with declarations, in the order they were added. */
    QStringList GetContributors() const;

  signals:
    void registryChanged();

  private:
    void PluginStarted(ctkPlugin *plugin);

    struct Contribution
    {
      QString contributor;
      ConfigurationElement root;
    };
    std::vector<Contribution> m_Contributions;
  };

  /** The extension points of the workbench. */
  constexpr const char *ViewsExtensionPoint = "org.veltra.ui.views";
  constexpr const char *KeywordsExtensionPoint = "org.veltra.ui.keywords";
} // namespace veltra

#endif
