// The test plug-in's activator: registers the test view's class when the plug-in starts.

#include <QObject>

#include "ctkpluginactivator.h"
#include "qvexotestview.h"
#include "veltraextensiontype.h"

class TestViewActivator : public QObject, public ctkPluginActivator
{
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org_vexo_gui_qt_testview")
  Q_INTERFACES(ctkPluginActivator)

public:
  void start(ctkPluginContext *) override
  {
    // The name comes from the meta-object, so the registered key follows the class if it is
    // renamed. The template argument ties that key to the type to construct.
    veltra::ExtensionType::registerType(QvexoTestView::staticMetaObject.className(),
                                        veltra::ExtensionDestructor,
                                        veltra::ExtensionConstructor<QvexoTestView>);
  }
  // Nothing is undone here: the registration made in start stays.
  void stop(ctkPluginContext *) override {}
};

#include "testviewactivator.moc"
