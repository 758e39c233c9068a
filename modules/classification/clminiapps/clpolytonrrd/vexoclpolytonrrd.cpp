// VexoCLPolyToNrrd: a flat surface mesh made into a segmentation on the grid of a reference image.
// The mesh is extruded by the reference's slice thickness, written as ".vtk", voxelised on the
// reference's grid and written as a 3-D ".nrrd" image; the two files are published together.

#include <vtkLinearExtrusionFilter.h>

#include <string>

#include "usmoduleinitialization.h"
#include "vexoconvert2dto3dimagefilter.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoprogramframe.h"
#include "vexosurface.h"
#include "vexosurfacetoimagefilter.h"

US_INITIALIZE_MODULE("main")

namespace
{
  constexpr const char *PolyDataOption = "polydata";
  constexpr const char *ImageOption = "image";
  constexpr const char *OutputOption = "output";
  constexpr const char *NotASurfaceText = "The loaded data is not a surface";
  constexpr const char *SurfaceExtension = ".vtk";
  constexpr const char *ImageExtension = ".nrrd";

  void SetUpParser(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"2D-Polydata to Nrrd Segmentation", "Classification Tools", "Creates a Nrrd segmentation based on a 2d-vtk polydata."});
    parser.addArgument(PolyDataOption, "p", P::Directory, "Input Polydata", "Path to the input VTK polydata", us::Any(), false);
    parser.addArgument(ImageOption, "i", P::Image, "Input Image", "Image which defines the dimensions of the Segmentation", us::Any(), false);
    parser.addArgument(OutputOption, "o", P::File, "Output file", "Output files. Two files are create, a .nrrd image and a 3d-vtk.", us::Any(), false);
  }

  /** The mesh extruded along (0, 0, thickness). Point normals are not followed: VTK's normal
   *  extrusion would move a mesh that carries them by 1 along them instead. */
  vtkSmartPointer<vtkPolyData> Extruded(vtkPolyData *mesh, double thickness)
  {
    auto extrusion = vtkSmartPointer<vtkLinearExtrusionFilter>::New();
    extrusion->SetInputData(mesh);
    extrusion->SetScaleFactor(1.0);
    extrusion->SetExtrusionTypeToVectorExtrusion();
    extrusion->SetVector(0.0, 0.0, thickness);
    extrusion->Update();
    auto extruded = vtkSmartPointer<vtkPolyData>::New();
    extruded->DeepCopy(extrusion->GetOutput());
    return extruded;
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto polyDataPath = vexo::ReadValue<std::string>(parsed, PolyDataOption);
    const auto imagePath = vexo::ReadValue<std::string>(parsed, ImageOption);
    const auto outputPath = vexo::ReadValue<std::string>(parsed, OutputOption);

    const vexo::BaseData::Pointer loaded = vexo::LoadFirstObject(polyDataPath, PolyDataOption);
    const vexo::Image::Pointer reference = vexo::LoadImage(imagePath, ImageOption);
    const vexo::Surface::Pointer surface = vexo::RequireData<vexo::Surface>(loaded, polyDataPath, PolyDataOption, NotASurfaceText);
    // The reference is one of the scalar types of the dispatch, in 2-D or 3-D.
    vexo::AccessByItk(static_cast<const vexo::Image *>(reference), [](auto *) {});

    vexo::StagedFiles files;
    const std::string surfaceFile = outputPath + SurfaceExtension;
    const std::string imageFile = outputPath + ImageExtension;
    files.Add(surfaceFile);
    files.Add(imageFile);

    const double thickness = reference->GetGeometry(0)->GetSpacing()[2];
    surface->SetVtkPolyData(Extruded(surface->GetVtkPolyData(0), thickness));

    auto voxelisation = vexo::SurfaceToImageFilter::New();
    voxelisation->MakeOutputBinaryOn();
    voxelisation->SetInput(surface);
    voxelisation->SetImage(reference);
    voxelisation->Update();
    auto threeD = vexo::Convert2Dto3DImageFilter::New();
    threeD->SetInput(voxelisation->GetOutput());
    threeD->Update();
    const vexo::Image::Pointer segmentation = threeD->GetOutput();

    VEXO_PROGRAM_LOG << "Save as: " << outputPath;
    files.Save(surface, surfaceFile);
    VEXO_PROGRAM_LOG << "Save as: " << outputPath;
    files.Save(segmentation, imageFile);
    files.Publish();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
