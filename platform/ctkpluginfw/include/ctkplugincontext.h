#ifndef CTKPLUGINCONTEXT_H
#define CTKPLUGINCONTEXT_H

#include "CTKPluginFWExport.h"

class ctkPlugin;
class ctkPluginFramework;

/** The context a started plug-in gets: valid from its start until its stop has returned. */
class CTKPLUGINFW_EXPORT ctkPluginContext
{
public:
  ctkPluginContext(ctkPlugin *plugin, ctkPluginFramework *framework) : m_Plugin(plugin), m_Framework(framework) {}
  ctkPluginContext(const ctkPluginContext &) = delete;
  ctkPluginContext &operator=(const ctkPluginContext &) = delete;

  /** The plug-in this context belongs to. */
  ctkPlugin *getPlugin() const { return m_Plugin; }
  ctkPluginFramework *getFramework() const { return m_Framework; }

private:
  ctkPlugin *m_Plugin;
  ctkPluginFramework *m_Framework;
};

#endif
