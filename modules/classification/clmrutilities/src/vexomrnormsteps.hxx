#ifndef VEXOMRNORMSTEPS_HXX
#define VEXOMRNORMSTEPS_HXX

#include <itkImageAlgorithm.h>
#include <itkImageScanlineIterator.h>
#include <itkLabelStatisticsImageFilter.h>
#include <itkMinimumMaximumImageCalculator.h>
#include <itkMultiThreaderBase.h>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomrnormsteps.h"

namespace vexo
{
  namespace mrnorm
  {
    template <typename T, unsigned int D>
    using RegionStatisticsFilter = itk::LabelStatisticsImageFilter<itk::Image<T, D>, RegionMask<D>>;

    /** A statistics filter over the image inside the region's box, with the region as its labels
     *  and a histogram of `bins` bins per label between the bounds, updated. The copy of the box
     *  keeps the image's index, origin, spacing and direction, so that the filter still compares
     *  the region's grid with the image's. */
    template <typename T, unsigned int D>
    typename RegionStatisticsFilter<T, D>::Pointer RunRegionStatistics(const itk::Image<T, D> *image,
                                                                       const RegionMask<D> *region,
                                                                       unsigned int bins,
                                                                       const ValueRange &bounds)
    {
      const auto box = region->GetLargestPossibleRegion();
      auto inside = itk::Image<T, D>::New();
      inside->CopyInformation(image);
      inside->SetRegions(box);
      inside->Allocate();
      itk::ImageAlgorithm::Copy(image, inside.GetPointer(), box, box);
      auto filter = RegionStatisticsFilter<T, D>::New();
      filter->SetInput(inside);
      filter->SetLabelInput(region);
      filter->SetUseHistograms(true);
      filter->SetHistogramParameters(static_cast<int>(bins), bounds.minimum, bounds.maximum);
      filter->Update();
      return filter;
    }

    /** The pass of WriteNormalized, on the output's typed view. */
    template <typename T, unsigned int D>
    void NormalizeVoxels(const itk::Image<T, D> *input, itk::Image<T, D> *output, double offset, double scale, const ValueRange *clamp)
    {
      using ImageType = itk::Image<T, D>;
      using RegionType = typename ImageType::RegionType;
      const auto pass = [&](auto clamped) {
        // The bounds as the pixel type holds them, compared in double.
        const double low = clamp ? static_cast<double>(ToPixelValue<T>(clamp->minimum)) : 0.0;
        const double high = clamp ? static_cast<double>(ToPixelValue<T>(clamp->maximum)) : 0.0;
        itk::MultiThreaderBase::New()->ParallelizeImageRegion<D>(
          output->GetLargestPossibleRegion(),
          [&](const RegionType &part) {
            itk::ImageScanlineConstIterator<ImageType> in(input, part);
            itk::ImageScanlineIterator<ImageType> out(output, part);
            while (!in.IsAtEnd())
            {
              while (!in.IsAtEndOfLine())
              {
                double x = static_cast<double>(in.Get());
                if constexpr (decltype(clamped)::value)
                {
                  if (clamp->minimum > x)
                    x = low;
                  else if (x > clamp->maximum)
                    x = high;
                }
                out.Set(ToPixelValue<T>((x - offset) / scale));
                ++in;
                ++out;
              }
              in.NextLine();
              out.NextLine();
            }
          },
          nullptr);
      };
      if (clamp != nullptr)
        pass(std::true_type{});
      else
        pass(std::false_type{});
    }

    template <typename T, unsigned int D>
    ValueRange ComputeImageRange(const itk::Image<T, D> *image, const char *className)
    {
      auto calculator = itk::MinimumMaximumImageCalculator<itk::Image<T, D>>::New();
      calculator->SetImage(image);
      calculator->Compute();
      ValueRange range;
      range.minimum = static_cast<double>(calculator->GetMinimum());
      range.maximum = static_cast<double>(calculator->GetMaximum());
      if (!(range.maximum > range.minimum))
        vexoThrow() << className << ": " << MRNormConstantImageText << NumberText(range.minimum) << MRNormNoRangeText;
      return range;
    }

    template <typename T, unsigned int D>
    RegionStatistics ComputeRegionStatistics(const itk::Image<T, D> *image, const RegionMask<D> *region, const ValueRange &bounds)
    {
      const auto filter = RunRegionStatistics(image, region, 256, bounds);
      RegionStatistics statistics;
      statistics.mean = filter->GetMean(1);
      statistics.median = filter->GetMedian(1);
      statistics.sigma = filter->GetSigma(1);
      // The highest bin, the lowest of equal ones.
      if (const auto histogram = filter->GetHistogram(1))
      {
        typename RegionStatisticsFilter<T, D>::HistogramType::AbsoluteFrequencyType best = 0;
        for (unsigned int bin = 0; bin < histogram->GetSize(0); ++bin)
          if (histogram->GetFrequency(bin) > best)
          {
            best = histogram->GetFrequency(bin);
            statistics.mode = (histogram->GetBinMin(0, bin) + histogram->GetBinMax(0, bin)) * 0.5;
          }
      }
      return statistics;
    }

    template <typename T, unsigned int D>
    ValueRange ComputeRegionQuantiles(const itk::Image<T, D> *image, const RegionMask<D> *region, const ValueRange &bounds)
    {
      const auto filter = RunRegionStatistics(image, region, 2048, bounds);
      ValueRange quantiles = bounds;
      if (const auto histogram = filter->GetHistogram(1))
      {
        quantiles.minimum = histogram->Quantile(0, 0.02);
        quantiles.maximum = histogram->Quantile(0, 0.98);
      }
      return quantiles;
    }

    template <typename T, unsigned int D>
    void WriteNormalized(const itk::Image<T, D> *input, Image *output, double offset, double scale, const ValueRange *clamp)
    {
      // Every voxel is written below, so the memory needs no zero fill first; a pass that fails
      // takes its memory with it, and the output reads as zeros again.
      output->SetBuffer(ImageBuffer::Allocate(output->GetByteSize(), false));
      try
      {
        const auto view = ToItkImage<itk::Image<T, D>>(output);
        NormalizeVoxels(input, view.GetPointer(), offset, scale, clamp);
      }
      catch (...)
      {
        output->SetBuffer(nullptr);
        throw;
      }
    }
  } // namespace mrnorm
} // namespace vexo

#endif
