// The activator of the test plug-in's variants: a plug-in that brings only its manifest and
// declarations, to test how the framework treats them.

#include <QObject>

#include "ctkpluginactivator.h"

class TestVariantActivator : public QObject, public ctkPluginActivator
{
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org_vexo_gui_qt_testview_variant")
  Q_INTERFACES(ctkPluginActivator)

public:
  void start(ctkPluginContext *) override {}
  void stop(ctkPluginContext *) override {}
};

#include "testvariantactivator.moc"
