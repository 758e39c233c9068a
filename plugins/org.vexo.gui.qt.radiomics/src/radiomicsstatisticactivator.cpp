// The plug-in's activator: registers the four view classes by name when the plug-in starts.

#include <QObject>

#include "ctkpluginactivator.h"
#include "qvexoradiomicsarithmetric.h"
#include "qvexoradiomicsmaskprocessing.h"
#include "qvexoradiomicsstatistic.h"
#include "qvexoradiomicstransformation.h"
#include "veltraextensiontype.h"

namespace vexo
{
  class RadiomicsStatisticActivator : public QObject, public ctkPluginActivator
  {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org_vexo_gui_qt_radiomicsmaskprocessing")
    Q_INTERFACES(ctkPluginActivator)

  public:
    void start(ctkPluginContext *) override
    {
      Register<QvexoRadiomicsStatistic>();
      Register<QvexoRadiomicsTransformation>();
      Register<QvexoRadiomicsArithmetric>();
      Register<QvexoRadiomicsMaskProcessing>();
    }

    /** The registrations stay: the library stays loaded. */
    void stop(ctkPluginContext *) override {}

  private:
    /** Registers the view under its class name, the "class" attribute of its declaration. */
    template <class View>
    static void Register()
    {
      const QByteArray name = QString::fromUtf8(View::staticMetaObject.className()).toLatin1();
      veltra::ExtensionType::registerType(name.constData(), veltra::ExtensionDestructor, veltra::ExtensionConstructor<View>);
    }
  };
} // namespace vexo

#include "radiomicsstatisticactivator.moc"
