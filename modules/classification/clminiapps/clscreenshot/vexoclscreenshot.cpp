// VexoCLScreenshot: one PNG picture per slice of one or more images shown together, binary images
// drawn over the others in colours taken in turn from a table of ten.

#include <QApplication>

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "qvexoregisterclasses.h"
#include "qvexorenderwindow.h"
#include "screenshotscene.h"
#include "usmoduleinitialization.h"
#include "vexodatastorage.h"
#include "vexoexception.h"
#include "vexoprogramframe.h"
#include "vexorenderingmanager.h"
#include "vexosplitparametertovector.h"

US_INITIALIZE_MODULE("main")

namespace
{
  // Keys for the parser, for the parsed map and for the option named in error messages, so all
  // three have to stay the same text.
  constexpr const char *ImageOption = "image";
  constexpr const char *OutputOption = "output";
  constexpr const char *DirectionOption = "direction";
  constexpr const char *DirectionWarning = "Warning: Option direction currently not supported";
  constexpr const char *PictureStem = "screenshot_step-";
  constexpr const char *PictureExtension = ".png";
  /** The window's size; every picture is rendered at three times it. */
  constexpr int WindowSide = 512;
  constexpr unsigned int Magnification = 3;

  using NamedImages = std::vector<std::pair<std::string, vexo::Image::Pointer>>;

  void SetUpParser(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Screenshot of a single image", "Classification Tools", ""});
    parser.addArgument(ImageOption, "i", P::InputImage, "Input Image", "Path to the input image files (Separated with semicolons)", us::Any(), false);
    parser.addArgument(OutputOption, "o", P::OutputFile, "Output text file", "Path to output file. The output statistic is appended to this file.",
                       us::Any(), false);
    // The closing `true` makes this option one that may be left out; the image and output options
    // pass `false` there.
    parser.addArgument(DirectionOption, "dir", P::String, "Int",
                       "Allows to specify the direction for Cooc and RL. 0: All directions, 1: Only single direction (Test purpose), 2,3,4... "
                       "Without dimension 0,1,2... ",
                       us::Any(), true);
  }

  /** The image names of the "image" option: one per ";"-separated piece, its first word. */
  std::vector<std::string> ImageNames(const std::string &text)
  {
    std::vector<std::string> names;
    // A failure to split is reported again as an invalid value of the option, with the whole text
    // and the splitter's reason: "grey.nrrd;;first.nrrd" ends in "Empty entry 2".
    try
    {
      names = vexo::cl::splitString(text, ';');
    }
    catch (const std::exception &error)
    {
      vexo::ThrowInvalidOption(ImageOption, text, error.what());
    }
    // An empty text gives no names rather than a splitting error, so it needs a check of its own.
    if (names.empty())
      vexo::ThrowInvalidOption(ImageOption, text, "no image is named");
    return names;
  }

  // The prefix is joined as plain text with no separator added: "out/" gives
  // "out/screenshot_step-0.png", but "out" gives "outscreenshot_step-0.png".
  std::string PictureName(const std::string &prefix, unsigned int step)
  {
    return prefix + PictureStem + std::to_string(step) + PictureExtension;
  }

  /** Shows the images together and writes one picture per slice, all of them or none. */
  void Render(const NamedImages &images, const std::string &prefix)
  {
    const auto colors = screenshot::MakeColorTable();
    auto storage = vexo::StandaloneDataStorage::New();
    QvexoRenderWindow window(nullptr, "unnamed renderwindow");
    window.GetRenderer()->SetDataStorage(storage);
    screenshot::AddImageNodes(*storage, images, colors);
    // Has to follow AddImageNodes, since the bounding geometry is computed from the nodes in the
    // storage at this moment. It spans all images, not just the first.
    vexo::RenderingManager::GetInstance()->InitializeViews(storage->ComputeBoundingGeometry3D(storage->GetAll()));

    vexo::Stepper *stepper = window.GetSliceNavigationController()->GetSlice();
    // Without the check for zero both loops below would do nothing, and the run would end as a
    // success with no picture written.
    const unsigned int steps = stepper->GetSteps();
    if (steps == 0)
      vexoThrow() << "The images hold no slice to show";
    stepper->SetPos(0);
    window.show();
    window.resize(WindowSide, WindowSide);

    // Every name is added before the first picture is rendered, and Publish comes last. An
    // exception from any Capture or Save skips Publish, which is what keeps the pictures of an
    // earlier run in place.
    vexo::StagedFiles files;
    for (unsigned int step = 0; step < steps; ++step)
      files.Add(PictureName(prefix, step));
    for (unsigned int step = 0; step < steps; ++step)
    {
      // The number in the file name is the stepper's position, not the slice index: for three
      // slices, step 0 shows slice 2 and step 2 shows slice 0.
      stepper->SetPos(step);
      // Renders at 3 times the window's 512 pixels, so a picture measures 1536 x 1536.
      const vexo::Image::Pointer picture = window.GetRenderer()->Capture(Magnification);
      files.Save(picture, PictureName(prefix, step));
    }
    files.Publish();
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto imageText = vexo::ReadValue<std::string>(parsed, ImageOption);
    const auto prefix = vexo::ReadValue<std::string>(parsed, OutputOption);

    VEXO_PROGRAM_LOG << "Version: 1.0";
    // The value is not read: the slices are always cut along the third axis.
    if (parsed.count(DirectionOption) > 0)
      VEXO_PROGRAM_LOG << DirectionWarning;
    NamedImages images;
    // All images are loaded before the Qt application exists, so an unreadable or missing file
    // ends the run before any window is made. The order of the names is kept, as it decides which
    // colour a binary image gets.
    for (const std::string &name : ImageNames(imageText))
      images.emplace_back(name, vexo::LoadImage(name, ImageOption));

    // Has to come before the QApplication, because Qt chooses its platform plugin when that object
    // is constructed; this lets the program run without a display.
    QvexoPreferOffscreenPlatform();
    QApplication application(argc, argv);
    QvexoRegisterClasses();
    // The render window is local to Render and so is destroyed before `application`, as Qt
    // requires of widgets.
    Render(images, prefix);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  // Run does not catch its own errors; they pass as exceptions to RunMain, and a failed run ends
  // with exit code 1 and its message on standard error.
  return vexo::RunMain([&] { return Run(argc, argv); });
}
