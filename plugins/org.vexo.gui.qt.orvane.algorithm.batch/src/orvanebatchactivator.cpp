// The plug-in's activator: registers the batch view's class by name when the plug-in starts and
// holds the plug-in's context while it is started.

#include <QObject>

#include "ctkpluginactivator.h"
#include "qvexoorvanebatchprocessor.h"
#include "veltraextensiontype.h"

class org_vexo_gui_qt_orvane_algorithm_batchprocessing_Activator : public QObject, public ctkPluginActivator
{
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org_vexo_gui_qt_orvane_algorithm_batchprocessing")
  Q_INTERFACES(ctkPluginActivator)

public:
  void start(ctkPluginContext *context) override
  {
    const QByteArray name = QString::fromUtf8(QvexoOrvaneBatchProcessor::staticMetaObject.className()).toLatin1();
    veltra::ExtensionType::registerType(name.constData(), veltra::ExtensionDestructor,
                                        veltra::ExtensionConstructor<QvexoOrvaneBatchProcessor>);
    m_Context = context;
  }

  /** The class stays registered: the library stays loaded. */
  void stop(ctkPluginContext *) override { m_Context = nullptr; }

  static ctkPluginContext *GetPluginContext() { return m_Context; }

private:
  static ctkPluginContext *m_Context;
};

ctkPluginContext *org_vexo_gui_qt_orvane_algorithm_batchprocessing_Activator::m_Context = nullptr;

#include "orvanebatchactivator.moc"
