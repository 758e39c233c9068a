#ifndef CTKPLUGINFRAMEWORK_H
#define CTKPLUGINFRAMEWORK_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "CTKPluginFWExport.h"
#include "ctkplugin.h"

/** Loads plug-in libraries through Qt's plug-in loader, reads their manifests and starts and stops
 *  them. A plug-in library registers a Qt resource folder holding "META-INF/MANIFEST.MF" when it is
 *  loaded; that folder, named after the plug-in's symbolic name, is the plug-in's folder. Libraries
 *  stay loaded until the process ends, so classes they registered stay registered after a stop.
 *  Plug-ins are loaded only from folders given to it: the "plugins" folder beside the program and
 *  folders the user names, never a search path. GUI thread only. */
class CTKPLUGINFW_EXPORT ctkPluginFramework : public QObject
{
  Q_OBJECT

public:
  explicit ctkPluginFramework(QObject *parent = nullptr);
  /** Stops the started plug-ins, the last started first. */
  ~ctkPluginFramework() override;

  /** Adds a plug-in that is part of the program, started at once with `activator` (not owned; may
   *  be null). Its manifest and plugin.xml, when it has them, lie in ":/<symbolicName>/". */
  ctkPlugin *installBuiltIn(const QString &symbolicName, ctkPluginActivator *activator = nullptr);

  /** Loads the plug-in library `libraryPath` and reads its manifest. Throws ctkPluginException
   *  naming the library when it is no Qt plug-in, its instance is no ctkPluginActivator, it brings
   *  no plug-in folder or one whose manifest does not parse or names another plug-in, or a plug-in
   *  of that name is installed already. Installing the same library again returns its plug-in. */
  ctkPlugin *install(const QString &libraryPath);

  /** Installs every library ("*.so") of `folder`, in the order of their names; a library that fails
   *  is logged and skipped. Throws ctkPluginException when the folder does not exist. */
  QList<ctkPlugin *> installFolder(const QString &folder);

  /** Starts every installed plug-in whose required plug-ins are started or can be, in the order
   *  of installation; a plug-in that cannot start is logged with the reason (a required plug-in
   *  that is unknown or unstarted is named) and stays unstarted. */
  void startAll();

  ctkPlugin *getPlugin(const QString &symbolicName) const;
  /** Every plug-in, in the order of installation. */
  QList<ctkPlugin *> getPlugins() const;

  /** The "plugins" folder beside the running program (found from /proc/self/exe); empty when the
   *  program's path cannot be read. */
  static QString defaultPluginFolder();

signals:
  /** A plug-in has started. */
  void pluginStarted(ctkPlugin *plugin);
  /** A plug-in is about to stop. */
  void pluginStopping(ctkPlugin *plugin);

private:
  friend class ctkPlugin;
  ctkPlugin *add(const QString &symbolicName, const QString &location, ctkPluginActivator *activator, const QByteArray &manifest);
  void started(ctkPlugin *plugin);
  void stopping(ctkPlugin *plugin);

  std::vector<std::unique_ptr<ctkPlugin>> m_Plugins;
  /** Started plug-ins, in the order they started. */
  QList<ctkPlugin *> m_Started;
};

#endif
