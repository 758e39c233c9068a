// The plug-in as the framework sees it: its metadata, resources, manifest and declaration, the
// view class it registers when it starts, and the form the view builds.

#include "orvanebatchtesthelpers.h"

#include <QDockWidget>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QJsonObject>
#include <QPluginLoader>
#include <QResource>

#include "ctkplugin.h"
#include "ctkpluginactivator.h"
#include "ctkpluginframework.h"
#include "quolog.h"
#include "ui_OrvaneAdvancedControls.h"
#include "veltraextensionregistry.h"
#include "veltraextensiontype.h"
#include "vexoworkbench.h"

namespace
{
  using namespace orvanebatchtest;

  // Expected as the symbolic name, as the contributor of the view's declaration and as the
  // namespace in the help collection. The Qt metadata differs: its IID and class name are written
  // with underscores and end in "batchprocessing", so neither can be derived from this id.
  const QString PluginId = QStringLiteral("org.vexo.gui.qt.orvane.algorithm.batch");
  // Root of the plug-in's files in Qt's resource system, for QResource, QImage and QFile. It ends
  // in a slash, so a relative path is appended as it is; plugin->getResource() takes that same
  // relative path without this prefix.
  const QString Prefix = QStringLiteral(":/org.vexo.gui.qt.orvane.algorithm.batch/");

  // Plug-in libraries and their registrations stay for the whole process: this test must not share
  // its process with one that starts the plug-in (CTest runs each test in a process of its own).
  TEST(OrvaneBatchPlugin, LoadingBringsTheResourcesButNoViewClass)
  {
    ctkPluginFramework framework;
    ctkPlugin *plugin = framework.install(QStringLiteral(ORVANEBATCH_PLUGIN));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getSymbolicName(), PluginId);
    EXPECT_EQ(plugin->getState(), ctkPlugin::INSTALLED);
    // 0 means that no class of this name is registered. Installing the library must not register
    // the view; only start() does, after which the next test expects a number above 0.
    EXPECT_EQ(veltra::ExtensionType::type("QvexoOrvaneBatchProcessor"), 0);

    // Six lines ended by CR LF, then the empty line.
    EXPECT_EQ(plugin->getResource(QStringLiteral("META-INF/MANIFEST.MF")),
              QByteArray("Plugin-SymbolicName: org.vexo.gui.qt.orvane.algorithm.batch\r\n"
                         "Plugin-ContactAddress: https://vexo.invalid/registration\r\n"
                         "Plugin-Name: Orvane Registration Batch Processing\r\n"
                         "Require-Plugin: org.vexo.gui.qt.common,org.vexo.gui.qt.datamanager,org.vexo.orvane.core.helper\r\n"
                         "Plugin-Vendor: Vexo, registration\r\n"
                         "Plugin-Version: 0.2\r\n"
                         "\r\n"));
    EXPECT_EQ(plugin->getRequiredPlugins(), (QStringList{"org.vexo.gui.qt.common", "org.vexo.gui.qt.datamanager", "org.vexo.orvane.core.helper"}));
    EXPECT_EQ(plugin->getHeaders().value(QStringLiteral("Plugin-Version")), QStringLiteral("0.2"));

    // Stored as the declarations say: only the drawing is compressed, with zlib.
    const struct
    {
      const char *path;
      QResource::Compression compression;
    } stored[] = {
      {"META-INF/MANIFEST.MF", QResource::NoCompression},
      {"plugin.xml", QResource::NoCompression},
      {"resources/icon.svg", QResource::ZlibCompression},
      {"resources/icon_lock.png", QResource::NoCompression},
      {"resources/icon_unlock.png", QResource::NoCompression},
      {"resources/org_vexo_gui_qt_orvane_algorithm_batch.qch", QResource::NoCompression},
    };
    for (const auto &file : stored)
    {
      // Validity is checked beside the compression because a path that is not registered would
      // also report no compression, and so could pass for a file stored plainly.
      const QResource resource(Prefix + QLatin1String(file.path));
      EXPECT_TRUE(resource.isValid()) << file.path;
      EXPECT_EQ(resource.compressionAlgorithm(), file.compression) << file.path;
    }
    const QByteArray icon = plugin->getResource(QStringLiteral("resources/icon.svg"));
    // The drawing is stored compressed, so finding readable SVG text in these bytes also shows
    // that getResource() hands out the unpacked content.
    EXPECT_TRUE(icon.contains("<svg ") && icon.contains("viewBox=\"0 0 128 128\""));
    for (const char *picture : {"resources/icon_lock.png", "resources/icon_unlock.png"})
    {
      const QImage image(Prefix + QLatin1String(picture));
      EXPECT_EQ(image.size(), QSize(200, 200)) << picture;
      EXPECT_TRUE(image.hasAlphaChannel()) << picture;
    }
    QFile help(Prefix + QStringLiteral("resources/org_vexo_gui_qt_orvane_algorithm_batch.qch"));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    const QByteArray collection = help.readAll();
    // The literal has 15 characters; the length 16 takes in its terminating zero byte, which
    // belongs to the signature at the start of an SQLite file. A collection compressed before it
    // was embedded would not begin with these bytes.
    EXPECT_TRUE(collection.startsWith(QByteArray("SQLite format 3", 16))) << "a compressed help collection";
    EXPECT_TRUE(collection.contains("org.vexo.gui.qt.orvane.algorithm.batch")) << "its namespace";

    // The metadata: the plug-in's IID and the activator's class.
    QPluginLoader loader(QStringLiteral(ORVANEBATCH_PLUGIN));
    // QPluginLoader reads the metadata without creating the plug-in's object; that happens at
    // instance() below. The inner "MetaData" object is empty because the plug-in embeds no JSON of
    // its own.
    const QJsonObject metaData = loader.metaData();
    EXPECT_EQ(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("org_vexo_gui_qt_orvane_algorithm_batchprocessing"));
    EXPECT_EQ(metaData.value(QStringLiteral("className")).toString(),
              QStringLiteral("org_vexo_gui_qt_orvane_algorithm_batchprocessing_Activator"));
    EXPECT_TRUE(metaData.value(QStringLiteral("MetaData")).toObject().isEmpty());
    EXPECT_FALSE(metaData.value(QStringLiteral("debug")).toBool());
    QObject *activator = loader.instance();
    ASSERT_NE(activator, nullptr);
    // qt_metacast() answers to the class's own name, to the interface's C++ name and to the
    // interface's IID. The last two are what qobject_cast relies on to reach the activator
    // interface through a plain QObject pointer.
    for (const char *name : {"org_vexo_gui_qt_orvane_algorithm_batchprocessing_Activator", "ctkPluginActivator", "org.commontk.pluginfw.pluginactivator"})
      EXPECT_NE(activator->qt_metacast(name), nullptr) << name;
    EXPECT_EQ(loader.instance(), activator) << "one activator";
  }

  TEST(OrvaneBatchPlugin, StartRegistersTheViewClassOfItsDeclaration)
  {
    ctkPluginFramework framework;
    veltra::ExtensionRegistry registry(&framework);
    // The three plug-ins named in Require-Plugin must be known before start(), or the plug-in does
    // not become active; the next test leaves one of them out to show this.
    for (const char *id : {vexo::CommonPluginId, vexo::DataManagerPluginId, vexo::OrvaneCoreHelperPluginId})
      framework.installBuiltIn(QString::fromLatin1(id));
    ctkPlugin *plugin = framework.install(QStringLiteral(ORVANEBATCH_PLUGIN));
    ASSERT_NE(plugin, nullptr);
    plugin->start();
    ASSERT_EQ(plugin->getState(), ctkPlugin::ACTIVE);

    std::vector<veltra::ConfigurationElement> declared;
    // The extension point is shared, so the elements are narrowed to those this plug-in
    // contributes. Exactly one may remain, and front() below relies on that assertion.
    for (const auto &element : registry.GetConfigurationElementsFor(QString::fromLatin1(veltra::ViewsExtensionPoint)))
      if (element.GetContributor() == PluginId)
        declared.push_back(element);
    ASSERT_EQ(declared.size(), 1u);
    const veltra::ConfigurationElement &view = declared.front();
    EXPECT_EQ(view.GetName(), QStringLiteral("view"));
    EXPECT_EQ(view.GetAttributeNames(), (QStringList{"id", "name", "class", "category", "icon"}));
    EXPECT_EQ(view.GetAttribute(QStringLiteral("id")), BatchView);
    EXPECT_EQ(view.GetAttribute(QStringLiteral("name")), QStringLiteral("Orvane Registration Batch Processing"));
    EXPECT_EQ(view.GetAttribute(QStringLiteral("class")), QStringLiteral("QvexoOrvaneBatchProcessor"));
    EXPECT_EQ(view.GetAttribute(QStringLiteral("category")), QStringLiteral("Registration"));
    EXPECT_EQ(view.GetAttribute(QStringLiteral("icon")), QStringLiteral("resources/icon.svg"));
    // The icon attribute is a path relative to the plug-in's resources. Checking it against the
    // plug-in ties the declaration to a file that is really embedded.
    EXPECT_TRUE(plugin->hasResource(view.GetAttribute(QStringLiteral("icon"))));
    EXPECT_TRUE(view.GetChildren().empty());

    const int type = veltra::ExtensionType::type("QvexoOrvaneBatchProcessor");
    ASSERT_GT(type, 0);
    // construct() returns an untyped pointer, so it is first taken as the QObject it was made as.
    // IViewPart is then reached by dynamic_cast, which can adjust the address between base
    // classes; a static cast from void to IViewPart could not.
    auto *object = static_cast<QObject *>(veltra::ExtensionType::construct(type));
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->metaObject()->className(), "QvexoOrvaneBatchProcessor");
    EXPECT_NE(dynamic_cast<veltra::IViewPart *>(object), nullptr);
    // The object is released through the same type number that made it, which pairs destroy() with
    // construct() instead of deleting it here.
    veltra::ExtensionType::destroy(type, object);

    plugin->stop();
    EXPECT_GT(veltra::ExtensionType::type("QvexoOrvaneBatchProcessor"), 0) << "the class stays registered";
  }

  TEST(OrvaneBatchPlugin, WithoutTheAlgorithmBrowsersPluginItStaysUnstarted)
  {
    ctkPluginFramework framework;
    // Two of the three required plug-ins are installed and the algorithm browser's helper is left
    // out, so the failure can only come from that one requirement.
    for (const char *id : {vexo::CommonPluginId, vexo::DataManagerPluginId})
      framework.installBuiltIn(QString::fromLatin1(id));
    ASSERT_NE(framework.install(QStringLiteral(ORVANEBATCH_PLUGIN)), nullptr);
    // The capture has to exist before startAll(), since the message about the unknown requirement
    // is logged while the plug-ins are being started.
    quolog::ScopedCapture log;
    framework.startAll();
    EXPECT_NE(framework.getPlugin(PluginId)->getState(), ctkPlugin::ACTIVE);
    EXPECT_NE(log.Text().find("the plug-in \"org.vexo.orvane.core.helper\" that it requires is unknown"), std::string::npos) << log.Text();
  }

  TEST(OrvaneBatchForm, SetUpAloneShowsTheExecutionPageWithTheFormsTextsAndDefaults)
  {
    QWidget parent;
    Ui::OrvaneAdvancedControls form;
    form.setupUi(&parent);
    EXPECT_EQ(parent.objectName(), QStringLiteral("OrvaneAdvancedControls"));
    EXPECT_EQ(parent.size(), QSize(301, 737));
    // Index 2 is "Execution", the page stored in the form itself. The view opens on page 0
    // instead, as the last test checks, so the page a user sees first is not set by the form.
    EXPECT_EQ(form.m_tabs->currentIndex(), 2);
    EXPECT_EQ(form.m_tabs->count(), 4);
    const QStringList pages{"Algorithm selection", "Input", "Execution", "Settings"};
    for (int page = 0; page < pages.size(); ++page)
      EXPECT_EQ(form.m_tabs->itemText(page), pages[page]);
    EXPECT_EQ(form.m_tabs->widget(0), form.m_pageSelection);
    EXPECT_EQ(form.m_tabs->widget(3), form.m_pageSettings);
    EXPECT_EQ(form.m_lbSelectedAlgorithm->text(), QStringLiteral("TextLabel"));
    EXPECT_EQ(form.m_pbLoadSelected->text(), QStringLiteral("Load selected algorithm"));
    EXPECT_EQ(form.m_leRegJobName->text(), QStringLiteral("Unnamed RegJob"));
    EXPECT_EQ(form.m_leRegJobName->toolTip(), QStringLiteral("Name of the resulting mapped image"));
    EXPECT_TRUE(form.m_checkStoreReg->isChecked());
    EXPECT_TRUE(form.m_checkMapEntity->isChecked());
    EXPECT_FALSE(form.m_checkClearLog->isChecked());
    EXPECT_EQ(form.m_progBarJob->format(), QStringLiteral("%v/%m"));
    EXPECT_EQ(form.m_progBarLevel->format(), QStringLiteral("%v/%m"));
    // Qt replaces %p by the percentage, %v by the value and %m by the maximum: value 1 of 3 reads
    // "33% (1/3)". The batch run tests compare the bar's text with this pattern.
    EXPECT_EQ(form.m_progBarIteration->format(), QStringLiteral("%p% (%v/%m)"));
    EXPECT_TRUE(form.m_teLog->isReadOnly());
    EXPECT_EQ(form.m_teLog->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_TRUE(form.m_teLog->tabChangesFocus());
    EXPECT_EQ(form.m_teLog->font().pointSize(), 9);
    EXPECT_EQ(form.m_AlgoConfigurator->minimumWidth(), 250);
    EXPECT_EQ(form.m_pbLockTarget->toolTip(), QStringLiteral("Lock the reference image"));
    EXPECT_EQ(form.m_pbLockMoving->toolTip(), QStringLiteral("Lock the selected moving image to do not change anymore"));
    for (QPushButton *lock : {form.m_pbLockTarget, form.m_pbLockMoving})
    {
      EXPECT_TRUE(lock->isCheckable());
      EXPECT_FALSE(lock->isFlat());
      EXPECT_TRUE(lock->text().isEmpty());
    }
    // Equal minimum and maximum sizes fix the target's button at 24 by 24. The moving button
    // shares the width limit but may grow to a height of 1000.
    EXPECT_EQ(form.m_pbLockTarget->minimumSize(), QSize(24, 24));
    EXPECT_EQ(form.m_pbLockTarget->maximumSize(), QSize(24, 24));
    EXPECT_EQ(form.m_pbLockMoving->maximumSize(), QSize(24, 1000));
    // The name labels: bold, green while enabled, grey when disabled.
    const QPalette palette = form.m_lbTargetName->palette();
    // Active and inactive groups carry the same green, so the names keep their colour when the
    // window loses the focus; only disabling a label turns it grey.
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::WindowText), QColor(0, 170, 0));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::WindowText), QColor(0, 170, 0));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(159, 158, 158));
    EXPECT_TRUE(form.m_lbLoadedAlgorithmName->font().bold());
  }

  using OrvaneBatchViewTest = BatchTest;

  TEST_F(OrvaneBatchViewTest, OpensOnTheFirstPageAndItsLockButtonsShowTheirPictures)
  {
    OpenBatchView();
    QDockWidget *dock = workbench->GetWindow().GetViewDock(BatchView);
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(Widget<QToolBox>("m_tabs")->currentIndex(), 0);
    // The name labels draw in their green, also on the tool box's pages.
    for (const char *name : {"m_lbLoadedAlgorithmName", "m_lbSelectedAlgorithm", "m_lbTargetName"})
    {
      const QLabel *label = Widget<QLabel>(name);
      EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(0, 170, 0)) << name;
    }

    // QImage's comparison also looks at the pixel format, and a loaded PNG and a pixmap drawn from
    // an icon may differ in it. All pictures are therefore brought to one format before they are
    // compared.
    const QImage lock = QImage(Prefix + QStringLiteral("resources/icon_lock.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage unlock = QImage(Prefix + QStringLiteral("resources/icon_unlock.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Without two different pictures the checks below could not tell the checked state from the
    // unchecked one.
    ASSERT_NE(lock, unlock);
    for (const char *name : {"m_pbLockTarget", "m_pbLockMoving"})
    {
      const QIcon icon = Widget<QPushButton>(name)->icon();
      const auto picture = [&](QIcon::State state) {
        // 200 by 200 is the pictures' own size, so the icon hands them out unscaled and they can
        // be compared pixel by pixel.
        return icon.pixmap(QSize(200, 200), QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
      };
      EXPECT_EQ(picture(QIcon::Off), unlock) << name << ": unchecked";
      EXPECT_EQ(picture(QIcon::On), lock) << name << ": checked";
    }
  }
} // namespace
