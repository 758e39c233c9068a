// VexoCLBrainMask: a mask of 0 and 1 from two images, 1 where the input image is above 0.0001 and
// the second image (converted to the input's pixel type) above 0.00001, on the grid of a third
// image that gives the result its geometry. The texts are those of an MR normalization tool.

#include <itkImage.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "usmoduleinitialization.h"
#include "vexoaccessbyitkexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexoitkimageimport.h"
#include "vexomasksize.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  constexpr const char *ImageOption = "image";
  constexpr const char *SecondImageOption = "image2";
  constexpr const char *MaskOption = "mask";
  constexpr const char *Description =
    "Normalizes a MR image. Sets the Median of the tissue covered by mask 0 to 0 and the median of the area covered by mask 1 to 1.";
  /** Both thresholds are strict: a value equal to one is outside. */
  constexpr double InputThreshold = 0.0001;
  constexpr double SecondThreshold = 0.00001;

  struct Inputs
  {
    std::string imagePath, secondPath, maskPath, output;
    vexo::Image::Pointer second, mask;
  };

  std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

  /** The dispatch's refusal of an image, with its file and option. */
  [[noreturn]] void ThrowUnreadable(const std::string &path, const char *option, const char *what, const std::exception &error)
  {
    throw std::runtime_error("Cannot read " + Quoted(path) + " (option " + Quoted(option) + ") as " + what + ": " + error.what());
  }

  /** 1 where a > 0.0001 and b, converted to the input's type T as vexo::CastToItkImage converts
   *  it (0.7 is 0 in an integer type), > 0.00001; 0 elsewhere. */
  template <typename T, typename TSecond>
  void Threshold(const T *a, const TSecond *b, unsigned char *out, std::size_t count)
  {
    const vexo::Functor::CastPixelValue<TSecond, T> toInputType;
    for (std::size_t k = 0; k < count; ++k)
      out[k] = static_cast<double>(a[k]) > InputThreshold && static_cast<double>(toInputType(b[k])) > SecondThreshold ? 1 : 0;
  }

  template <typename TImage>
  void CreateBrainMask(const TImage *input, const Inputs &in)
  {
    constexpr unsigned int D = TImage::ImageDimension;
    using PixelType = typename TImage::PixelType;
    using MaskType = itk::Image<unsigned char, D>;

    // Image, second image and mask are walked in step: they must have the same size.
    const auto size = input->GetLargestPossibleRegion().GetSize();
    const std::string versus = ") and the input image (" + Quoted(in.imagePath) + ") differ in size: ";
    vexo::CheckMaskSize(("The second image (" + Quoted(in.secondPath) + versus + "second image size ").c_str(), in.second, size);
    vexo::CheckMaskSize(("The mask (" + Quoted(in.maskPath) + versus + "mask size ").c_str(), in.mask, size);

    // The mask's values do not matter, every voxel is written: it gives the result its grid and
    // geometry (origin, spacing, direction).
    auto result = MaskType::New();
    try
    {
      vexo::AccessByItk<vexo::ScalarPixelTypes>(
        static_cast<const vexo::Image *>(in.mask),
        [&](auto *mask) {
          result->CopyInformation(mask);
          result->SetRegions(mask->GetLargestPossibleRegion());
        },
        std::integer_sequence<unsigned int, D>{});
    }
    catch (const vexo::AccessByItkException &error)
    {
      ThrowUnreadable(in.maskPath, MaskOption, "a scalar image", error);
    }
    result->Allocate();

    const std::size_t count = input->GetLargestPossibleRegion().GetNumberOfPixels();
    try
    {
      vexo::AccessByItk<vexo::ScalarPixelTypes>(
        static_cast<const vexo::Image *>(in.second),
        [&](auto *second) { Threshold(input->GetBufferPointer(), second->GetBufferPointer(), result->GetBufferPointer(), count); },
        std::integer_sequence<unsigned int, D>{});
    }
    catch (const vexo::AccessByItkException &error)
    {
      ThrowUnreadable(in.secondPath, SecondImageOption, "a scalar image", error);
    }

    // Shares the result's memory, which `result` keeps until the save is done.
    const vexo::Image::Pointer image = vexo::ImportItkImageByReference(result.GetPointer());
    vexo::SaveOutput(image, in.output);
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"MR Normalization Tool", "Classification Tools", Description});
    parser.addArgument(ImageOption, "i", vexoCommandLineParser::InputImage, "Input Image", "Path to the input VTK polydata", us::Any(), false);
    parser.addArgument(SecondImageOption, "i2", vexoCommandLineParser::InputImage, "Input Mask",
                       "The median of the area covered by this mask will be set to 0", us::Any(), false);
    parser.addArgument(MaskOption, "m", vexoCommandLineParser::InputImage, "Input Mask",
                       "The median of the area covered by this mask will be set to 1", us::Any(), false);
    parser.addArgument("output", "o", vexoCommandLineParser::OutputFile, "Output Image",
                       "Target file. The output statistic is appended to this file.", us::Any(), false);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    Inputs in;
    in.imagePath = vexo::ReadValue<std::string>(parsed, ImageOption);
    in.secondPath = vexo::ReadValue<std::string>(parsed, SecondImageOption);
    in.maskPath = vexo::ReadValue<std::string>(parsed, MaskOption);
    in.output = vexo::ReadValue<std::string>(parsed, "output");

    const vexo::Image::Pointer image = vexo::LoadImage(in.imagePath, ImageOption);
    in.second = vexo::LoadImage(in.secondPath, SecondImageOption);
    in.mask = vexo::LoadImage(in.maskPath, MaskOption);
    try
    {
      vexo::AccessByItk(static_cast<const vexo::Image *>(image), [&](auto *input) { CreateBrainMask(input, in); });
    }
    catch (const vexo::AccessByItkException &error)
    {
      ThrowUnreadable(in.imagePath, ImageOption, "a 2-D or 3-D scalar image", error);
    }
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
