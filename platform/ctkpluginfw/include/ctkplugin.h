#ifndef CTKPLUGIN_H
#define CTKPLUGIN_H

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

#include "CTKPluginFWExport.h"

class ctkPluginActivator;
class ctkPluginContext;
class ctkPluginFramework;

/** A failure of the plug-in framework: a library that is no plug-in, a manifest that does not
 *  parse, a required plug-in that is not started, an activator that threw. */
class CTKPLUGINFW_EXPORT ctkPluginException : public std::runtime_error
{
public:
  explicit ctkPluginException(const QString &message);
  QString message() const { return QString::fromUtf8(this->what()); }
};

/** One plug-in of a framework: a library loaded from a plug-in folder, or a plug-in built into the
 *  program. Its files (META-INF/MANIFEST.MF, plugin.xml, icons) lie in the Qt resource folder named
 *  after its symbolic name. Owned by its framework. */
class CTKPLUGINFW_EXPORT ctkPlugin
{
public:
  enum State
  {
    INSTALLED,
    ACTIVE
  };

  ~ctkPlugin();
  ctkPlugin(const ctkPlugin &) = delete;
  ctkPlugin &operator=(const ctkPlugin &) = delete;

  QString getSymbolicName() const { return m_SymbolicName; }
  /** The manifest's entries ("Plugin-Name", "Plugin-Version", ...). */
  QMap<QString, QString> getHeaders() const { return m_Headers; }
  /** The symbolic names in the manifest's "Require-Plugin" entry, in their order. */
  QStringList getRequiredPlugins() const { return m_Required; }
  /** The library's absolute path; empty for a built-in plug-in. */
  QString getLocation() const { return m_Location; }
  bool isBuiltIn() const { return m_Location.isEmpty(); }
  /** ":/<symbolic name>/". */
  QString getResourceFolder() const;
  /** The content of a file of the plug-in's folder ("plugin.xml"); empty when there is none. */
  QByteArray getResource(const QString &path) const;
  bool hasResource(const QString &path) const;

  State getState() const { return m_State; }
  /** Null unless the plug-in is started. */
  ctkPluginContext *getPluginContext() const { return m_Context.get(); }

  /** Starts the plug-in: every plug-in named by "Require-Plugin" must be started (built-in plug-ins
   *  are), then the activator's start runs. Throws ctkPluginException naming the plug-in and the
   *  reason, leaving it unstarted. Starting a started plug-in does nothing. */
  void start();
  /** Stops a started plug-in: the framework's listeners hear of it first, then the activator's
   *  stop runs (an exception from it is logged). The library stays loaded. */
  void stop();

private:
  friend class ctkPluginFramework;
  ctkPlugin(ctkPluginFramework *framework, const QString &symbolicName, const QString &location, ctkPluginActivator *activator);

  ctkPluginFramework *m_Framework;
  QString m_SymbolicName;
  QString m_Location;
  ctkPluginActivator *m_Activator;
  QMap<QString, QString> m_Headers;
  QStringList m_Required;
  State m_State = INSTALLED;
  std::unique_ptr<ctkPluginContext> m_Context;
};

#endif
