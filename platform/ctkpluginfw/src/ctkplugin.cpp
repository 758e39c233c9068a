/*
 * Takes a plug-in through start and stop and reads files from its resource folder. Starting checks
 * the required plug-ins, lets the activator run with a new context, and only then stores the
 * context, sets the state and tells the framework. Stopping tells the framework first, then runs
 * the activator and drops the context.
 */
#include "ctkplugin.h"

#include <QFile>

#include <exception>

#include "ctkpluginactivator.h"
#include "ctkplugincontext.h"
#include "ctkpluginframework.h"
#include "quolog.h"

// The only virtual function of the interface with a body, so its vtable and type information are
// emitted here, in the framework library.
ctkPluginActivator::~ctkPluginActivator() = default;

ctkPluginException::ctkPluginException(const QString &message) : std::runtime_error(message.toStdString()) {}

ctkPlugin::ctkPlugin(ctkPluginFramework *framework, const QString &symbolicName, const QString &location, ctkPluginActivator *activator)
  : m_Framework(framework), m_SymbolicName(symbolicName), m_Location(location), m_Activator(activator)
{
}

// Defined here because the header only declares ctkPluginContext, and deleting it needs the
// complete type.
ctkPlugin::~ctkPlugin() = default;

QString ctkPlugin::getResourceFolder() const { return QStringLiteral(":/") + m_SymbolicName + QStringLiteral("/"); }

QByteArray ctkPlugin::getResource(const QString &path) const
{
  QFile file(this->getResourceFolder() + path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return file.readAll();
}

bool ctkPlugin::hasResource(const QString &path) const { return QFile::exists(this->getResourceFolder() + path); }

void ctkPlugin::start()
{
  if (m_State == ACTIVE)
    return;
  for (const QString &required : m_Required)
  {
    const ctkPlugin *plugin = m_Framework->getPlugin(required);
    if (plugin == nullptr || plugin->getState() != ACTIVE)
      throw ctkPluginException(QStringLiteral("The plug-in \"%1\" is not started: the plug-in \"%2\" that it requires is %3")
                                 .arg(m_SymbolicName, required, plugin == nullptr ? QStringLiteral("unknown") : QStringLiteral("not started")));
  }
  // Stays a local until the activator has returned: if that throws, the context is destroyed and
  // the plug-in is still INSTALLED.
  auto context = std::make_unique<ctkPluginContext>(this, m_Framework);
  if (m_Activator != nullptr)
  {
    try
    {
      m_Activator->start(context.get());
    }
    catch (const std::exception &error)
    {
      throw ctkPluginException(QStringLiteral("The plug-in \"%1\" is not started: its activator failed: %2").arg(m_SymbolicName, QString::fromUtf8(error.what())));
    }
    catch (...)
    {
      throw ctkPluginException(QStringLiteral("The plug-in \"%1\" is not started: its activator failed").arg(m_SymbolicName));
    }
  }
  m_Context = std::move(context);
  m_State = ACTIVE;
  // Comes last, so that listeners find the plug-in active and its context set.
  m_Framework->started(this);
}

void ctkPlugin::stop()
{
  if (m_State != ACTIVE)
    return;
  // Must precede the activator's stop, while the context is still there for listeners.
  m_Framework->stopping(this);
  if (m_Activator != nullptr)
  {
    try
    {
      m_Activator->stop(m_Context.get());
    }
    catch (const std::exception &error)
    {
      QUOLOG_ERROR << "The plug-in \"" << m_SymbolicName.toStdString() << "\" failed to stop: " << error.what();
    }
    catch (...)
    {
      QUOLOG_ERROR << "The plug-in \"" << m_SymbolicName.toStdString() << "\" failed to stop";
    }
  }
  m_Context.reset();
  m_State = INSTALLED;
}
