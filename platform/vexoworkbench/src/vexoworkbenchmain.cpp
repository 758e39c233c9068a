// VexoWorkbench: the desktop application. Opens the given images (and a segmentation) in the data
// manager, loads the plug-ins beside the program and in the folders given, lets the algorithm
// browser search the algorithm folders given too, and runs, or writes a screenshot of each open
// view and ends.

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ctkpluginframework.h"
#include "qvexoabstractview.h"
#include "qvexoregisterclasses.h"
#include "usmoduleinitialization.h"
#include "veltraworkbenchwindow.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexolabelsetimage.h"
#include "vexoorvanecorehelper.h"
#include "vexoprogramframe.h"
#include "vexoworkbench.h"

// Registers the executable itself as a CppMicroServices module.
US_INITIALIZE_MODULE("main")

namespace
{
  namespace fs = std::filesystem;

  constexpr const char *NoImageText = "The file holds no image";
  constexpr const char *NotALabelImageText = "The segmentation is not a label image";
  constexpr const char *MissingPluginFolderText = "The plug-in folder does not exist";
  constexpr const char *MissingAlgorithmFolderText = "The algorithm folder does not exist";
  constexpr const char *UnknownViewText = "No started plug-in declares the view";
  constexpr const char *ViewIdNotAFileNameText = "The view id cannot name a screenshot file";
  constexpr const char *ViewNotOpenedText = "The view could not be opened";
  constexpr const char *WindowNotShownText = "The window could not be shown";
  /** How long the screenshot run waits for the window to be shown. */
  constexpr int ExposeTimeoutMilliseconds = 10000;

  /** The options that take a value; every other argument that does not start with "-" is an image. */
  const char *const ValueOptions[] = {"--segmentation", "--plugin-folder", "--algorithm-folder", "--open", "--screenshot"};

  // The command line after SplitArguments: images and repeatable folders are held here in the
  // order given, and only the options go on to the parser.
  struct Arguments
  {
    std::vector<std::string> images;
    std::vector<std::string> pluginFolders;
    std::vector<std::string> algorithmFolders;
    /** The program name and the options for the parser. */
    std::vector<std::string> options;
  };

  /** The images, plug-in and algorithm folders (the parser keeps one value per option) apart from
   *  the rest. */
  Arguments SplitArguments(int argc, char *argv[])
  {
    // For "a.nrrd --plugin-folder p --open v" the images are a.nrrd, the plug-in folders are p,
    // and the options are the program name, "--open" and "v".
    Arguments arguments;
    arguments.options.emplace_back(argc > 0 ? argv[0] : "VexoWorkbench");
    for (int i = 1; i < argc; ++i)
    {
      const std::string argument = argv[i];
      // An empty argument and a lone "-" count as images as well.
      if (argument.size() < 2 || argument[0] != '-')
      {
        arguments.images.push_back(argument);
        continue;
      }
      const bool takesValue = std::any_of(std::begin(ValueOptions), std::end(ValueOptions), [&](const char *o) { return argument == o; });
      // As the last argument, with no value after it, the option falls through to the parser's
      // list instead of reading past argv.
      if (argument == "--plugin-folder" && i + 1 < argc)
      {
        arguments.pluginFolders.emplace_back(argv[++i]);
        continue;
      }
      if (argument == "--algorithm-folder" && i + 1 < argc)
      {
        arguments.algorithmFolders.emplace_back(argv[++i]);
        continue;
      }
      arguments.options.push_back(argument);
      // The value moves along with its option; left to the next round, the id after "--open" would
      // be taken for an image.
      if (takesValue && i + 1 < argc)
        arguments.options.emplace_back(argv[++i]);
    }
    return arguments;
  }

  /** The file's name without its extension ("ct" for ct.nrrd and for ct.nii.gz). */
  std::string NodeName(const std::string &path)
  {
    fs::path name = fs::path(path).filename();
    // "ct.nii.gz" first loses ".gz", then ".nii" below. Only one further extension is removed, so
    // "scan.v2.nrrd" becomes "scan.v2".
    if (name.extension() == ".gz")
      name = name.stem();
    return name.stem().string();
  }

  // Names the option and the value at fault: ("open", "view", "x") gives option "open", view "x".
  std::string Detail(const std::string &option, const std::string &kind, const std::string &value)
  {
    return "option \"" + option + "\", " + kind + " \"" + value + "\"";
  }

  /** The picture as a 2-D RGB image of unsigned char, row 0 at the top. */
  vexo::Image::Pointer ToImage(const QImage &picture)
  {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    auto image = vexo::Image::New();
    const unsigned int sizes[2] = {static_cast<unsigned int>(rgb.width()), static_cast<unsigned int>(rgb.height())};
    image->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 3), 2, sizes);
    vexo::ImageWriteAccessor write(image);
    auto *out = static_cast<unsigned char *>(write.GetData());
    // QImage pads each scan line to a multiple of 4 bytes, while the target rows are written
    // without gaps. A picture 5 pixels wide has 15 bytes of pixels in a 16-byte line, so the rows
    // are copied one by one.
    const std::size_t row = std::size_t(rgb.width()) * 3;
    for (int y = 0; y < rgb.height(); ++y)
      std::memcpy(out + row * y, rgb.constScanLine(y), row);
    return image;
  }

  // Handles events itself because the screenshot run never enters exec(). Returns false when the
  // window is still not exposed after ExposeTimeoutMilliseconds.
  bool WaitForExposure(QWidget &window)
  {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ExposeTimeoutMilliseconds)
    {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // A widget has no window handle until its native window has been created.
      if (window.windowHandle() != nullptr && window.windowHandle()->isExposed())
      {
        // One more round for the layouts of the views.
        QCoreApplication::processEvents();
        return true;
      }
      QThread::msleep(5);
    }
    return false;
  }

  // Goes from parsing through checking and loading to the window, so a bad argument or unreadable
  // file ends the run before the QApplication exists. Failures leave as exceptions; the return
  // value is the parser's exit code, the event loop's, or 0 after screenshots.
  int Run(int argc, char *argv[])
  {
    const Arguments arguments = SplitArguments(argc, argv);
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser,
                      {"Vexo Workbench",
                       "Application",
                       "The desktop application: IMAGE... [--segmentation FILE] [--plugin-folder DIR]... [--algorithm-folder DIR]... "
                       "[--open VIEW_ID] [--screenshot DIR]. The images and the segmentation are listed in the data manager; the "
                       "plug-ins beside the program and in the folders given add views; the algorithm browser lists the registration "
                       "algorithms of the home folder, the program's folder and the algorithm folders given."});
    vexo::AddHelpOption(parser);
    parser.addArgument("segmentation", "", vexoCommandLineParser::File, "Segmentation:", "label image shown as a segmentation of the first image");
    // SplitArguments has already taken the folders out. The two folder options are still declared
    // so that the parser knows them, for the help and for one given without a value.
    parser.addArgument("plugin-folder", "", vexoCommandLineParser::Directory, "Plug-in folder:", "a further folder of plug-in libraries (repeatable)");
    parser.addArgument("algorithm-folder", "", vexoCommandLineParser::Directory, "Algorithm folder:",
                       "a further folder of registration algorithm libraries (repeatable)");
    parser.addArgument("open", "", vexoCommandLineParser::String, "View:", "id of a view to open at start");
    parser.addArgument("screenshot", "", vexoCommandLineParser::Directory, "Screenshot folder:",
                       "write each open view to DIR/<view id>.png and end (off screen unless QT_QPA_PLATFORM is set)");
    ParameterMap parsed;
    // A value here means that the run ends now with that exit code; no value means carry on.
    if (const auto exitCode = vexo::ParseCommandLine(parser, arguments.options, parsed))
      return *exitCode;
    const auto viewId = vexo::ReadOptionalValue<std::string>(parsed, "open");
    const auto screenshotFolder = vexo::ReadOptionalValue<std::string>(parsed, "screenshot");
    const auto segmentationPath = vexo::ReadOptionalValue<std::string>(parsed, "segmentation");

    // Everything the user named is checked before a window opens.
    QStringList pluginFolders;
    const QString besideProgram = ctkPluginFramework::defaultPluginFolder();
    // The folder beside the program is optional and skipped when absent, whereas a missing folder
    // that the user named is an error.
    if (!besideProgram.isEmpty() && QFileInfo(besideProgram).isDir())
      pluginFolders.append(besideProgram);
    for (const std::string &folder : arguments.pluginFolders)
    {
      if (!QFileInfo(QString::fromStdString(folder)).isDir())
        throw vexo::ProgramFailure(MissingPluginFolderText, Detail("plugin-folder", "folder", folder));
      pluginFolders.append(QFileInfo(QString::fromStdString(folder)).absoluteFilePath());
    }
    std::vector<std::string> algorithmFolders;
    for (const std::string &folder : arguments.algorithmFolders)
    {
      // With an error_code, is_directory reports a path it cannot examine as false instead of
      // throwing, so it gets the same message as a missing folder.
      std::error_code error;
      if (!fs::is_directory(folder, error))
        throw vexo::ProgramFailure(MissingAlgorithmFolderText, Detail("algorithm-folder", "folder", folder));
      // The browser searches absolute folders only: a relative one would follow the working folder.
      algorithmFolders.push_back(fs::absolute(folder).lexically_normal().string());
    }

    // The data manager is open in any case. Asking for it with "--open" adds no second entry,
    // which would give two screenshots the same target.
    std::vector<std::string> shownViews = {vexo::DataManagerViewId};
    if (viewId && *viewId != vexo::DataManagerViewId)
      shownViews.push_back(*viewId);
    vexo::StagedFiles screenshots;
    if (screenshotFolder)
      for (const std::string &id : shownViews)
      {
        // The id becomes the file name, and a "/" in it would lead into another folder.
        if (id.empty() || id == "." || id == ".." || id.find('/') != std::string::npos)
          throw vexo::ProgramFailure(ViewIdNotAFileNameText, Detail("open", "view", id));
        // One target is added per shown view, in the same order; the saving loop pairs them by
        // index.
        screenshots.Add((fs::path(*screenshotFolder) / (id + ".png")).string());
      }

    auto storage = vexo::StandaloneDataStorage::New();
    vexo::DataNode::Pointer firstImage;
    for (const std::string &path : arguments.images)
    {
      auto node = vexo::DataNode::New();
      node->SetData(vexo::LoadImage(path, "image", {NoImageText, NoImageText}));
      node->SetName(NodeName(path));
      storage->Add(node);
      // The first image loaded becomes the node under which the segmentation is placed.
      if (firstImage.IsNull())
        firstImage = node;
    }
    if (segmentationPath)
    {
      vexo::Image::Pointer labels = vexo::LoadImage(*segmentationPath, "segmentation", {NoImageText, NoImageText});
      auto segmentation = vexo::LabelSetImage::New();
      try
      {
        // The file can be a valid image and still not be usable as labels. That exception is
        // turned into a ProgramFailure naming the option and file.
        segmentation->InitializeByLabeledImage(labels);
      }
      catch (const vexo::Exception &error)
      {
        throw vexo::ProgramFailure(std::string(NotALabelImageText) + ": " + error.what(), Detail("segmentation", "file", *segmentationPath));
      }
      auto node = vexo::DataNode::New();
      node->SetData(segmentation);
      node->SetName(NodeName(*segmentationPath));
      storage->Add(node, firstImage);
    }

    // Must come before the QApplication, which chooses its platform plug-in on construction.
    if (screenshotFolder)
      QvexoPreferOffscreenPlatform();
    // Qt reads no option of ours: it gets the program name alone.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    // QApplication keeps a reference to qtArgc and needs qtArgv as long as it lives, so both are
    // declared before it in this scope.
    QApplication application(qtArgc, qtArgv);
    QvexoRegisterClasses();
    // Set before the workbench is created, so the folders are known before a view can open.
    vexo::SetAdditionalAlgorithmFolders(algorithmFolders);
    int exitCode = 0;
    {
      vexo::Workbench workbench(storage);
      workbench.LoadPlugins(pluginFolders);
      // Can only be checked after LoadPlugins, since a view counts as declared once its plug-in
      // has started.
      if (viewId && !workbench.IsViewDeclared(QString::fromStdString(*viewId)))
        throw vexo::ProgramFailure(UnknownViewText, Detail("open", "view", *viewId));

      veltra::WorkbenchWindow &window = workbench.GetWindow();
      window.resize(vexo::WorkbenchWindowSize);
      window.show();
      // ShowView has to stand before the screenshotFolder test: the other way round, the
      // short-circuit would leave the view unopened in a normal run. A view that fails to open
      // ends the screenshot run only; otherwise the window stays usable without it.
      if (viewId && window.ShowView(QString::fromStdString(*viewId)).IsNull() && screenshotFolder)
        throw vexo::ProgramFailure(ViewNotOpenedText, Detail("open", "view", *viewId));
      if (!screenshotFolder)
        exitCode = application.exec();
      else
      {
        // Grabbing waits until the window is exposed and the views have been laid out.
        if (!WaitForExposure(window))
          throw vexo::ProgramFailure(WindowNotShownText);
        for (std::size_t i = 0; i < shownViews.size(); ++i)
        {
          QDockWidget *dock = window.GetViewDock(QString::fromStdString(shownViews[i]));
          // Covers the data manager too, whose opening in the Workbench constructor is not checked
          // there.
          if (dock == nullptr)
            throw vexo::ProgramFailure(ViewNotOpenedText, Detail("open", "view", shownViews[i]));
          screenshots.Save(ToImage(dock->grab().toImage()), screenshots.Targets()[i]);
        }
        // Stands after the loop, so it is not reached when a view has no dock or a picture fails
        // to save with an exception.
        screenshots.Publish();
        for (const std::string &target : screenshots.Targets())
          VEXO_PROGRAM_LOG << "Screenshot written to " << target;
      }
      // The workbench closes every view here, before the application ends.
    }
    return exitCode;
  }
} // namespace

int main(int argc, char *argv[])
{
  // Run catches few exceptions itself; the others, ProgramFailure among them, pass out of the
  // lambda into RunMain.
  return vexo::RunMain([&] { return Run(argc, argv); });
}
