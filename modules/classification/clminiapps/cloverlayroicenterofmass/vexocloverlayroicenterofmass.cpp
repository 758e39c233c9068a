// VexoCLOverlayRoiCenterOfMass: one PNG picture of an image with its region-of-interest mask
// drawn over it, at the slice of the mask that holds the most region-of-interest voxels.

#include <QApplication>

#include <cstdint>
#include <string>
#include <vector>

#include "qvexoregisterclasses.h"
#include "qvexorenderwindow.h"
#include "usmoduleinitialization.h"
#include "vexodatastorage.h"
#include "vexoimageaccessbyitk.h"
#include "vexomasksize.h"
#include "vexoprogramframe.h"
#include "vexorenderingmanager.h"

US_INITIALIZE_MODULE("main")

namespace
{
  constexpr const char *ImageOption = "image";
  constexpr const char *MaskOption = "mask";
  constexpr const char *OutputOption = "output";
  constexpr const char *MaskSizeText = "The mask does not fit the image: mask size ";
  constexpr const char *PictureExtension = ".png";
  /** The window's size; the picture is rendered at three times it. */
  constexpr int WindowSide = 256;
  constexpr unsigned int Magnification = 3;

  void SetUpParser(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Image with Overlay Plotter", "Classification Tools", "Plots "});
    parser.addArgument(ImageOption, "i", P::InputImage, "Input Image", "", us::Any(), false);
    parser.addArgument(MaskOption, "m", P::InputImage, "Input Image", "", us::Any(), false);
    parser.addArgument(OutputOption, "o", P::InputImage, "Output Image", "", us::Any(), false);
  }

  /** The index along the mask's last axis (rows of a 2-D mask, slices of a 3-D one) with the most
   *  voxels above 0; the first such index wins, and 0 when no voxel counts. A NaN is not above 0. */
  template <class TPixel, unsigned int VDimension>
  int FindMostPopulatedSlice(const itk::Image<TPixel, VDimension> *mask)
  {
    const auto size = mask->GetLargestPossibleRegion().GetSize();
    const auto slices = static_cast<std::int32_t>(size[VDimension - 1]);
    std::uint64_t voxelsPerSlice = 1;
    for (unsigned int axis = 0; axis + 1 < VDimension; ++axis)
      voxelsPerSlice *= size[axis];
    // The last axis runs slowest, so each slice is one block of the buffer.
    const TPixel *voxel = mask->GetBufferPointer();
    std::vector<std::int32_t> counts(static_cast<std::size_t>(slices), 0);
    for (std::int32_t slice = 0; slice < slices; ++slice)
      for (std::uint64_t i = 0; i < voxelsPerSlice; ++i, ++voxel)
        counts[slice] += *voxel > TPixel(0) ? 1 : 0;
    int best = 0;
    for (std::int32_t slice = 1; slice < slices; ++slice)
      if (counts[slice] > counts[best])
        best = slice;
    return best;
  }

  /** Image and mask are drawn on one grid, so a mask of another size is a mistake to report. */
  void CheckMaskFitsImage(const vexo::Image &image, const vexo::Image *mask)
  {
    if (image.GetDimension() == 2)
      vexo::CheckMaskSize(MaskSizeText, mask, itk::Size<2>{{image.GetDimension(0), image.GetDimension(1)}});
    else if (image.GetDimension() == 3)
      vexo::CheckMaskSize(MaskSizeText, mask, itk::Size<3>{{image.GetDimension(0), image.GetDimension(1), image.GetDimension(2)}});
  }

  vexo::DataNode::Pointer MakeNode(const vexo::Image::Pointer &image, const std::string &path)
  {
    auto node = vexo::DataNode::New();
    node->SetName(path);
    node->SetData(image);
    return node;
  }

  /** Shows the image and the mask over it at the mask's slice `slice`, as the window's renderer
   *  draws them by default, and saves the view at three times the window's size. */
  void SaveOverlaySnapshot(const vexo::Image::Pointer &image,
                           const std::string &imagePath,
                           const vexo::Image::Pointer &mask,
                           const std::string &maskPath,
                           const std::string &output,
                           int slice)
  {
    auto storage = vexo::StandaloneDataStorage::New();
    QvexoRenderWindow window(nullptr, "unnamed renderwindow");
    window.GetRenderer()->SetDataStorage(storage);
    storage->Add(MakeNode(image, imagePath));
    storage->Add(MakeNode(mask, maskPath));
    vexo::RenderingManager::GetInstance()->InitializeViews(mask->GetTimeGeometry());

    vexo::SliceNavigationController *controller = window.GetSliceNavigationController();
    controller->SetViewDirection(vexo::SliceNavigationController::ViewDirection::Axial);
    // Position p shows slice n - 1 - p; a 2-D mask's single position is kept by the clamping.
    vexo::Stepper *stepper = controller->GetSlice();
    stepper->SetPos(std::int64_t(stepper->GetSteps()) - 1 - slice);

    window.show();
    window.resize(WindowSide, WindowSide);
    const vexo::Image::Pointer picture = window.GetRenderer()->Capture(Magnification);
    vexo::SaveOutput(picture, output + PictureExtension);
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto imagePath = vexo::ReadValue<std::string>(parsed, ImageOption);
    const auto maskPath = vexo::ReadValue<std::string>(parsed, MaskOption);
    const auto output = vexo::ReadValue<std::string>(parsed, OutputOption);

    VEXO_PROGRAM_LOG << "Version: 1.0";
    const vexo::Image::Pointer image = vexo::LoadImage(imagePath, ImageOption);
    const vexo::Image::Pointer mask = vexo::LoadImage(maskPath, MaskOption);
    CheckMaskFitsImage(*image, mask);

    int slice = 0;
    vexo::AccessByItk(static_cast<const vexo::Image *>(mask.GetPointer()), [&](const auto *view) { slice = FindMostPopulatedSlice(view); });

    QvexoPreferOffscreenPlatform();
    QApplication application(argc, argv);
    QvexoRegisterClasses();
    SaveOverlaySnapshot(image, imagePath, mask, maskPath, output, slice);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
