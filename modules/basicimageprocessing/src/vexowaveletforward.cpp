/*
 * Prepares an image for the wavelet decomposition and answers questions about the resulting list.
 * WaveletForward dispatches on pixel type and dimension to RunWaveletForward, which works out the
 * padding per axis, checks the counts against the padded extents, copies the voxels into a padded
 * double image and hands that to DecomposeWavelet. WaveletOutputIndexToLevelBand decodes a
 * position in the list, and WaveletForwardResultBytes estimates the memory of the list from the
 * image extents and the counts alone.
 */
#include <itkContinuousIndex.h>
#include <itkMacro.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

#include "vexoarithmeticoperation.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagehandlecheck.h"
#include "vexotransformationoperation.h"
#include "vexowaveletdecomposition.h"

namespace vexo
{
  namespace wavelets
  {
    namespace
    {
      // The exception carries the file and line of this helper, so only the text tells the failed
      // checks apart.
      [[noreturn]] void ThrowCountError(const std::string &text)
      {
        throw itk::ExceptionObject(__FILE__, __LINE__, text, ITK_LOCATION);
      }

      /** Input position read by padded position q of an axis, or -1 for the constant 0. */
      std::vector<std::ptrdiff_t> SourcePositions(const AxisPadding &axis, BorderCondition condition)
      {
        const auto n = static_cast<std::ptrdiff_t>(axis.extent);
        std::vector<std::ptrdiff_t> source(axis.padded);
        for (std::size_t q = 0; q < axis.padded; ++q)
        {
          // Position relative to the data. With extent 10, before 1 and padded 12, q = 0 gives s =
          // -1 and q = 11 gives s = 10. Periodic reads 9 and 0 there, while the last branch
          // repeats the edge voxels 0 and 9.
          const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(q) - static_cast<std::ptrdiff_t>(axis.before);
          if (s >= 0 && s < n)
            source[q] = s;
          else if (condition == Constant)
            source[q] = -1;
          else if (condition == Periodic)
            source[q] = ((s % n) + n) % n;
          else
            source[q] = s < 0 ? 0 : n - 1;
        }
        return source;
      }

      /** The image cast to double and padded; its origin is the physical point of its first voxel. */
      template <typename T, unsigned int D>
      typename itk::Image<double, D>::Pointer PadImage(const itk::Image<T, D> *input,
                                                       const std::vector<AxisPadding> &padding,
                                                       BorderCondition condition)
      {
        using OutputType = itk::Image<double, D>;
        // Axes beyond D read the single position 0 with extent 1, so the loops below serve 2D and
        // 3D alike.
        std::vector<std::ptrdiff_t> source[3] = {{0}, {0}, {0}};
        AxisPadding flat;
        flat.extent = flat.padded = 1;
        const AxisPadding *axes[3] = {&flat, &flat, &flat};
        typename OutputType::SizeType size;
        itk::ContinuousIndex<double, D> firstVoxel;
        for (unsigned int d = 0; d < D; ++d)
        {
          axes[d] = &padding[d];
          source[d] = SourcePositions(padding[d], condition);
          size[d] = padding[d].padded;
          // The origin moves back by the samples put before the data, which keeps the data at its
          // physical place: 1 sample at spacing 2 shifts it by 2 along the image's own axis.
          firstVoxel[d] = -static_cast<double>(padding[d].before);
        }
        typename OutputType::PointType origin;
        input->TransformContinuousIndexToPhysicalPoint(firstVoxel, origin);

        auto output = OutputType::New();
        output->SetRegions(size);
        output->SetSpacing(input->GetSpacing());
        output->SetDirection(input->GetDirection());
        output->SetOrigin(origin);
        output->Allocate();

        // The input is addressed with the plain extents as strides, the output with the padded
        // ones.
        const std::size_t n0 = axes[0]->extent, n1 = axes[1]->extent;
        const std::size_t p0 = axes[0]->padded, p1 = axes[1]->padded, p2 = axes[2]->padded;
        const T *in = input->GetBufferPointer();
        double *out = output->GetBufferPointer();
        for (std::size_t q2 = 0; q2 < p2; ++q2)
          for (std::size_t q1 = 0; q1 < p1; ++q1)
          {
            double *line = out + (q1 + p1 * q2) * p0;
            const std::ptrdiff_t s1 = source[1][q1], s2 = source[2][q2];
            // A row outside the data on axis 1 or 2 is zero throughout. Leaving here also keeps -1
            // out of the unsigned offset below.
            if (s1 < 0 || s2 < 0)
            {
              std::fill(line, line + p0, 0.0);
              continue;
            }
            const T *inLine = in + (static_cast<std::size_t>(s1) + n1 * static_cast<std::size_t>(s2)) * n0;
            for (std::size_t q0 = 0; q0 < p0; ++q0)
            {
              const std::ptrdiff_t s0 = source[0][q0];
              line[q0] = s0 < 0 ? 0.0 : static_cast<double>(inLine[s0]);
            }
          }
        return output;
      }

      template <typename T, unsigned int D>
      void RunWaveletForward(const itk::Image<T, D> *view,
                             unsigned int levels,
                             unsigned int bands,
                             BorderCondition condition,
                             WaveletType wavelet,
                             std::vector<Image::Pointer> &result)
      {
        const auto region = view->GetLargestPossibleRegion();
        // PadImage walks the raw buffer with strides taken from the largest region, so the buffer
        // has to hold exactly that region.
        if (view->GetBufferedRegion() != region || view->GetBufferPointer() == nullptr)
          vexoThrow() << "vexo::TransformationOperation::WaveletForward: the image has no voxel data";
        std::vector<std::size_t> extents(D);
        for (unsigned int d = 0; d < D; ++d)
          extents[d] = region.GetSize()[d];
        const std::vector<AxisPadding> padding = ComputePadding(extents);
        // A refused count ends here, before the padded copy is allocated.
        CheckCounts(levels, bands, padding);
        // The padded image is passed as a temporary, so DecomposeWavelet holds the only reference
        // and can free it once transformed.
        DecomposeWavelet<D>(PadImage<T, D>(view, padding, condition), levels, bands, wavelet, result);
      }
    } // namespace

    std::size_t PadAmount(std::size_t extent)
    {
      // 0 stays divisible by 2 however often it is halved, so the loop below would not end for it.
      if (extent == 0)
        return 0;
      for (std::size_t p = 0;; ++p)
      {
        // With the factors 2 and 3 divided out, a fitting size leaves 1. For extent 10, 10 leaves
        // 5, 11 leaves 11 and 12 leaves 1, so p = 2. The search ends at the next power of two at
        // the latest.
        std::size_t m = extent + p;
        while (m % 2 == 0)
          m /= 2;
        while (m % 3 == 0)
          m /= 3;
        if (m == 1)
          return p;
      }
    }

    std::vector<AxisPadding> ComputePadding(const std::vector<std::size_t> &extents)
    {
      std::vector<AxisPadding> padding(extents.size());
      for (std::size_t d = 0; d < extents.size(); ++d)
      {
        const std::size_t amount = PadAmount(extents[d]);
        padding[d].extent = extents[d];
        // Integer division puts the odd sample behind the data: an amount of 3 gives 1 before and
        // 2 after.
        padding[d].before = amount / 2;
        padding[d].padded = extents[d] + amount;
      }
      return padding;
    }

    void CheckCounts(unsigned int levels, unsigned int bands, const std::vector<AxisPadding> &padding)
    {
      if (bands == 0)
        ThrowCountError(WaveletNoBandsText);
      if (levels == 0)
        ThrowCountError(WaveletNoLevelsText);
      // Halving, not 1 << levels: the count may be anything up to 2^32 - 1.
      std::vector<std::size_t> extents;
      for (const AxisPadding &axis : padding)
        extents.push_back(axis.padded);
      // The extents reach 0 after a few halvings, which ends the loop however large the level
      // count is. The message names the halvings that worked: 12 goes to 6, 3, 1 and 0, so it
      // reports 3.
      for (unsigned int level = 0; level < levels; ++level)
      {
        for (std::size_t &extent : extents)
        {
          extent /= 2;
          if (extent < 1)
          {
            std::ostringstream text;
            text << WaveletTooManyLevelsPrefix << level << WaveletTooManyLevelsSuffix;
            ThrowCountError(text.str());
          }
        }
      }
      // Widened to 64 bits, where the product of two 32-bit counts plus 1 still fits.
      if (static_cast<std::uint64_t>(levels) * bands + 1 > std::numeric_limits<std::uint32_t>::max())
        ThrowCountError(WaveletTooManyOutputsText);
    }
  } // namespace wavelets

  std::pair<unsigned int, unsigned int> WaveletOutputIndexToLevelBand(unsigned int linearIndex,
                                                                      unsigned int levels,
                                                                      unsigned int bands)
  {
    // The list holds bands 1 to B of each level, level 0 first, and the low-pass image last. With
    // 2 levels and 3 bands, index 4 is level 1, band 2, index 6 is the low-pass image and 7
    // throws.
    const unsigned int outputs = levels * bands;
    if (linearIndex > outputs)
    {
      std::ostringstream text;
      text << "itk::ERROR: "
           << "Failed converting linearIndex " << linearIndex << " with levels: " << levels << " bands: " << bands
           << " to Level,Band pair : out of bounds";
      throw itk::ExceptionObject(__FILE__, __LINE__, text.str(), "unknown");
    }
    // The low-pass image is reported as band 0 of the last level. With 0 bands, no index gets past
    // this test, so the division below never sees a zero.
    if (linearIndex == outputs)
      return {levels - 1, 0};
    return {linearIndex / bands, linearIndex % bands + 1};
  }

  long double WaveletForwardResultBytes(const Image &image, unsigned int levels, unsigned int bands)
  {
    // Every result is an image object besides its voxels; a bound on its bookkeeping.
    constexpr long double BytesPerResultBesidesVoxels = 1024;
    // Each extent is halved rounding down, but not below 1. The shift stops at 63 because shifting
    // a 64-bit value by 64 or more is undefined.
    auto voxelsAtLevel = [&](unsigned int level) {
      long double voxels = 1;
      for (unsigned int axis = 0; axis < image.GetDimension(); ++axis)
        voxels *= std::max<std::uint64_t>(
          1, static_cast<std::uint64_t>(image.GetDimension(static_cast<int>(axis))) >> std::min(level, 63u));
      return voxels;
    };
    auto bytesOf = [](long double voxels) { return voxels * sizeof(double) + BytesPerResultBesidesVoxels; };
    // Beyond 64 halvings every extent is 1.
    const unsigned int detailed = std::min(levels, 64u);
    long double bytes = bytesOf(voxelsAtLevel(levels)); // the low-pass image
    // An 8 x 8 image with 1 level and 2 bands comes to 2 * (64 * 8 + 1024) for the bands plus 16 *
    // 8 + 1024 for the low-pass image, 4224 bytes in all.
    for (unsigned int level = 0; level < detailed; ++level)
      bytes += static_cast<long double>(bands) * bytesOf(voxelsAtLevel(level));
    // The levels past 64 are added in one step, so the loop stays short for any level count.
    bytes += static_cast<long double>(levels - detailed) * bands * bytesOf(1);
    return bytes;
  }

  std::vector<Image::Pointer> TransformationOperation::WaveletForward(Image::Pointer &image,
                                                                      unsigned int numberOfLevels,
                                                                      unsigned int numberOfBands,
                                                                      BorderCondition condition,
                                                                      WaveletType wavelet)
  {
    CheckImageHandle(image, "vexo::TransformationOperation::WaveletForward");
    // Filled locally: a failure returns nothing, not a part of the list.
    std::vector<Image::Pointer> result;
    // The const image gives a read-only view, and the lambda takes the pixel type and dimension
    // from the type of that view.
    AccessByItk(static_cast<const Image *>(image.GetPointer()), [&](auto *view) {
      using ViewType = std::remove_const_t<std::remove_pointer_t<decltype(view)>>;
      wavelets::RunWaveletForward<typename ViewType::PixelType, ViewType::ImageDimension>(
        view, numberOfLevels, numberOfBands, condition, wavelet, result);
    });
    return result;
  }
} // namespace vexo
