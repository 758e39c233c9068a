// VexoCLPointSetToSegmentation: a box-shaped segmentation on the grid of a reference image, 1 in the
// box around the points of a point set and 0 elsewhere.

#include <string>

#include "pointsetbox.h"
#include "usmoduleinitialization.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  constexpr const char *PointSetOption = "pointset";
  constexpr const char *ImageOption = "image";
  constexpr const char *OutputOption = "output";
  constexpr const char *NotAPointSetText = "The loaded data is not a point set";

  void SetUpParser(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"2D-Polydata to Nrrd Segmentation", "Classification Tools", "Creates a Nrrd segmentation based on a 2d-vtk polydata."});
    // The final false makes an option mandatory, here and in the two calls below, so Run reads the
    // three values without asking first whether they were given.
    parser.addArgument(PointSetOption, "p", P::Directory, "Input Polydata", "Path to the input VTK polydata", us::Any(), false);
    parser.addArgument(ImageOption, "i", P::Image, "Input Image", "Image which defines the dimensions of the Segmentation", us::Any(), false);
    parser.addArgument(OutputOption, "o", P::File, "Output file", "Output files. Two files are create, a .nrrd image and a 3d-vtk.", us::Any(), false);
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    ParameterMap parsed;
    // A value here ends the run with that exit code; parsed is read only when the result is empty.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto pointSetPath = vexo::ReadValue<std::string>(parsed, PointSetOption);
    const auto imagePath = vexo::ReadValue<std::string>(parsed, ImageOption);
    const auto outputPath = vexo::ReadValue<std::string>(parsed, OutputOption);

    const vexo::BaseData::Pointer loaded = vexo::LoadFirstObject(pointSetPath, PointSetOption);
    const vexo::Image::Pointer reference = vexo::LoadImage(imagePath, ImageOption);
    // The type is checked after both files have been read, so an image that cannot be loaded is
    // reported ahead of point set data of the wrong type.
    const vexo::PointSet::Pointer points = vexo::RequireData<vexo::PointSet>(loaded, pointSetPath, PointSetOption, NotAPointSetText);

    // The reference's grid, with its voxels about to be overwritten.
    vexo::pointsetbox::ImageType::Pointer grid;
    vexo::CastToItkImage(reference, grid);
    // The box is an index range on this grid, so it can only be worked out once the cast has
    // filled grid, and FillBox has to follow it.
    const vexo::pointsetbox::IndexBox box = vexo::pointsetbox::BoxOfPoints(*points, *grid, pointSetPath);
    vexo::pointsetbox::FillBox(*grid, box);
    vexo::Image::Pointer segmentation;
    vexo::ItkImageToVexoImage(grid.GetPointer(), segmentation);

    VEXO_PROGRAM_LOG << "Save as: " << outputPath;
    // Saving comes last, so a failure while loading, checking the type or finding the box happens
    // before the output path is touched.
    vexo::SaveOutput(segmentation, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  // RunMain is handed a callable without parameters, so the lambda captures argc and argv for Run.
  return vexo::RunMain([&] { return Run(argc, argv); });
}
