#ifndef CTKPLUGINACTIVATOR_H
#define CTKPLUGINACTIVATOR_H

#include <QtPlugin>

#include "CTKPluginFWExport.h"

class ctkPluginContext;

/** What a plug-in library hands the framework: the object its qt_plugin_instance() returns is a
 *  QObject that also derives from this interface (Q_INTERFACES(ctkPluginActivator)). */
class CTKPLUGINFW_EXPORT ctkPluginActivator
{
public:
  virtual ~ctkPluginActivator();
  /** Called when the plug-in starts; an exception leaves the plug-in unstarted. */
  virtual void start(ctkPluginContext *context) = 0;
  /** Called when the plug-in stops; the context is valid until it returns. */
  virtual void stop(ctkPluginContext *context) = 0;
};

Q_DECLARE_INTERFACE(ctkPluginActivator, "org.commontk.pluginfw.pluginactivator")

#endif
