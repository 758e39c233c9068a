/*
 * Installs plug-ins, keeps them in the order of installation and starts and stops them. Built-in
 * plug-ins and libraries both end in add(), which checks name and manifest and records the
 * plug-in; a built-in one is then started at once, a library is not. A library's resource folder
 * is found by comparing the resource root before and after loading, and a process-wide table
 * remembers it. ctkPlugin reports back through started() and stopping(), which maintain the list
 * that the destructor works off from its end.
 */
#include "ctkpluginframework.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <QSet>

#include <algorithm>

#include "ctkpluginactivator.h"
#include "quolog.h"

namespace
{
  const QString ManifestPath = QStringLiteral("META-INF/MANIFEST.MF");

  /** The resource folder each loaded plug-in library brought, by the library's canonical path:
   *  libraries stay loaded, so a second framework in the process finds the folder here. */
  QHash<QString, QString> &LoadedLibraries()
  {
    static QHash<QString, QString> libraries;
    return libraries;
  }

  // Lists the top-level resource folders as a set, so that install() can subtract one snapshot
  // from another.
  QSet<QString> ResourceFolders()
  {
    const QStringList folders = QDir(QStringLiteral(":/")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(folders.begin(), folders.end());
  }

  /** "Key: Value" lines ended by CR LF (or LF) up to the first empty line. */
  QMap<QString, QString> ParseManifest(const QByteArray &manifest, const QString &origin)
  {
    QMap<QString, QString> headers;
    int number = 0;
    for (QByteArray line : manifest.split('\n'))
    {
      ++number;
      // Removed before the test for an empty line, or a line holding just CR LF would count as
      // malformed.
      if (line.endsWith('\r'))
        line.chop(1);
      if (line.isEmpty())
        break;
      // The first colon divides the line: "Plugin-Name: A: B" gives the key "Plugin-Name" and the
      // value "A: B". A line without a colon, or with nothing but blanks before it, is refused.
      const int colon = line.indexOf(':');
      const QString key = colon > 0 ? QString::fromUtf8(line.left(colon)).trimmed() : QString();
      if (key.isEmpty())
        throw ctkPluginException(QStringLiteral("The manifest of %1 is malformed at line %2").arg(origin).arg(number));
      // A key that occurs twice keeps its last value.
      headers.insert(key, QString::fromUtf8(line.mid(colon + 1)).trimmed());
    }
    return headers;
  }
} // namespace

ctkPluginFramework::ctkPluginFramework(QObject *parent) : QObject(parent) {}

ctkPluginFramework::~ctkPluginFramework()
{
  // stop() reaches stopping(), which takes the plug-in off the list, so the loop ends. Going
  // backwards stops a plug-in before the ones it requires.
  while (!m_Started.isEmpty())
    m_Started.last()->stop();
}

ctkPlugin *ctkPluginFramework::add(const QString &symbolicName, const QString &location, ctkPluginActivator *activator, const QByteArray &manifest)
{
  const QString origin = location.isEmpty() ? QStringLiteral("the built-in plug-in \"%1\"").arg(symbolicName) : location;
  if (this->getPlugin(symbolicName) != nullptr)
    throw ctkPluginException(QStringLiteral("%1: a plug-in named \"%2\" is installed already").arg(origin, symbolicName));
  // This and the checks around it run before anything is stored, so a throw leaves the list of
  // plug-ins as it was.
  QMap<QString, QString> headers = ParseManifest(manifest, origin);
  const auto named = headers.find(QStringLiteral("Plugin-SymbolicName"));
  // A plug-in without a manifest passes, which built-in ones may be; a manifest with content must
  // carry the same name.
  if (!manifest.isEmpty() && (named == headers.end() || *named != symbolicName))
    throw ctkPluginException(QStringLiteral("The manifest of %1 names the plug-in \"%2\", not \"%3\"")
                               .arg(origin, named == headers.end() ? QString() : *named, symbolicName));
  // Uses new because the constructor is private: the framework is a friend, std::make_unique is
  // not.
  std::unique_ptr<ctkPlugin> plugin(new ctkPlugin(this, symbolicName, location, activator));
  plugin->m_Headers = headers;
  // An entry "a;version=1, b" gives the names "a" and "b"; blank parts are dropped.
  for (const QString &entry : headers.value(QStringLiteral("Require-Plugin")).split(QLatin1Char(','), Qt::SkipEmptyParts))
  {
    // Attributes after a semicolon (a version range) are not checked.
    const QString id = entry.section(QLatin1Char(';'), 0, 0).trimmed();
    if (!id.isEmpty())
      plugin->m_Required.append(id);
  }
  // The vector holds pointers, so the address returned here stays valid when later plug-ins make
  // it grow.
  m_Plugins.push_back(std::move(plugin));
  return m_Plugins.back().get();
}

ctkPlugin *ctkPluginFramework::installBuiltIn(const QString &symbolicName, ctkPluginActivator *activator)
{
  QFile manifest(QStringLiteral(":/") + symbolicName + QStringLiteral("/") + ManifestPath);
  const QByteArray content = manifest.open(QIODevice::ReadOnly) ? manifest.readAll() : QByteArray();
  ctkPlugin *plugin = this->add(symbolicName, QString(), activator, content);
  plugin->start();
  return plugin;
}

ctkPlugin *ctkPluginFramework::install(const QString &libraryPath)
{
  const QFileInfo info(libraryPath);
  // Resolves symbolic links and relative parts, so that one library reached by two paths counts as
  // the same plug-in. The result is empty when the file does not exist.
  const QString path = info.canonicalFilePath();
  if (path.isEmpty() || !info.isFile())
    throw ctkPluginException(QStringLiteral("The plug-in library %1 does not exist").arg(libraryPath));
  for (const auto &plugin : m_Plugins)
    if (plugin->getLocation() == path)
      return plugin.get();

  auto known = LoadedLibraries().constFind(path);
  // Has to be taken before load(), because loading is what registers the library's resources. A
  // library loaded earlier brings nothing new, so its folder comes from the table instead.
  const QSet<QString> before = known == LoadedLibraries().constEnd() ? ResourceFolders() : QSet<QString>();
  // The loader is not unloaded: the library stays until the process ends.
  QPluginLoader loader(path);
  if (!loader.load())
    throw ctkPluginException(QStringLiteral("The plug-in library %1 cannot be loaded: %2").arg(path, loader.errorString()));
  // Gives null both when there is no instance and when the instance does not implement the
  // interface.
  auto *activator = qobject_cast<ctkPluginActivator *>(loader.instance());
  if (activator == nullptr)
    throw ctkPluginException(QStringLiteral("The plug-in library %1 has no plug-in activator").arg(path));

  QString folder;
  if (known != LoadedLibraries().constEnd())
    folder = *known;
  else
  {
    QStringList brought;
    // Only new folders with a manifest count, so a library may bring other resource folders as
    // well.
    for (const QString &name : ResourceFolders() - before)
      if (QFile::exists(QStringLiteral(":/") + name + QStringLiteral("/") + ManifestPath))
        brought.append(name);
    // A folder whose name already existed does not show up as new, which is why the message for
    // none suggests a name clash.
    if (brought.size() != 1)
      throw ctkPluginException(brought.isEmpty()
                                 ? QStringLiteral("The plug-in library %1 brings no new plug-in folder with a manifest (is a plug-in of the same name loaded?)").arg(path)
                                 : QStringLiteral("The plug-in library %1 brings several plug-in folders: %2").arg(path, brought.join(QStringLiteral(", "))));
    folder = brought.first();
    // Noted before add(), so that a library refused there can still be resolved if it is installed
    // again.
    LoadedLibraries().insert(path, folder);
  }
  QFile manifest(QStringLiteral(":/") + folder + QStringLiteral("/") + ManifestPath);
  if (!manifest.open(QIODevice::ReadOnly))
    throw ctkPluginException(QStringLiteral("The manifest of %1 cannot be read").arg(path));
  return this->add(folder, path, activator, manifest.readAll());
}

QList<ctkPlugin *> ctkPluginFramework::installFolder(const QString &folder)
{
  const QDir dir(QFileInfo(folder).absoluteFilePath());
  if (!QFileInfo(dir.path()).isDir())
    throw ctkPluginException(QStringLiteral("The plug-in folder %1 does not exist").arg(folder));
  QList<ctkPlugin *> installed;
  // The order of names becomes the order of installation, which startAll() follows.
  for (const QFileInfo &library : dir.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name))
  {
    try
    {
      // A library installed earlier is returned again and so is part of the result too.
      installed.append(this->install(library.absoluteFilePath()));
    }
    catch (const ctkPluginException &error)
    {
      QUOLOG_ERROR << error.what();
    }
  }
  return installed;
}

void ctkPluginFramework::startAll()
{
  // A plug-in may require one installed after it: start in rounds until none more can start.
  QList<ctkPlugin *> waiting;
  for (const auto &plugin : m_Plugins)
    if (plugin->getState() != ctkPlugin::ACTIVE)
      waiting.append(plugin.get());
  bool progress = true;
  // With A requiring B, B requiring C, and C installed last, the first round starts C, the second
  // B and the third A. A round that starts nothing ends the loop, so plug-ins requiring each other
  // cannot keep it running.
  while (progress && !waiting.isEmpty())
  {
    progress = false;
    for (auto it = waiting.begin(); it != waiting.end();)
    {
      const QStringList required = (*it)->getRequiredPlugins();
      // True for an empty list, so a plug-in without requirements is ready in the first round.
      const bool ready = std::all_of(required.begin(), required.end(), [this](const QString &id) {
        const ctkPlugin *plugin = this->getPlugin(id);
        return plugin != nullptr && plugin->getState() == ctkPlugin::ACTIVE;
      });
      if (!ready)
      {
        ++it;
        continue;
      }
      try
      {
        (*it)->start();
        progress = true;
      }
      catch (const ctkPluginException &error)
      {
        QUOLOG_ERROR << error.what();
      }
      // Also taken out after a failure, so an activator that threw is not tried again in the next
      // round.
      it = waiting.erase(it);
    }
  }
  // What is left misses a required plug-in: start() names it.
  for (ctkPlugin *plugin : waiting)
  {
    try
    {
      plugin->start();
    }
    catch (const ctkPluginException &error)
    {
      QUOLOG_ERROR << error.what();
    }
  }
}

ctkPlugin *ctkPluginFramework::getPlugin(const QString &symbolicName) const
{
  // Compares whole names with regard to case and gives null when none matches; add() relies on
  // that to detect duplicates.
  for (const auto &plugin : m_Plugins)
    if (plugin->getSymbolicName() == symbolicName)
      return plugin.get();
  return nullptr;
}

QList<ctkPlugin *> ctkPluginFramework::getPlugins() const
{
  QList<ctkPlugin *> plugins;
  for (const auto &plugin : m_Plugins)
    plugins.append(plugin.get());
  return plugins;
}

QString ctkPluginFramework::defaultPluginFolder()
{
  // This link leads to the running executable, so the result does not depend on the working
  // directory or on how the program was called.
  const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (program.isEmpty())
    return QString();
  return QFileInfo(program).absolutePath() + QStringLiteral("/plugins");
}

void ctkPluginFramework::started(ctkPlugin *plugin)
{
  // Added before the signal, so the plug-in is already on the list if a listener causes a stop.
  m_Started.append(plugin);
  emit pluginStarted(plugin);
}

void ctkPluginFramework::stopping(ctkPlugin *plugin)
{
  emit pluginStopping(plugin);
  // Without this the destructor's loop would meet the same plug-in for ever.
  m_Started.removeAll(plugin);
}
