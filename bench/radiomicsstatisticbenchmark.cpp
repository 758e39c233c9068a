// The radiomics statistic view's Execute with all fifteen panels checked, beside the same fifteen
// classes called directly with the maps the panels hand them, on a generated 512x512x400 short
// volume and a ball mask of 1e5 voxels, off screen. The two alternate in one run; each is timed
// three times after one untimed run of each (the first run reads the whole volume for the range
// and the mask's box, which the later runs of either find known), and the medians are printed.
//
//   VexoRadiomicsStatisticBenchmark [RUNS]     (3 timed runs of each by default)
//
// The view is the built plug-in from the plug-in folder beside the program, opened in the
// workbench window as the application opens it.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLayout>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "benchctvolume.h"
#include "ctkpluginframework.h"
#include "qvexoregisterclasses.h"
#include "radiomicsfeatureclasses.h"
#include "veltraworkbenchwindow.h"
#include "vexolabelsetimage.h"
#include "vexoworkbench.h"
#include "quolog.h"

namespace
{
  constexpr unsigned int Size[3] = {512, 512, 400};
  constexpr double MaskVoxels = 1e5;
  constexpr int DefaultRuns = 3;
  const QString StatisticViewId = QStringLiteral("org.vexo.views.radiomicsstatistic");

  /** The classes called as the panels call them: each on the map of its own switch. */
  std::size_t Direct(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask)
  {
    vexo::FeatureValueList features;
    for (const auto &feature : vexo::radiomics::FeatureClasses())
    {
      feature->SetParameter({{feature->GetLongName(), us::Any(true)}});
      feature->CalculateFeaturesUsingParameters(image, mask, mask, features);
    }
    return features.size();
  }

  double Seconds(const std::function<void()> &work)
  {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  double Median(std::vector<double> values)
  {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
} // namespace

int main(int argc, char *argv[])
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRuns;
  // The classes' progress lines would time the terminal.
  quolog::SetMinimumLevel(quolog::Warn);
  QvexoPreferOffscreenPlatform();
  QApplication application(argc, argv);
  QvexoRegisterClasses();

  std::cout << "Generating the " << Size[0] << "x" << Size[1] << "x" << Size[2] << " volume and the ball ..." << std::endl;
  const vexo::Image::Pointer image = benchsupport::CtLikeVolume(Size);
  const benchsupport::Ball ball = benchsupport::BallMask(Size, MaskVoxels);
  auto segmentation = vexo::LabelSetImage::New();
  segmentation->InitializeByLabeledImage(ball.mask);
  const vexo::Image::Pointer mask = segmentation.GetPointer();

  auto storage = vexo::StandaloneDataStorage::New();
  auto imageNode = vexo::DataNode::New();
  imageNode->SetName("CT");
  imageNode->SetData(image);
  storage->Add(imageNode);
  auto maskNode = vexo::DataNode::New();
  maskNode->SetName("ball");
  maskNode->SetData(segmentation);
  storage->Add(maskNode, imageNode);

  vexo::Workbench workbench(storage);
  workbench.LoadPlugins({ctkPluginFramework::defaultPluginFolder()});
  veltra::WorkbenchWindow &window = workbench.GetWindow();
  window.resize(1280, 960);
  window.show();
  QApplication::processEvents();
  if (window.ShowView(StatisticViewId).IsNull())
  {
    std::cerr << "The statistic view does not open: is the radiomics plug-in built beside the program?" << std::endl;
    return 1;
  }
  QApplication::processEvents();
  QDockWidget *dock = window.GetViewDock(StatisticViewId);
  QLayout *panels = dock->findChild<QWidget *>(QStringLiteral("m_FeaturesGroup"))->layout();
  for (int i = 0; i < panels->count(); ++i)
    if (QWidget *panel = panels->itemAt(i)->widget())
      panel->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly)->setChecked(true);
  auto *execute = dock->findChild<QAbstractButton *>(QStringLiteral("buttonExecute"));
  auto *table = dock->findChild<QTableWidget *>(QStringLiteral("m_ResultTable"));
  // A message box would wait for a user: a failing class ends the run instead.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [] {
    if (QWidget *modal = QApplication::activeModalWidget())
    {
      std::cerr << "The view shows a message instead of the table" << std::endl;
      modal->close();
      std::exit(1);
    }
  });
  watch.start(100);

  std::size_t viewRows = 0, directRows = 0;
  auto view = [&] {
    table->setRowCount(0);
    execute->click();
    viewRows = static_cast<std::size_t>(table->rowCount());
  };
  auto direct = [&] { directRows = Direct(image, mask); };
  view();
  direct();
  std::vector<double> viewTimes, directTimes;
  for (int run = 0; run < runs; ++run)
  {
    viewTimes.push_back(Seconds(view));
    directTimes.push_back(Seconds(direct));
  }
  if (viewRows != directRows || viewRows == 0)
  {
    std::cerr << "The view listed " << viewRows << " features, the classes gave " << directRows << std::endl;
    return 1;
  }
  std::printf("mask of %lld voxels, %zu features\n", static_cast<long long>(ball.voxels), viewRows);
  std::printf("view Execute, 15 panels: median %.3f s (runs:", Median(viewTimes));
  for (double t : viewTimes)
    std::printf(" %.3f", t);
  std::printf(")\nclasses called directly: median %.3f s (runs:", Median(directTimes));
  for (double t : directTimes)
    std::printf(" %.3f", t);
  std::printf(")\nratio view / direct: %.3f\n", Median(viewTimes) / Median(directTimes));
  return 0;
}
