// The plug-in as the framework sees it: its metadata, resources, manifest and declarations, the
// view classes it registers when it starts, and the four views in the host program.

#include "radiomicstesthelpers.h"

#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPluginLoader>

#include <filesystem>
#include <string>
#include <vector>

#include "ctkplugin.h"
#include "ctkpluginactivator.h"
#include "ctkpluginframework.h"
#include "veltraextensionregistry.h"
#include "veltraextensiontype.h"
#include "veltraworkbenchwindow.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"
#include "vexoworkbenchfixture.h"

namespace
{
  namespace fs = std::filesystem;
  using namespace radiomicstest;

  // The id is also the prefix of the Qt resource paths used below, and OwnDeclarations compares it
  // with the contributor of each declaration.
  const QString PluginId = QStringLiteral("org.vexo.gui.qt.radiomics");
  // These names are the keys for looking up a view class at run time. They must match the
  // className column of the views table below: the first test expects them to be unknown, the
  // second expects them to be still known after the stop.
  const char *const ViewClasses[] = {"QvexoRadiomicsStatistic", "QvexoRadiomicsTransformation", "QvexoRadiomicsArithmetric",
                                     "QvexoRadiomicsMaskProcessing"};

  // Keeps only what this plug-in contributed to the extension point, so declarations of other
  // installed plug-ins cannot disturb the counts. The registry's order is preserved, and the
  // callers rely on it when they compare by position.
  std::vector<veltra::ConfigurationElement> OwnDeclarations(const veltra::ExtensionRegistry &registry, const char *point)
  {
    std::vector<veltra::ConfigurationElement> own;
    for (const auto &element : registry.GetConfigurationElementsFor(QString::fromLatin1(point)))
      if (element.GetContributor() == PluginId)
        own.push_back(element);
    return own;
  }

  // Plug-in libraries and their registrations stay for the whole process: this test must not share
  // its process with one that starts the plug-in (CTest runs each test in a process of its own).
  TEST(RadiomicsPlugin, LoadingWithoutStartBringsTheResourcesButNoViewClass)
  {
    // Nothing here calls start(), so whatever is found below comes from installing the plug-in or
    // from loading its library.
    ctkPluginFramework framework;
    ctkPlugin *plugin = framework.install(QStringLiteral(RADIOMICS_PLUGIN));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getSymbolicName(), PluginId);
    EXPECT_EQ(plugin->getState(), ctkPlugin::INSTALLED);
    // Type 0 is the answer for a name that is not registered, so this fails as soon as another
    // test in the same process has started the plug-in.
    for (const char *name : ViewClasses)
      EXPECT_EQ(veltra::ExtensionType::type(name), 0) << name;

    // Six lines ended by CR LF, then the empty line.
    EXPECT_EQ(plugin->getResource(QStringLiteral("META-INF/MANIFEST.MF")),
              QByteArray("Plugin-SymbolicName: org.vexo.gui.qt.radiomics\r\n"
                         "Plugin-ContactAddress: https://vexo.invalid/radiomics\r\n"
                         "Plugin-Name: VEXO Radiomics\r\n"
                         "Require-Plugin: org.vexo.gui.qt.common\r\n"
                         "Plugin-Vendor: Vexo, radiomics\r\n"
                         "Plugin-Version: 0.1\r\n"
                         "\r\n"));
    EXPECT_EQ(plugin->getRequiredPlugins(), QStringList{QStringLiteral("org.vexo.gui.qt.common")});
    EXPECT_EQ(plugin->getHeaders().value(QStringLiteral("Plugin-Name")), QStringLiteral("VEXO Radiomics"));

    // The icons are drawn by the host's image plug-ins; here they are files of their kind.
    for (const char *icon : {"bar-chart-radiomics.svg", "transformation-radiomics.svg", "arithmetric-radiomics.svg", "maskcleaning-radiomics.svg"})
      EXPECT_TRUE(plugin->getResource(QStringLiteral("resources/") + QLatin1String(icon)).contains("<svg ")) << icon;
    // The ":/" paths go through Qt's global resource system rather than through the plug-in
    // object. An image that cannot be found is null and has size 0 x 0, so the size check also
    // proves that the picture was found and decoded.
    EXPECT_EQ(QImage(QStringLiteral(":/org.vexo.gui.qt.radiomics/resources/Icon_Transformation.png")).size(), QSize(48, 48));
    for (const char *picture : {":/QvexoBasicImageProcessingView/radiomics.xpm", ":/org.vexo.gui.qt.radiomics/resources/radiomics.xpm"})
      EXPECT_EQ(QImage(QString::fromLatin1(picture)).size(), QSize(48, 48)) << picture;
    QFile help(QStringLiteral(":/org.vexo.gui.qt.radiomics/resources/org_vexo_gui_qt_radiomics.qch"));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    // The length 16 is deliberate: the text has 15 characters, and the zero byte that ends the
    // literal belongs to the file signature too.
    EXPECT_TRUE(help.readAll().startsWith(QByteArray("SQLite format 3", 16))) << "a compressed help collection";

    // The metadata: the plug-in's IID and the activator's class.
    QPluginLoader loader(QStringLiteral(RADIOMICS_PLUGIN));
    // QPluginLoader reads the metadata without creating the activator; that happens only in
    // instance() below.
    const QJsonObject metaData = loader.metaData();
    EXPECT_EQ(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("org_vexo_gui_qt_radiomicsmaskprocessing"));
    // The metadata holds the class name without its namespace, while the meta object further down
    // reports it with "vexo::" in front.
    EXPECT_EQ(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("RadiomicsStatisticActivator"));
    EXPECT_TRUE(metaData.value(QStringLiteral("MetaData")).toObject().isEmpty());
    // The loader hands out one shared root object, which the test must not delete.
    QObject *activator = loader.instance();
    ASSERT_NE(activator, nullptr);
    EXPECT_STREQ(activator->metaObject()->className(), "vexo::RadiomicsStatisticActivator");
    // A plug-in object is asked for an interface by string, so the cast has to succeed for the
    // class itself, for the interface's name and for the interface's identifier.
    for (const char *name : {"vexo::RadiomicsStatisticActivator", "ctkPluginActivator", "org.commontk.pluginfw.pluginactivator"})
      EXPECT_NE(activator->qt_metacast(name), nullptr) << name;
    EXPECT_EQ(loader.instance(), activator) << "one activator";
  }

  // Compares the plug-in's declarations with fixed tables, then builds one object of each declared
  // class. A change to a view's id, name, icon, description or keywords has to be repeated in
  // these tables, in the same order.
  TEST(RadiomicsPlugin, StartRegistersEveryDeclaredViewClass)
  {
    ctkPluginFramework framework;
    // Declared after the framework it points to, so it is destroyed first.
    veltra::ExtensionRegistry registry(&framework);
    // The manifest requires this plug-in, so it is installed before the start. The test above gets
    // by without it because it only installs.
    framework.installBuiltIn(QStringLiteral("org.vexo.gui.qt.common"));
    ctkPlugin *plugin = framework.install(QStringLiteral(RADIOMICS_PLUGIN));
    ASSERT_NE(plugin, nullptr);
    plugin->start();
    ASSERT_EQ(plugin->getState(), ctkPlugin::ACTIVE);

    // One row for each view, in the order of declaration, because the loop pairs row i with
    // declaration i.
    const struct
    {
      const char *id, *name, *className, *icon, *description;
    } views[] = {
      {"org.vexo.views.radiomicsstatistic", "Radiomics Statistic", "QvexoRadiomicsStatistic", "resources/bar-chart-radiomics.svg",
       "Calculate Radiomics Features from Images"},
      {"org.vexo.views.radiomicstransform", "Radiomics Transformation", "QvexoRadiomicsTransformation",
       "resources/transformation-radiomics.svg", "Calculate Tranformations like LoG and Wavelet from Images"},
      {"org.vexo.views.radiomicsarithmetric", "Radiomics Arithmetric", "QvexoRadiomicsArithmetric",
       "resources/arithmetric-radiomics.svg", "Calculate Arithmetic Operations for Images"},
      {"org.vexo.views.radiomicsmaskprocessing", "Radiomics Mask Processing", "QvexoRadiomicsMaskProcessing",
       "resources/maskcleaning-radiomics.svg", "Processing Masks for Radiomics"},
    };
    const auto declared = OwnDeclarations(registry, veltra::ViewsExtensionPoint);
    // This has to stop the test: the loop runs to declared.size(), and a fifth declaration would
    // read past the four rows of views.
    ASSERT_EQ(declared.size(), 4u);
    for (std::size_t i = 0; i < declared.size(); ++i)
    {
      const veltra::ConfigurationElement &view = declared[i];
      SCOPED_TRACE(views[i].id);
      EXPECT_EQ(view.GetName(), QStringLiteral("view"));
      // The lists are compared in order, so swapping two attributes in the declaration fails here
      // as well.
      EXPECT_EQ(view.GetAttributeNames(),
                (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("class"), QStringLiteral("category"), QStringLiteral("icon")}));
      EXPECT_EQ(view.GetAttribute(QStringLiteral("id")), QLatin1String(views[i].id));
      EXPECT_EQ(view.GetAttribute(QStringLiteral("name")), QLatin1String(views[i].name));
      EXPECT_EQ(view.GetAttribute(QStringLiteral("class")), QLatin1String(views[i].className));
      EXPECT_EQ(view.GetAttribute(QStringLiteral("category")), QStringLiteral("Radiomics"));
      EXPECT_EQ(view.GetAttribute(QStringLiteral("icon")), QLatin1String(views[i].icon));
      EXPECT_TRUE(plugin->hasResource(view.GetAttribute(QStringLiteral("icon"))));
      const auto children = view.GetChildren();
      // Stops the test on any other count, since both children are read by index next.
      ASSERT_EQ(children.size(), 2u);
      EXPECT_EQ(children[0].GetName(), QStringLiteral("description"));
      EXPECT_EQ(children[0].GetValue(), QLatin1String(views[i].description));
      EXPECT_EQ(children[1].GetName(), QStringLiteral("keywordReference"));
      // The reference is the view's id with a suffix, for example
      // org.vexo.views.radiomicsstatistic.ViewKeyword. The same ids head the keyword groups
      // checked below.
      EXPECT_EQ(children[1].GetAttribute(QStringLiteral("id")), QLatin1String(views[i].id) + QStringLiteral(".ViewKeyword"));

      // The class the declaration names is registered and makes a view.
      const int type = veltra::ExtensionType::type(views[i].className);
      // Only a positive type may go on to construct().
      ASSERT_GT(type, 0);
      // construct() returns an untyped pointer, so this cast relies on QObject lying at the start
      // of the view object. IViewPart may lie elsewhere in it, which is why dynamic_cast looks for
      // it below.
      auto *object = static_cast<QObject *>(veltra::ExtensionType::construct(type));
      ASSERT_NE(object, nullptr);
      EXPECT_STREQ(object->metaObject()->className(), views[i].className);
      EXPECT_NE(dynamic_cast<veltra::IViewPart *>(object), nullptr);
      // The object is released through the type that made it. The checks just above are EXPECTs,
      // so a failure there still reaches this line.
      veltra::ExtensionType::destroy(type, object);
    }

    const std::vector<std::pair<QString, QStringList>> keywords = {
      {QStringLiteral("org.vexo.views.radiomicsstatistic.ViewKeyword"),
       {"Radiomics", "Statistic", "Personalized Medicine", "Radiogenomic"}},
      {QStringLiteral("org.vexo.views.radiomicstransform.ViewKeyword"),
       {"Radiomics", "Transformation", "Personalized Medicine", "Radiogenomic", "Laplacian of Gaussian", "LoG", "Wavelet", "Multiresolution"}},
      {QStringLiteral("org.vexo.views.radiomicsarithmetric.ViewKeyword"),
       {"Add", "Addition", "Sub", "Subtract", "Arithmetric", "Radiomics", "Multiply", "Multiplication", "Divide", "Division", "Absolute",
        "Trigometric Functions", "Sinus", "Cosinus", "Tangents", "Square", "Sqrt", "Square-Root"}},
      {QStringLiteral("org.vexo.views.radiomicsmaskprocessing.ViewKeyword"),
       {"Mask", "Segmentation", "Radiomics", "Preprocessing", "Outlier Detection", "Mask Cleaning", "Personalized Medicine"}},
    };
    // Folds the flat list of keywords into one entry per id. A new entry opens whenever the id
    // differs from the last one: four elements with the statistic id become one pair with four
    // labels. Keywords of one id that are not adjacent would give two entries and fail the
    // comparison.
    std::vector<std::pair<QString, QStringList>> found;
    for (const auto &keyword : OwnDeclarations(registry, veltra::KeywordsExtensionPoint))
    {
      EXPECT_EQ(keyword.GetName(), QStringLiteral("keyword"));
      const QString id = keyword.GetAttribute(QStringLiteral("id"));
      if (found.empty() || found.back().first != id)
        found.emplace_back(id, QStringList());
      found.back().second.append(keyword.GetAttribute(QStringLiteral("label")));
    }
    EXPECT_EQ(found, keywords);

    // Stopping leaves the classes registered: the library stays loaded.
    plugin->stop();
    for (const char *name : ViewClasses)
      EXPECT_GT(veltra::ExtensionType::type(name), 0) << name;
  }

  using RadiomicsWorkbenchTest = vexotest::WorkbenchTest;

  // The views are opened one after another in the same workbench, and nothing here closes the
  // earlier ones.
  TEST_F(RadiomicsWorkbenchTest, EachDeclaredViewOpensInItsDock)
  {
    for (const QString &id : {StatisticViewId, TransformationViewId, ArithmeticViewId, MaskProcessingViewId})
    {
      SCOPED_TRACE(id.toStdString());
      const veltra::IViewPart::Pointer view = OpenView(id);
      ASSERT_TRUE(view.IsNotNull());
      QDockWidget *dock = workbench->GetWindow().GetViewDock(id);
      ASSERT_NE(dock, nullptr);
      EXPECT_TRUE(dock->isVisible());
      // Opening it again shows the same view.
      EXPECT_EQ(OpenView(id), view);
    }
  }

  // Runs the real program once for each view, in a process of its own, on a volume and a mask made
  // here, and checks that a picture of reasonable size comes out. It is skipped where the sample
  // volume is not installed.
  TEST(RadiomicsHost, ScreenshotsOfTheFourViewsOnTheSampleVolume)
  {
    const fs::path sample = "/usr/share/doc/insighttoolkit5-examples/examples/Data/KmeansTest_T1UCharRaw.nii.gz";
    if (!fs::exists(sample))
      GTEST_SKIP() << "the sample volume of insighttoolkit5-examples is missing: " << sample;
    vexotest::ScratchFolder folder("vexo-radiomics-host");
    // A ball in the middle of the volume, on its grid.
    const vexo::Image::Pointer volume = vexo::IOUtil::Load<vexo::Image>(sample.string());
    ASSERT_TRUE(volume.IsNotNull());
    itk::SmartPointer<itk::Image<unsigned char, 3>> ball;
    // Only the grid of this image matters, as the loop below overwrites every voxel.
    vexo::CastToItkImage(volume.GetPointer(), ball);
    const itk::Size<3> size = ball->GetLargestPossibleRegion().GetSize();
    for (itk::ImageRegionIteratorWithIndex<itk::Image<unsigned char, 3>> it(ball, ball->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      double distance = 0;
      for (unsigned int axis = 0; axis < 3; ++axis)
      {
        // The distance from the middle is measured in radii, a radius being a fifth of the extent.
        // With 100 voxels along an axis the middle is 50 and the radius 20: index 70 gives 1 and
        // is still inside, index 71 gives 1.05 and is outside. Unequal extents in voxels make the
        // ball an ellipsoid on the grid.
        const double offset = (it.GetIndex()[axis] - 0.5 * size[axis]) / (0.2 * size[axis]);
        distance += offset * offset;
      }
      it.Set(distance <= 1.0 ? 1 : 0);
    }
    vexo::Image::Pointer mask;
    vexo::ItkImageToVexoImage(ball.GetPointer(), mask);
    vexo::IOUtil::Save(mask, (folder.Path() / "ball.nrrd").string());
    fs::create_directories(folder.Path() / "shots");
    // Relative to the test's own working directory, unlike the "shots" folder above, which lies in
    // the scratch folder.
    fs::create_directories("screenshots");

    for (const QString &id : {StatisticViewId, TransformationViewId, ArithmeticViewId, MaskProcessingViewId})
    {
      SCOPED_TRACE(id.toStdString());
      // The program works in the scratch folder, so "ball.nrrd" and "shots" are given relative to
      // it, while the sample has an absolute path.
      const vexotest::ProgramRun run = vexotest::RunProgram(
        folder.Path(), VEXO_WORKBENCH_PROGRAM,
        {sample.string(), "--segmentation", "ball.nrrd", "--open", id.toStdString(), "--screenshot", "shots"});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      // The program names each picture after the view's id.
      const fs::path shot = folder.Path() / "shots" / (id.toStdString() + ".png");
      const QSize picture = vexotest::PngSize(shot.string());
      ASSERT_TRUE(picture.isValid()) << shot;
      EXPECT_GT(picture.width(), 300);
      EXPECT_GT(picture.height(), 300);
      // Kept in the build folder for a look.
      fs::copy_file(shot, fs::path("screenshots") / ("host-" + id.toStdString() + ".png"), fs::copy_options::overwrite_existing);
    }
  }
} // namespace
