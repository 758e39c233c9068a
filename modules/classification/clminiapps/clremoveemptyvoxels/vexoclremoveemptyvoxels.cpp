// VexoCLRemoveEmptyVoxels: keeps, of a mask and of up to 100 images on its grid, only the voxels
// under the mask's non-zero voxels, each as an n x 1 x 1 image. All files appear together or none.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "usmoduleinitialization.h"
#include "vexoaccessbyitkexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"
#include "vexoprogramframe.h"
#include "voxelpacking.h"

US_INITIALIZE_MODULE("main")

namespace
{
  namespace packing = vexo::packing;

  /** The dispatch's refusal (a 2-D image, an RGB image) with the file it concerns. */
  [[noreturn]] void ThrowNotPackable(const std::string &path, const std::string &option, const std::exception &error)
  {
    throw std::runtime_error("Cannot read \"" + path + "\" (option \"" + option + "\") as a 3-D scalar image: " + error.what());
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    packing::SetUpPackingParser(parser);
    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto maskPath = vexo::ReadValue<std::string>(parsed, packing::MaskInputOption);
    const auto maskOutput = vexo::ReadValue<std::string>(parsed, packing::MaskOutputOption);
    const std::vector<packing::Slot> slots = packing::ReadSlots(parsed);

    // Files appear in the order of the slots, the packed mask last.
    vexo::StagedFiles files;
    for (const packing::Slot &slot : slots)
      files.Add(slot.output);
    files.Add(maskOutput);
    // Packed images are of double and the packed mask of unsigned char whatever is loaded, so their
    // formats are checked before anything is read.
    const vexo::Image::Pointer packedKind = vexo::OneVoxelImage(itk::IOComponentEnum::DOUBLE, 3);
    for (const packing::Slot &slot : slots)
      vexo::RequireSavable(packedKind, slot.output);
    vexo::RequireSavable(vexo::OneVoxelImage(itk::IOComponentEnum::UCHAR, 3), maskOutput);

    vexo::Image::Pointer maskImage = vexo::LoadImage(maskPath, packing::MaskInputOption);
    packing::MaskImageType::Pointer mask;
    try
    {
      vexo::CastToItkImage(static_cast<const vexo::Image *>(maskImage), mask);
    }
    catch (const vexo::AccessByItkException &error)
    {
      ThrowNotPackable(maskPath, packing::MaskInputOption, error);
    }
    const std::uint64_t length = packing::PackedLength(mask);

    // One slot at a time: only one input image is held in memory.
    for (const packing::Slot &slot : slots)
    {
      const std::string option = packing::SlotInputOption(slot.index);
      vexo::Image::Pointer image = vexo::LoadImage(slot.input, option);
      const itk::Size<3> imageSize{{image->GetDimension(0), image->GetDimension(1), image->GetDimension(2)}};
      const std::string sizeMessage = "The mask and the image of \"" + option + "\" (\"" + slot.input + "\") differ in size: mask size ";
      vexo::CheckMaskSize<3>(sizeMessage.c_str(), maskImage, imageSize);
      vexo::Image::Pointer packed;
      try
      {
        packed = packing::PackImage(mask, length, image);
      }
      catch (const vexo::AccessByItkException &error)
      {
        ThrowNotPackable(slot.input, option, error);
      }
      image = nullptr;
      files.Save(packed, slot.output);
    }
    maskImage = nullptr;
    files.Save(packing::PackMask(mask, length), maskOutput);
    files.Publish();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
