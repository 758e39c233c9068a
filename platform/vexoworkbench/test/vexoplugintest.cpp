/*
 * Tests of the way plug-ins are installed, started, stopped and left out. The first works on a
 * bare plug-in framework with an extension registry, the next three on the workbench of the
 * fixture, and the last two on workbenches they build themselves, one of them also on the program
 * run as a process. A loaded library and the types it registered stay until the process ends, so
 * the order of tests matters when several share one process. What a plug-in contributes is read
 * back in three places: the extension registry, the registered types and the Views menu of the
 * window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "ctkplugin.h"
#include "ctkpluginframework.h"
#include "quolog.h"
#include "veltraextensionregistry.h"
#include "veltraextensiontype.h"
#include "veltraworkbenchwindow.h"
#include "vexoguitesting.h"
#include "vexoorvanecorehelper.h"
#include "vexoprogramtesthelpers.h"
#include "vexoworkbenchfixture.h"

namespace
{
  namespace fs = std::filesystem;

  const QString TestPluginId = QStringLiteral("org.vexo.gui.qt.testview");
  const QString TestViewId = QStringLiteral("org.vexo.views.testview");
  const QString TestViewName = QStringLiteral("Test View");
  // This id and the next extend TestPluginId, so the prefix check in OwnDeclarations lets them
  // through as well. A view wrongly taken from either plug-in would therefore show up in
  // DeclaredViews.
  const QString UnresolvedPluginId = QStringLiteral("org.vexo.gui.qt.testview.unresolved");
  const QString MalformedPluginId = QStringLiteral("org.vexo.gui.qt.testview.malformed");
  constexpr const char *TestViewClass = "QvexoTestView";

  // The list keeps the order of `elements`, so the comparisons below check the order of
  // declaration as well as the content.
  QStringList Ids(const std::vector<veltra::ConfigurationElement> &elements, const QString &attribute = QStringLiteral("id"))
  {
    QStringList ids;
    for (const auto &element : elements)
      ids.append(element.GetAttribute(attribute));
    return ids;
  }

  /** The declarations under `point` of the built-in plug-ins and the test plug-ins: other plug-ins
   *  of the build's plug-in folder may declare more. */
  std::vector<veltra::ConfigurationElement> OwnDeclarations(const vexo::Workbench &workbench, const char *point)
  {
    std::vector<veltra::ConfigurationElement> own;
    for (const auto &element : workbench.GetExtensionRegistry().GetConfigurationElementsFor(QString::fromLatin1(point)))
      if (element.GetContributor().startsWith(QStringLiteral("org.vexo.gui.qt.testview")) ||
          element.GetContributor() == QLatin1String("org.vexo.gui.qt.datamanager"))
        own.push_back(element);
    return own;
  }

  // The expected lists name the data manager's view first, because the built-in plug-ins start
  // before the test plug-in.
  QStringList DeclaredViews(const vexo::Workbench &workbench) { return Ids(OwnDeclarations(workbench, veltra::ViewsExtensionPoint)); }

  // The ids come in the order in which the framework returns its plug-ins. The last test compares
  // the whole list and so depends on that order.
  QStringList PluginIds(const ctkPluginFramework &framework)
  {
    QStringList ids;
    for (const ctkPlugin *plugin : framework.getPlugins())
      ids.append(plugin->getSymbolicName());
    return ids;
  }

  // Plug-in libraries and their registrations stay for the whole process: this test must run
  // before any test that starts the plug-in (CTest runs each test in a process of its own).
  TEST(PluginFramework, LoadingWithoutStartBringsTheResourcesButNoType)
  {
    ctkPluginFramework framework;
    // The registry is tied to the framework before anything is installed, so an empty registry
    // further down means that installing contributes nothing, not that the registry came too late.
    veltra::ExtensionRegistry registry(&framework);
    ctkPlugin *plugin = framework.install(QStringLiteral(VEXO_TEST_PLUGIN));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getSymbolicName(), TestPluginId);
    EXPECT_EQ(plugin->getHeaders().value(QStringLiteral("Plugin-Name")), QStringLiteral("VEXO Test View"));
    EXPECT_EQ(plugin->getHeaders().value(QStringLiteral("Plugin-Vendor")), QStringLiteral("Vexo, test support"));
    EXPECT_EQ(plugin->getHeaders().value(QStringLiteral("Plugin-Version")), QStringLiteral("0.1"));
    EXPECT_EQ(plugin->getRequiredPlugins(), (QStringList{QStringLiteral("org.vexo.gui.qt.common"), QStringLiteral("org.vexo.gui.qt.datamanager")}));
    EXPECT_EQ(plugin->getState(), ctkPlugin::INSTALLED);
    // A plug-in that is installed but not started has no context yet.
    EXPECT_EQ(plugin->getPluginContext(), nullptr);
    EXPECT_EQ(framework.install(QStringLiteral(VEXO_TEST_PLUGIN)), plugin) << "the same library again";

    // Opening the library is enough to make its compiled-in Qt resources available, under a path
    // that begins with the plug-in's id.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/org.vexo.gui.qt.testview/plugin.xml")));
    EXPECT_TRUE(plugin->hasResource(QStringLiteral("META-INF/MANIFEST.MF")));
    // Type 0 stands for a name that nobody registered: loading the library alone must not register
    // the view class.
    EXPECT_EQ(veltra::ExtensionType::type(TestViewClass), 0);
    // Declarations reach the registry when a plug-in starts, not when it is installed.
    EXPECT_TRUE(registry.GetContributors().isEmpty());

    // Without the built-in plug-ins it cannot start; the message names what is missing.
    quolog::ScopedCapture log;
    // A start that is refused does not throw here: the plug-in stays INSTALLED and the reason goes
    // to the log, so the capture has to exist before this call.
    framework.startAll();
    EXPECT_EQ(plugin->getState(), ctkPlugin::INSTALLED);
    EXPECT_NE(log.Text().find("The plug-in \"org.vexo.gui.qt.testview\" is not started: the plug-in \"org.vexo.gui.qt.common\" that it requires is unknown"),
              std::string::npos)
      << log.Text();
    // The refused start must stop before the plug-in registers its types.
    EXPECT_EQ(veltra::ExtensionType::type(TestViewClass), 0);

    // A library that cannot be loaded is reported by an exception, unlike the unmet requirement
    // above, which is only logged.
    EXPECT_THROW(framework.install(QStringLiteral("/no/such/plugin.so")), ctkPluginException);
  }

  using PluginTest = vexotest::WorkbenchTest;

  // The fixture hands over a workbench in which the test plug-in is already active, so the test
  // goes straight to what the plug-in declared: the registry first, then the opened view, then the
  // picture of the window.
  TEST_F(PluginTest, StartedPluginDeclaresItsViewAndKeywordsInDocumentOrder)
  {
    const ctkPlugin *plugin = workbench->GetPluginFramework().getPlugin(TestPluginId);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getState(), ctkPlugin::ACTIVE);
    EXPECT_EQ(QFileInfo(plugin->getLocation()).absolutePath(), vexotest::TestPluginFolder());
    EXPECT_NE(veltra::ExtensionType::type(TestViewClass), 0);

    const veltra::ExtensionRegistry &registry = workbench->GetExtensionRegistry();
    EXPECT_EQ(DeclaredViews(*workbench), (QStringList{QStringLiteral("org.vexo.views.datamanager"), TestViewId}));
    // This looks at the unfiltered list, because the claim is about the first declaration of all
    // plug-ins, including ones that OwnDeclarations would drop.
    EXPECT_EQ(Ids(registry.GetConfigurationElementsFor(QString::fromLatin1(veltra::ViewsExtensionPoint))).first(),
              QStringLiteral("org.vexo.views.datamanager"))
      << "built-in plug-ins start first";
    const veltra::ConfigurationElement view = OwnDeclarations(*workbench, veltra::ViewsExtensionPoint).back();
    // The attribute names come in the order in which plugin.xml writes them, which is why they are
    // compared as a list.
    EXPECT_EQ(view.GetAttributeNames(), (QStringList{"id", "name", "class", "category"}));
    EXPECT_EQ(view.GetAttribute(QStringLiteral("class")), QString::fromLatin1(TestViewClass));
    EXPECT_EQ(view.GetContributor(), TestPluginId);
    ASSERT_EQ(view.GetChildren(QStringLiteral("keywordReference")).size(), 1u);
    EXPECT_EQ(view.GetChildren(QStringLiteral("keywordReference"))[0].GetAttribute(QStringLiteral("id")), TestViewId + ".ViewKeyword");
    EXPECT_TRUE(view.GetChildren(QStringLiteral("description"))[0].GetValue().startsWith(QStringLiteral("Exercises the platform")));
    EXPECT_EQ(Ids(OwnDeclarations(*workbench, veltra::KeywordsExtensionPoint), QStringLiteral("label")), (QStringList{"Test", "Selection", "Storage"}));

    // Opened by id, from code and from the Views menu: one part, built once.
    const veltra::IViewPart::Pointer part = OpenView(TestViewId);
    ASSERT_TRUE(part.IsNotNull());
    EXPECT_EQ(part->GetPartName(), TestViewName);
    EXPECT_EQ(part->GetViewSite()->GetPluginId(), TestPluginId);
    // Opening a view that is already open returns the part that exists.
    EXPECT_EQ(OpenView(TestViewId), part);
    // The action carries the view's id as its object name, which is how findChild gets at it.
    QAction *action = workbench->GetWindow().GetViewsMenu()->findChild<QAction *>(TestViewId);
    ASSERT_NE(action, nullptr);
    action->trigger();
    // The view has now been asked for three times, twice by OpenView and once by the menu action,
    // yet its controls were built once.
    EXPECT_EQ(ViewObject(TestViewId)->property("createQtPartControlCalls").toInt(), 1);
    EXPECT_EQ(workbench->GetWindow().GetOpenViewIds(), (QStringList{"org.vexo.views.datamanager", TestViewId}));

    const std::string shot = vexotest::SaveScreenshot(&workbench->GetWindow(), "workbench-with-testview");
    ASSERT_FALSE(shot.empty());
    // The picture has to be the whole window, pixel for pixel the size of a fresh grab.
    EXPECT_EQ(vexotest::PngSize(shot), workbench->GetWindow().grab().size());
  }

  // Stopping takes back the declarations and the menu entry but not the registered type, so
  // starting again must find the same type number instead of making a second one.
  TEST_F(PluginTest, StopAndStartLeaveOneRegistration)
  {
    ctkPlugin *plugin = workbench->GetPluginFramework().getPlugin(TestPluginId);
    ASSERT_NE(plugin, nullptr);
    // Kept to compare with after the stop, after the restart and after registering the name once
    // more.
    const int type = veltra::ExtensionType::type(TestViewClass);
    ASSERT_NE(type, 0);

    plugin->stop();
    EXPECT_EQ(plugin->getState(), ctkPlugin::INSTALLED);
    EXPECT_EQ(DeclaredViews(*workbench), QStringList{"org.vexo.views.datamanager"});
    EXPECT_EQ(workbench->GetWindow().GetViewsMenu()->findChild<QAction *>(TestViewId), nullptr);
    EXPECT_EQ(veltra::ExtensionType::type(TestViewClass), type) << "the registrations stay";

    plugin->start();
    EXPECT_EQ(DeclaredViews(*workbench), (QStringList{"org.vexo.views.datamanager", TestViewId}));
    EXPECT_EQ(veltra::ExtensionType::type(TestViewClass), type);
    // A name registered again keeps its first functions.
    EXPECT_EQ(veltra::ExtensionType::registerType(TestViewClass, veltra::ExtensionDestructor, veltra::ExtensionConstructor<QObject>), type);
    ASSERT_TRUE(OpenView(TestViewId).IsNotNull());
    // The registration just above offered a constructor for a plain QObject. Had it replaced the
    // first one, the class name here would be "QObject".
    EXPECT_EQ(ViewObject(TestViewId)->metaObject()->className(), std::string(TestViewClass));
  }

  TEST_F(PluginTest, AnUnresolvedOrMalformedPluginIsLeftOutAlone)
  {
    // The capture must begin before LoadPlugins, since the messages are written while the plug-ins
    // start.
    quolog::ScopedCapture log;
    workbench->LoadPlugins({QStringLiteral(VEXO_TEST_PLUGIN_VARIANTS)});
    const ctkPluginFramework &framework = workbench->GetPluginFramework();
    ASSERT_NE(framework.getPlugin(UnresolvedPluginId), nullptr);
    ASSERT_NE(framework.getPlugin(MalformedPluginId), nullptr);
    // The two variants fail differently. An unmet requirement keeps the plug-in from starting at
    // all, while the malformed one below becomes ACTIVE and loses just its declarations.
    EXPECT_EQ(framework.getPlugin(UnresolvedPluginId)->getState(), ctkPlugin::INSTALLED);
    EXPECT_NE(log.Text().find("The plug-in \"org.vexo.gui.qt.testview.unresolved\" is not started: the plug-in \"org.vexo.gui.qt.nowhere\" that it "
                              "requires is unknown"),
              std::string::npos)
      << log.Text();
    EXPECT_EQ(framework.getPlugin(MalformedPluginId)->getState(), ctkPlugin::ACTIVE);
    EXPECT_NE(log.Text().find("The plugin.xml of the plug-in \"org.vexo.gui.qt.testview.malformed\" does not parse (line 5"), std::string::npos)
      << log.Text();

    // Only the malformed plug-in's declarations are gone; the others stay and open.
    EXPECT_EQ(DeclaredViews(*workbench), (QStringList{"org.vexo.views.datamanager", TestViewId}));
    // A plug-in counts as a contributor when its plugin.xml was taken in, so the active but
    // malformed one is absent here.
    const QStringList contributors = workbench->GetExtensionRegistry().GetContributors();
    EXPECT_TRUE(contributors.contains(TestPluginId));
    EXPECT_FALSE(contributors.contains(MalformedPluginId));
    EXPECT_FALSE(contributors.contains(UnresolvedPluginId));
    EXPECT_FALSE(workbench->IsViewDeclared(QStringLiteral("org.vexo.views.testview.malformed")));
    EXPECT_TRUE(OpenView(TestViewId).IsNotNull());
  }

  /** Restores the working folder and HOME. */
  struct WorkingFolderAndHome
  {
    // Both members read the process state when the object is built, so it has to be created before
    // the folder or HOME is changed.
    fs::path folder = fs::current_path();
    // A std::string must not be built from a null pointer, so an unset HOME is read as an empty
    // text.
    std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ~WorkingFolderAndHome()
    {
      fs::current_path(folder);
      ::setenv("HOME", home.c_str(), 1);
    }
  };

  TEST(PluginFramework, CopiesInTheWorkingFolderAndHomeAreNotLoaded)
  {
    // The variants act as markers: their ids are expected nowhere unless a library was picked up
    // from the working folder, from HOME or from its plugins folder.
    vexotest::ScratchFolder work("vexo-plugin-work"), home("vexo-plugin-home");
    for (const fs::path &folder : {work.Path(), home.Path(), home.Path() / "plugins"})
    {
      fs::create_directories(folder);
      for (const auto &variant : fs::directory_iterator(VEXO_TEST_PLUGIN_VARIANTS))
        fs::copy_file(variant.path(), folder / variant.path().filename());
    }
    // Declared after the scratch folders and so destroyed before them: the process has left `work`
    // by the time their destructors run.
    WorkingFolderAndHome restore;
    fs::current_path(work.Path());
    ::setenv("HOME", home.Path().c_str(), 1);

    {
      // Built after the folder and HOME have changed, so that any lookup depending on them would
      // find the copies. The inner scope ends this workbench before the program is run.
      vexo::Workbench workbench;
      const QStringList folders = {ctkPluginFramework::defaultPluginFolder(), vexotest::TestPluginFolder()};
      workbench.LoadPlugins(folders);
      const QStringList ids = PluginIds(workbench.GetPluginFramework());
      EXPECT_TRUE(ids.contains(TestPluginId));
      EXPECT_FALSE(ids.contains(UnresolvedPluginId));
      EXPECT_FALSE(ids.contains(MalformedPluginId));
      // Beyond the two marker ids, each plug-in that is not built in must come from one of the two
      // folders named.
      for (const ctkPlugin *plugin : workbench.GetPluginFramework().getPlugins())
        EXPECT_TRUE(plugin->isBuiltIn() || folders.contains(QFileInfo(plugin->getLocation()).absolutePath())) << plugin->getLocation().toStdString();
    }
    // The program too: a plug-in loaded from there would log that it cannot start or parse.
    const vexotest::ProgramRun run = vexotest::RunProgram(
      work.Path(), VEXO_WORKBENCH_PROGRAM, {"--plugin-folder", vexotest::TestPluginFolder().toStdString(), "--screenshot", work.Path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The dot at the end matches the ids of the variants, such as
    // org.vexo.gui.qt.testview.malformed, but not the id of the test plug-in itself, which ends in
    // "testview".
    EXPECT_EQ(run.err.find("testview."), std::string::npos) << run.err;
  }

  // The folder beside the programs is what the workbench loads as a user starts it: the suite's
  // plug-ins and nothing else, no test plug-in.
  TEST(PluginFramework, TheFolderBesideTheProgramsHoldsTheSuitesPluginsAlone)
  {
    const fs::path folder = ctkPluginFramework::defaultPluginFolder().toStdString();
    // A directory is listed in no particular order; the set makes the comparison independent of
    // it.
    std::set<std::string> files;
    for (const auto &entry : fs::directory_iterator(folder))
      files.insert(entry.path().filename().string());
    const fs::path suite[] = {RADIOMICS_PLUGIN, ORVANEBATCH_PLUGIN};
    // The whole sets are compared, so an additional file in the folder fails the test just as a
    // missing one does.
    EXPECT_EQ(files, (std::set<std::string>{suite[0].filename().string(), suite[1].filename().string()})) << folder;
    // fs::equivalent compares the folders themselves and not their spelling, so a symbolic link in
    // either path does no harm. It throws for a path that does not exist, hence the check before
    // it.
    for (const fs::path &plugin : suite)
      EXPECT_TRUE(fs::exists(plugin) && fs::equivalent(plugin.parent_path(), folder)) << plugin;

    // Loaded alone, it starts the suite's two plug-ins after the built-in ones; the Views menu
    // has no test view.
    vexo::Workbench workbench;
    workbench.LoadPlugins({ctkPluginFramework::defaultPluginFolder()});
    EXPECT_EQ(PluginIds(workbench.GetPluginFramework()),
              (QStringList{vexo::CommonPluginId, vexo::DataManagerPluginId, vexo::OrvaneCoreHelperPluginId, "org.vexo.gui.qt.orvane.algorithm.batch",
                           "org.vexo.gui.qt.radiomics"}));
    // ACTIVE for all of them also shows that the requirements of each plug-in are met without the
    // test plug-ins.
    for (const ctkPlugin *plugin : workbench.GetPluginFramework().getPlugins())
      EXPECT_EQ(plugin->getState(), ctkPlugin::ACTIVE) << plugin->getSymbolicName().toStdString();
    EXPECT_FALSE(workbench.IsViewDeclared(TestViewId));
    // The actions are searched by text and by the beginning of their object name, so a view whose
    // id merely extends TestViewId is caught too.
    for (const QAction *action : workbench.GetWindow().GetViewsMenu()->actions())
    {
      EXPECT_NE(action->text(), TestViewName);
      EXPECT_FALSE(action->objectName().startsWith(TestViewId)) << action->objectName().toStdString();
    }
  }
} // namespace
