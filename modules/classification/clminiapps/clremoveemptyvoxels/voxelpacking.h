#ifndef VOXELPACKING_H
#define VOXELPACKING_H

// The packing of VexoCLRemoveEmptyVoxels: the voxels of an image under the non-zero voxels of a mask,
// in scan order, as an n x 1 x 1 image; and the program's options with the rules of its slots.

#include <itkImage.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vexocommandlineparser.h"
#include "vexocoreimage.h"

namespace vexo
{
  namespace packing
  {
    using MaskImageType = itk::Image<unsigned char, 3>;

    constexpr const char *Title = "Remove empty voxels Sampling";
    constexpr const char *Category = "Classification Command Tools";
    constexpr const char *MaskInputOption = "mask-input";
    constexpr const char *MaskOutputOption = "mask-output";
    /** Slots 0 to 99, each an image to pack and the file of its packed image. */
    constexpr unsigned int SlotCount = 100;

    constexpr const char *EmptyMaskText = "The mask has no non-zero voxel: there is nothing to pack";
    constexpr const char *MaskTooLargeText = "The mask has more non-zero voxels than a packed image can hold: ";
    constexpr const char *HalfSlotText = "is given without ";
    constexpr const char *SlotAfterGapText = "is given, but slot ";

    /** "input<j>" and "output<j>"; the short names are "i<j>" and "o<j>". */
    std::string SlotInputOption(unsigned int j);
    std::string SlotOutputOption(unsigned int j);

    /** Title, category, then the options in the order of the help text: "help", "mask-input",
     *  "mask-output", then input0, output0, input1, output1, ... (203 in all). */
    void SetUpPackingParser(vexoCommandLineParser &parser);

    struct Slot
    {
      unsigned int index;
      std::string input;
      std::string output;
    };

    /** The slots of `parsed`, by index. A slot counts when both of its options are given; slots are
     *  taken from 0 up to the first one that is missing. std::invalid_argument naming the option for
     *  a slot with one option but not the other, and for a slot given after a missing one (either
     *  would leave an image unpacked without a word). */
    std::vector<Slot> ReadSlots(const ParameterMap &parsed);

    /** The number n of non-zero mask voxels, the length of every packed image. vexo::Exception when
     *  there is none, or more than a toolkit image holds along one axis (2^32 - 1). */
    std::uint64_t PackedLength(const MaskImageType *mask);

    /** The non-zero values of the mask in scan order (x fastest, then y, then z), as an image of
     *  unsigned char of n x 1 x 1 voxels with spacing 1, origin 0 and identity direction; `length`
     *  is the mask's PackedLength. */
    Image::Pointer PackMask(const MaskImageType *mask, std::uint64_t length);

    /** The voxels of `image` (3-D, of any of the eight scalar types, on the mask's grid) under the
     *  non-zero mask voxels, in scan order, as an image of double of n x 1 x 1 voxels with spacing 1,
     *  origin 0 and identity direction. vexo::AccessByItkException for an image that is not 3-D or
     *  not scalar; vexo::Exception when its size is not the mask's. */
    Image::Pointer PackImage(const MaskImageType *mask, std::uint64_t length, const Image *image);
  } // namespace packing
} // namespace vexo

#endif
