#include <itkImageScanlineIterator.h>
#include <itkMultiThreaderBase.h>

#include <atomic>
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
        if constexpr (std::is_floating_point_v<M>)
          return value >= M(1) && value < M(2);
        else
          return value == M(1);
      }
    } // namespace

    template <unsigned int D>
    typename RegionMask<D>::Pointer LabelOneRegion(const Image *mask, const itk::Size<D> &imageSize, const char *className, const char *slot)
    {
      const std::string sizeText = std::string(className) + ": " + slot + MRNormMaskSizeText;
      CheckMaskSize(sizeText.c_str(), mask, imageSize);
      typename RegionMask<D>::Pointer region = RegionMask<D>::New();
      std::atomic<std::uint64_t> count{0};
      AccessByItk<ScalarPixelTypes>(
        mask,
        [&](auto *labels) {
          using LabelImage = std::remove_pointer_t<decltype(labels)>;
          // The mask's own grid, so that the statistics filter still compares it with the image's.
          region->CopyInformation(labels);
          region->SetRegions(labels->GetLargestPossibleRegion());
          region->Allocate();
          itk::MultiThreaderBase::New()->ParallelizeImageRegion<D>(
            labels->GetLargestPossibleRegion(),
            [&](const typename LabelImage::RegionType &part) {
              itk::ImageScanlineConstIterator<LabelImage> in(labels, part);
              itk::ImageScanlineIterator<RegionMask<D>> out(region, part);
              std::uint64_t ones = 0;
              while (!in.IsAtEnd())
              {
                while (!in.IsAtEndOfLine())
                {
                  const bool one = IsLabelOne(in.Get());
                  out.Set(one ? 1 : 0);
                  ones += one;
                  ++in;
                  ++out;
                }
                in.NextLine();
                out.NextLine();
              }
              count += ones;
            },
            nullptr);
        },
        std::integer_sequence<unsigned int, D>{});
      if (count.load() == 0)
        vexoThrow() << className << ": " << slot << MRNormEmptyRegionText;
      return region;
    }

    template RegionMask<2>::Pointer LabelOneRegion<2>(const Image *, const itk::Size<2> &, const char *, const char *);
    template RegionMask<3>::Pointer LabelOneRegion<3>(const Image *, const itk::Size<3> &, const char *, const char *);
  } // namespace mrnorm
} // namespace vexo
