/*
 * Compacts a mask or an image to the voxels under the mask's non-zero voxels, and registers and
 * reads the options that name the files. The caller first gets the count from PackedLength and
 * hands it to PackMask and PackImage. Both end in the template Pack, which counts again while
 * copying and throws when the two counts differ. No state is kept between calls, so length and
 * mask must belong together.
 */
#include "voxelpacking.h"

#include <itkImageRegionConstIterator.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"
#include "vexoprogramframe.h"

namespace vexo
{
  namespace packing
  {
    namespace
    {
      std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

      /** An n x 1 x 1 image of TPixel with ITK's default geometry (spacing 1, origin 0, identity). */
      template <typename TPixel>
      typename itk::Image<TPixel, 3>::Pointer CreatePackedImage(std::uint64_t n)
      {
        auto packed = itk::Image<TPixel, 3>::New();
        typename itk::Image<TPixel, 3>::SizeType size;
        size[0] = static_cast<itk::SizeValueType>(n);
        size[1] = 1;
        size[2] = 1;
        packed->SetRegions(size);
        // True zero-fills the buffer, so voxels that Pack does not reach hold 0 rather than
        // leftover memory.
        packed->Allocate(true);
        return packed;
      }

      /** Walks mask and image in step, so the voxel paired with a mask voxel has its linear index. */
      template <typename TOutput, typename TImage>
      Image::Pointer Pack(const MaskImageType *mask, std::uint64_t length, const TImage *image)
      {
        // The loop below tests only the mask iterator for its end, so a smaller image would be
        // read past its region. Equal sizes also make equal steps mean equal indices.
        if (image->GetLargestPossibleRegion().GetSize() != mask->GetLargestPossibleRegion().GetSize())
          vexoThrow() << "The image to pack has the size " << masksize::SizeText(image->GetLargestPossibleRegion().GetSize(), 3)
                      << ", the mask " << masksize::SizeText(mask->GetLargestPossibleRegion().GetSize(), 3);
        auto packed = CreatePackedImage<TOutput>(length);
        TOutput *out = packed->GetBufferPointer();
        const Functor::CastPixelValue<typename TImage::PixelType, TOutput> cast;
        std::uint64_t written = 0;
        itk::ImageRegionConstIterator<TImage> in(image, image->GetLargestPossibleRegion());
        // Both iterators advance in the loop header, so the continue for a zero mask voxel keeps
        // them paired.
        for (itk::ImageRegionConstIterator<MaskImageType> m(mask, mask->GetLargestPossibleRegion()); !m.IsAtEnd(); ++m, ++in)
        {
          if (m.Get() == 0)
            continue;
          // Guards the buffer but lets the count go on, so the message below can report the true
          // number: length 1 with two non-zero voxels stores one value and reports 2.
          if (written < length)
            out[written] = cast(in.Get());
          ++written;
        }
        if (written != length)
          vexoThrow() << "The mask has " << written << " non-zero voxels, the packed image " << length;
        Image::Pointer result;
        ItkImageToVexoImage(packed.GetPointer(), result);
        return result;
      }
    } // namespace

    std::string SlotInputOption(unsigned int j) { return "input" + std::to_string(j); }

    std::string SlotOutputOption(unsigned int j) { return "output" + std::to_string(j); }

    void SetUpPackingParser(vexoCommandLineParser &parser)
    {
      using P = vexoCommandLineParser;
      vexo::SetUpParser(parser, {Title, Category, ""});
      vexo::AddHelpOption(parser);
      parser.addArgument(MaskInputOption, "mi", P::Directory, "Input file:", "Input file", us::Any(), false);
      parser.addArgument(MaskOutputOption, "mo", P::OutputFile, "Output file:", "Output file", us::Any(), false);
      // Registration order is the order of the help text, so each slot's input and output are
      // added together.
      for (unsigned int j = 0; j < SlotCount; ++j)
      {
        // The slot inputs carry the output type code, as the outputs do.
        parser.addArgument(SlotInputOption(j), "i" + std::to_string(j), P::OutputFile, "Input file", "input file", us::Any(), true);
        parser.addArgument(SlotOutputOption(j), "o" + std::to_string(j), P::OutputFile, "Output File", "Output file", us::Any(), true);
      }
    }

    std::vector<Slot> ReadSlots(const ParameterMap &parsed)
    {
      std::vector<Slot> slots;
      // The lowest slot with neither option. The loop goes on after finding it, because only a
      // later slot turns it into an error: with 0 and 2 given it becomes 1, and slot 2 throws.
      std::optional<unsigned int> firstMissing;
      for (unsigned int j = 0; j < SlotCount; ++j)
      {
        const std::string input = SlotInputOption(j);
        const std::string output = SlotOutputOption(j);
        const bool hasInput = parsed.count(input) > 0;
        const bool hasOutput = parsed.count(output) > 0;
        // Checked before the gap, so a half slot after a gap is reported for its missing partner.
        if (hasInput != hasOutput)
        {
          const std::string &given = hasInput ? input : output;
          throw std::invalid_argument("Option " + Quoted(given) + " " + HalfSlotText + Quoted(hasInput ? output : input));
        }
        if (!hasInput)
        {
          if (!firstMissing)
            firstMissing = j;
          continue;
        }
        if (firstMissing)
          throw std::invalid_argument("Option " + Quoted(input) + " " + SlotAfterGapText + std::to_string(*firstMissing) +
                                      " is missing: slots are numbered from 0 without gaps");
        slots.push_back({j, ReadValue<std::string>(parsed, input), ReadValue<std::string>(parsed, output)});
      }
      return slots;
    }

    std::uint64_t PackedLength(const MaskImageType *mask)
    {
      std::uint64_t n = 0;
      for (itk::ImageRegionConstIterator<MaskImageType> m(mask, mask->GetLargestPossibleRegion()); !m.IsAtEnd(); ++m)
        n += m.Get() != 0;
      // An image of 0 x 1 x 1 voxels would be the result otherwise.
      if (n == 0)
        vexoThrow() << EmptyMaskText;
      // A toolkit image keeps each axis size in 32 bits.
      if (n > std::numeric_limits<std::uint32_t>::max())
        vexoThrow() << MaskTooLargeText << n;
      return n;
    }

    // The mask is also the image to pack, so its own values are kept and the sizes always agree.
    Image::Pointer PackMask(const MaskImageType *mask, std::uint64_t length) { return Pack<unsigned char>(mask, length, mask); }

    Image::Pointer PackImage(const MaskImageType *mask, std::uint64_t length, const Image *image)
    {
      // Filled by the lambda through its reference capture; a refused image throws before it is
      // set.
      Image::Pointer packed;
      // The generic lambda is compiled once per scalar type, and the integer sequence limits the
      // dispatch to three dimensions.
      AccessByItk<ScalarPixelTypes>(
        image, [&](auto *view) { packed = Pack<double>(mask, length, view); }, std::integer_sequence<unsigned int, 3>{});
      return packed;
    }
  } // namespace packing
} // namespace vexo
