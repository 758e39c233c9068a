// VexoCLSkullMask: a head mask from one or more co-registered 3-D images. The background that
// touches the darkest corner of the first image is grown over face neighbours whose minimum over
// all images is below 35 and becomes 0; everything else (the head, dark cavities the growth cannot
// reach) becomes 1. The texts are those of an MR normalization tool.

#include <stdexcept>
#include <string>
#include <vector>

#include "skullmaskgrowth.h"
#include "usmoduleinitialization.h"
#include "vexoaccessbyitkexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexoitkimageimport.h"
#include "vexomasksize.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  using vexo::skullmask::ImageType;
  constexpr const char *ImageOption = "image";
  constexpr const char *Description =
    "Normalizes a MR image. Sets the Median of the tissue covered by mask 0 to 0 and the median of the area covered by mask 1 to 1.";

  std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"MR Normalization Tool", "Classification Tools", Description});
    parser.addArgument(ImageOption, "i", vexoCommandLineParser::StringList, "Input Image",
                       "Path to the input images. Mask covers area of all images", us::Any(), false);
    parser.addArgument("mask", "m", vexoCommandLineParser::InputImage, "Input Mask",
                       "The median of the area covered by this mask will be set to 1", us::Any(), false);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto paths = vexo::ReadValue<std::vector<std::string>>(parsed, ImageOption);
    // "mask" names the file that is written.
    const auto output = vexo::ReadValue<std::string>(parsed, "mask");
    if (paths.empty())
      vexo::ThrowInvalidOption(ImageOption, "", "the list holds no image: the seed and the mask's grid come from the first one");

    // Each image is held as double; the loaded image goes once it is converted.
    std::vector<ImageType::Pointer> images;
    for (const std::string &path : paths)
    {
      ImageType::Pointer image;
      {
        const vexo::Image::Pointer loaded = vexo::LoadImage(path, ImageOption);
        if (!images.empty())
        {
          // The minimum reads every image at the first one's offsets.
          const std::string start = "The image " + Quoted(path) + " (option \"image\") and the first image " + Quoted(paths.front()) +
                                    " differ in size: size ";
          vexo::CheckMaskSize(start.c_str(), loaded, images.front()->GetLargestPossibleRegion().GetSize());
        }
        try
        {
          vexo::CastToItkImage(static_cast<const vexo::Image *>(loaded), image);
        }
        catch (const vexo::AccessByItkException &error)
        {
          throw std::runtime_error("Cannot read " + Quoted(path) + " (option \"image\") as a 3-D scalar image: " + error.what());
        }
      }
      images.push_back(image);
    }

    const vexo::skullmask::MaskType::IndexType seed =
      vexo::skullmask::DarkestCorner(images.front(), [](const vexo::skullmask::MaskType::IndexType &corner) { VEXO_PROGRAM_LOG << corner; });
    const std::vector<const ImageType *> views(images.begin(), images.end());
    const vexo::skullmask::MaskType::Pointer mask = vexo::skullmask::HeadMask(views, seed);
    VEXO_PROGRAM_LOG << "Im here";

    // Shares the mask's memory, which `mask` keeps until the save is done.
    const vexo::Image::Pointer result = vexo::ImportItkImageByReference(mask.GetPointer());
    vexo::SaveOutput(result, output);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
