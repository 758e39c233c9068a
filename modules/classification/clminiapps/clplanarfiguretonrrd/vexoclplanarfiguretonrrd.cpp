// VexoCLPlanarFigureToNrrd: the label image of a planar figure, 1 inside the figure's polygon on the
// slice it is drawn on and 0 elsewhere, on the grid of a reference image.

#include <string>

#include "planarfigurelabelimage.h"
#include "usmoduleinitialization.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoplanarfigure.h"
#include "vexoplanarfiguremaskgenerator.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  // The long option names. Each is used to declare its option and to read its value back, so the
  // two cannot drift apart; the input options are also handed to the loading calls, which name
  // them in error messages.
  constexpr const char *PlanarOption = "planar";
  constexpr const char *ImageOption = "image";
  constexpr const char *OutputOption = "output";
  constexpr const char *NotAPlanarFigureText = "The loaded data is not a planar figure";

  void SetUpParser(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Planar Data to Nrrd Segmentation", "Classification Tools", "Creates a Nrrd segmentation based on a 2d-vtk polydata."});
    parser.addArgument(PlanarOption, "p", P::Directory, "Input Polydata", "Path to the input VTK polydata", us::Any(), false);
    parser.addArgument(ImageOption, "i", P::Image, "Input Image", "Image which defines the dimensions of the Segmentation", us::Any(), false);
    parser.addArgument(OutputOption, "o", P::File, "Output file", "Output file. ", us::Any(), false);
  }

  // Loads and checks the inputs, makes the mask, places it on the reference's grid and saves the
  // label last, so a failure in an earlier step leaves an existing output file as it was.
  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    ParameterMap parsed;
    // A result here ends the program with the exit code it holds; an empty one lets the run go on.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto planarPath = vexo::ReadValue<std::string>(parsed, PlanarOption);
    const auto imagePath = vexo::ReadValue<std::string>(parsed, ImageOption);
    const auto outputPath = vexo::ReadValue<std::string>(parsed, OutputOption);

    // A file that loads but holds something else, such as an image, is refused with the text
    // above, the option and the path.
    const vexo::PlanarFigure::Pointer figure =
      vexo::RequireData<vexo::PlanarFigure>(vexo::LoadFirstObject(planarPath, PlanarOption), planarPath, PlanarOption, NotAPlanarFigureText);
    const vexo::Image::Pointer reference = vexo::LoadImage(imagePath, ImageOption);
    // The reference is one of the scalar types of the dispatch, in 2-D or 3-D.
    vexo::AccessByItk(static_cast<const vexo::Image *>(reference), [](auto *) {});

    auto generator = vexo::PlanarFigureMaskGenerator::New();
    generator->SetPlanarFigure(figure);
    generator->SetTimeStep(0);
    generator->SetInputImage(reference);
    vexo::planarfiguretonrrd::FigurePlacement placement;
    // The three values describe one figure on one image, so they are read from the same generator
    // once its inputs are set.
    placement.mask = generator->GetMask();
    placement.axis = generator->GetPlanarFigureAxis();
    placement.slice = generator->GetPlanarFigureSlice();
    const vexo::Image::Pointer label = vexo::planarfiguretonrrd::FillLabelImageFromMask(reference, placement);

    // Logged before the save, so the line also appears when saving fails.
    VEXO_PROGRAM_LOG << "Save as: " << outputPath;
    vexo::SaveOutput(label, outputPath);
    return 0;
  }
} // namespace

// What RunMain returns becomes the exit code of the process.
int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
