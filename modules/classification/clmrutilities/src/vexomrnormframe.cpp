/*
 * Holds the normalization steps that do not depend on the image's pixel type. A filter has its
 * output described and its mask slots checked here, then gets each mask reduced to a label-1
 * region cropped to its bounding box, on which the typed steps compute statistics. One statistic
 * is selected by number, and the offset and scale derived from it are checked before any output
 * voxel is written. Nothing is kept between calls.
 */
#include <itkImageScanlineIterator.h>
#include <itkMultiThreaderBase.h>

#include <algorithm>
#include <mutex>
#include <iomanip>
#include <sstream>
#include <type_traits>

#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"
#include "vexomrnormsteps.h"

namespace vexo
{
  namespace mrnorm
  {
    std::string NumberText(double value)
    {
      std::ostringstream text;
      // The classic locale keeps the decimal separator a point, whatever global locale the
      // application has set.
      text.imbue(std::locale::classic());
      text << std::setprecision(10) << value;
      return text.str();
    }

    void RequireMask(const Image *mask, const char *className, const char *slot)
    {
      if (mask == nullptr)
        vexoThrow() << className << ": " << slot << MRNormMaskNotSetText;
    }

    void InitializeOutputFromInput(const Image *input, Image *output)
    {
      output->Initialize(input->GetPixelType(0), *input->GetTimeGeometry(), 1, -1, input->GetDimension());
      output->SetPropertyList(input->GetPropertyList()->CloneList());
    }

    void CheckNormalization(const char *className, const std::string &values, double offset, double scale)
    {
      // A NaN scale would slip through the comparison with MinimumScale, so finiteness is tested
      // separately. Zero and negative scales are refused as well; exactly 0.0001 is accepted.
      if (!std::isfinite(offset) || !std::isfinite(scale) || scale < MinimumScale)
        vexoThrow() << className << ": " << values << " give offset " << NumberText(offset) << " and scale "
                    << NumberText(scale) << MRNormScaleText;
    }

    double SelectStatistic(const RegionStatistics &statistics, std::int32_t base)
    {
      switch (base)
      {
        case 0:
          return statistics.mean;
        case 1:
          return statistics.mode;
        case 2:
          return statistics.median;
        // An unknown base counts as the value 0 instead of failing: if the other region's value is
        // 50, the two-region filter gets low 0 and high 50.
        default:
          return 0.0;
      }
    }

    namespace
    {
      /** Label 1 as the conversion to a 32-bit integer reads it: floating-point values truncate. */
      template <typename M>
      bool IsLabelOne(M value)
      {
        // Floating-point labels are compared, not cast, because casting NaN or a value beyond the
        // integer range is undefined. 1.7 counts as label 1; 0.99, 2.0 and NaN do not.
        if constexpr (std::is_floating_point_v<M>)
          return value >= M(1) && value < M(2);
        else
          return value == M(1);
      }
    } // namespace

    template <unsigned int D>
    typename RegionMask<D>::Pointer LabelOneRegion(const Image *mask, const itk::Size<D> &imageSize, const char *className, const char *slot)
    {
      // The text needs a named string so that the pointer from c_str() stays valid during the
      // check.
      const std::string sizeText = std::string(className) + ": " + slot + MRNormMaskSizeText;
      CheckMaskSize(sizeText.c_str(), mask, imageSize);
      typename RegionMask<D>::Pointer region = RegionMask<D>::New();
      AccessByItk<ScalarPixelTypes>(
        mask,
        [&](auto *labels) {
          using LabelImage = std::remove_pointer_t<decltype(labels)>;
          using IndexType = typename LabelImage::IndexType;
          // The count and the box of the label-1 voxels, gathered part by part.
          std::mutex guard;
          std::uint64_t count = 0;
          IndexType lower, upper;
          // The bounds start inverted, so that the first label-1 voxel found replaces both.
          lower.Fill(itk::NumericTraits<itk::IndexValueType>::max());
          upper.Fill(itk::NumericTraits<itk::IndexValueType>::NonpositiveMin());
          itk::MultiThreaderBase::New()->ParallelizeImageRegion<D>(
            labels->GetLargestPossibleRegion(),
            [&](const typename LabelImage::RegionType &part) {
              std::uint64_t ones = 0;
              IndexType partLower = lower, partUpper = upper;
              for (itk::ImageScanlineConstIterator<LabelImage> in(labels, part); !in.IsAtEnd(); in.NextLine())
              {
                IndexType index = in.GetIndex();
                // -1 marks a row without label 1. The row 0 1 1 0 1 starting at x = 0 gives first
                // 1, last 4 and adds 3 to ones.
                itk::IndexValueType first = -1, last = -1;
                for (itk::IndexValueType x = index[0]; !in.IsAtEndOfLine(); ++in, ++x)
                  if (IsLabelOne(in.Get()))
                  {
                    first = first < 0 ? x : first;
                    last = x;
                    ++ones;
                  }
                if (first < 0)
                  continue;
                index[0] = first;
                for (unsigned int axis = 0; axis < D; ++axis)
                  partLower[axis] = std::min(partLower[axis], index[axis]);
                index[0] = last;
                for (unsigned int axis = 0; axis < D; ++axis)
                  partUpper[axis] = std::max(partUpper[axis], index[axis]);
              }
              // The lock is taken once per part, not per voxel, to merge the part's results.
              std::lock_guard<std::mutex> lock(guard);
              count += ones;
              for (unsigned int axis = 0; axis < D; ++axis)
              {
                lower[axis] = std::min(lower[axis], partLower[axis]);
                upper[axis] = std::max(upper[axis], partUpper[axis]);
              }
            },
            nullptr);
          // This exit must precede the box, which would otherwise be built from the inverted start
          // bounds.
          if (count == 0)
            vexoThrow() << className << ": " << slot << MRNormEmptyRegionText;

          typename LabelImage::RegionType box;
          box.SetIndex(lower);
          for (unsigned int axis = 0; axis < D; ++axis)
            box.SetSize(axis, static_cast<itk::SizeValueType>(upper[axis] - lower[axis] + 1));
          // The mask's own grid, so that the statistics filter still compares it with the image's.
          region->CopyInformation(labels);
          // Must follow CopyInformation, which also copies the mask's full region.
          region->SetRegions(box);
          // Allocate leaves the voxels unset; the loop below writes each one in the box, zeros
          // included.
          region->Allocate();
          itk::ImageScanlineConstIterator<LabelImage> in(labels, box);
          for (itk::ImageScanlineIterator<RegionMask<D>> out(region, box); !out.IsAtEnd(); in.NextLine(), out.NextLine())
            for (; !out.IsAtEndOfLine(); ++in, ++out)
              out.Set(IsLabelOne(in.Get()) ? 1 : 0);
        },
        std::integer_sequence<unsigned int, D>{});
      return region;
    }

    template RegionMask<2>::Pointer LabelOneRegion<2>(const Image *, const itk::Size<2> &, const char *, const char *);
    template RegionMask<3>::Pointer LabelOneRegion<3>(const Image *, const itk::Size<3> &, const char *, const char *);
  } // namespace mrnorm
} // namespace vexo
