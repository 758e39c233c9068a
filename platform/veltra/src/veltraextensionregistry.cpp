/*
 * Keeps the declarations that plug-ins make in their plugin.xml and answers queries for them by
 * extension point. A started plug-in's file goes from PluginStarted to AddContribution, where an
 * expat parser turns it into a tree of ConfigurationElement objects, and the tree is stored under
 * the plug-in's symbolic name until the plug-in stops. registryChanged goes out after a tree is
 * stored or removed, so that users can query again. Queries hand out copies, which stay valid when
 * the registry changes.
 */
#include "veltraextensionregistry.h"

#include <expat.h>

#include <memory>

#include "ctkplugin.h"
#include "ctkpluginframework.h"
#include "quolog.h"

namespace veltra
{
  // Gives a null string for a missing attribute, which compares equal to an empty one;
  // HasAttribute tells the two apart.
  QString ConfigurationElement::GetAttribute(const QString &name) const
  {
    for (const auto &attribute : m_Attributes)
      if (attribute.first == name)
        return attribute.second;
    return QString();
  }

  bool ConfigurationElement::HasAttribute(const QString &name) const
  {
    for (const auto &attribute : m_Attributes)
      if (attribute.first == name)
        return true;
    return false;
  }

  QStringList ConfigurationElement::GetAttributeNames() const
  {
    QStringList names;
    for (const auto &attribute : m_Attributes)
      names.append(attribute.first);
    return names;
  }

  std::vector<ConfigurationElement> ConfigurationElement::GetChildren(const QString &name) const
  {
    if (name.isEmpty())
      return m_Children;
    std::vector<ConfigurationElement> children;
    for (const auto &child : m_Children)
      if (child.m_Name == name)
        children.push_back(child);
    return children;
  }

  /** Builds the element tree of one plugin.xml with expat. */
  struct PluginXmlParser
  {
    ConfigurationElement root;
    // The path from the root to the element being read. The pointers stay valid although the
    // m_Children vectors grow: a new child is added only to the innermost open element, whose
    // earlier children are closed and no longer pointed to.
    std::vector<ConfigurationElement *> open;
    bool started = false;
    bool tooDeep = false;
    QString contributor;
    XML_Parser handle = nullptr;
    /** Declarations are a few levels deep; a deeper file is refused before the tree gets deep. */
    static constexpr std::size_t MaximumDepth = 32;

    static void Start(void *data, const XML_Char *name, const XML_Char **attributes)
    {
      auto *self = static_cast<PluginXmlParser *>(data);
      // Checked before the element is added, so 32 nested elements are accepted and the start of a
      // 33rd stops the parse.
      if (self->open.size() >= MaximumDepth)
      {
        self->tooDeep = true;
        // XML_FALSE makes the stop final, so XML_Parse returns an error; tooDeep lets Parse report
        // the real cause instead of expat's own abort message.
        XML_StopParser(self->handle, XML_FALSE);
        return;
      }
      ConfigurationElement *element = nullptr;
      if (!self->started)
      {
        self->started = true;
        element = &self->root;
      }
      else
      {
        self->open.back()->m_Children.emplace_back();
        element = &self->open.back()->m_Children.back();
      }
      element->m_Name = QString::fromUtf8(name);
      element->m_Contributor = self->contributor;
      for (const XML_Char **attribute = attributes; *attribute != nullptr; attribute += 2)
        element->m_Attributes.emplace_back(QString::fromUtf8(attribute[0]), QString::fromUtf8(attribute[1]));
      self->open.push_back(element);
    }

    static void End(void *data, const XML_Char *)
    {
      auto *self = static_cast<PluginXmlParser *>(data);
      // Text can arrive in several pieces, so it is trimmed only once the element is complete;
      // trimming each piece would lose spaces inside the text.
      self->open.back()->m_Value = self->open.back()->m_Value.trimmed();
      self->open.pop_back();
    }

    static void Text(void *data, const XML_Char *text, int length)
    {
      auto *self = static_cast<PluginXmlParser *>(data);
      if (!self->open.empty())
        self->open.back()->m_Value += QString::fromUtf8(text, length);
    }

    /** True with the tree in `root`, or false with an error text. */
    bool Parse(const QByteArray &xml, QString &error)
    {
      std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
      if (!parser)
      {
        error = QStringLiteral("no XML parser");
        return false;
      }
      handle = parser.get();
      XML_SetUserData(parser.get(), this);
      XML_SetElementHandler(parser.get(), Start, End);
      XML_SetCharacterDataHandler(parser.get(), Text);
      if (XML_Parse(parser.get(), xml.constData(), xml.size(), XML_TRUE) != XML_STATUS_OK)
      {
        if (tooDeep)
        {
          error = QStringLiteral("elements nested deeper than %1 levels").arg(MaximumDepth);
          return false;
        }
        error = QStringLiteral("line %1, column %2: %3")
                  .arg(XML_GetCurrentLineNumber(parser.get()))
                  .arg(XML_GetCurrentColumnNumber(parser.get()))
                  .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get()))));
        return false;
      }
      if (root.GetName() != QLatin1String("plugin"))
      {
        error = QStringLiteral("the root element is \"%1\", not \"plugin\"").arg(root.GetName());
        return false;
      }
      return true;
    }
  };

  ExtensionRegistry::ExtensionRegistry(ctkPluginFramework *framework, QObject *parent) : QObject(parent)
  {
    if (framework == nullptr)
      return;
    // Connected before the running plug-ins are read, so that a start in between is not missed. A
    // plug-in seen twice still has one entry, because AddContribution replaces its earlier tree.
    connect(framework, &ctkPluginFramework::pluginStarted, this, &ExtensionRegistry::PluginStarted);
    connect(framework, &ctkPluginFramework::pluginStopping, this,
            [this](ctkPlugin *plugin) { this->RemoveContribution(plugin->getSymbolicName()); });
    for (ctkPlugin *plugin : framework->getPlugins())
      if (plugin->getState() == ctkPlugin::ACTIVE)
        this->PluginStarted(plugin);
  }

  ExtensionRegistry::~ExtensionRegistry() = default;

  void ExtensionRegistry::PluginStarted(ctkPlugin *plugin)
  {
    if (plugin->hasResource(QStringLiteral("plugin.xml")))
      this->AddContribution(plugin->getSymbolicName(), plugin->getResource(QStringLiteral("plugin.xml")));
  }

  bool ExtensionRegistry::AddContribution(const QString &contributor, const QByteArray &xml)
  {
    // The old tree goes even when the new file turns out not to parse. A successful replacement
    // therefore emits registryChanged twice and moves the plug-in to the end of the order; a file
    // that fails without an earlier tree emits nothing.
    this->RemoveContribution(contributor);
    PluginXmlParser parser;
    parser.contributor = contributor;
    QString error;
    if (!parser.Parse(xml, error))
    {
      QUOLOG_ERROR << "The plugin.xml of the plug-in \"" << contributor.toStdString() << "\" does not parse (" << error.toStdString()
                   << "); its declarations are dropped";
      return false;
    }
    m_Contributions.push_back({contributor, std::move(parser.root)});
    emit registryChanged();
    return true;
  }

  void ExtensionRegistry::RemoveContribution(const QString &contributor)
  {
    for (auto it = m_Contributions.begin(); it != m_Contributions.end(); ++it)
      if (it->contributor == contributor)
      {
        // AddContribution keeps at most one entry per plug-in, so the search ends here; the erase
        // also invalidates the iterator.
        m_Contributions.erase(it);
        emit registryChanged();
        return;
      }
  }

  QStringList ExtensionRegistry::GetContributors() const
  {
    QStringList contributors;
    for (const auto &contribution : m_Contributions)
      contributors.append(contribution.contributor);
    return contributors;
  }

  // Results follow the order in which the plug-ins were added, then document order. Two extension
  // elements for the same point, holding one and two children, give three elements.
  std::vector<ConfigurationElement> ExtensionRegistry::GetConfigurationElementsFor(const QString &extensionPointId) const
  {
    std::vector<ConfigurationElement> elements;
    for (const auto &contribution : m_Contributions)
      for (const ConfigurationElement &extension : contribution.root.GetChildren(QStringLiteral("extension")))
        if (extension.GetAttribute(QStringLiteral("point")) == extensionPointId)
          for (const ConfigurationElement &element : extension.GetChildren())
            elements.push_back(element);
    return elements;
  }
} // namespace veltra
