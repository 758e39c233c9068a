// The integrated intensity and the spatial autocorrelation of the masked intensities. The density
// class gives features for volumes only, so only the 3-D instances are compiled.
#include "vexovolumedensitystatistic.h"

#include <itkImageRegionConstIterator.h>
#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkMultiThreaderBase.h>

#include <quolog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace vexo
{
  namespace
  {
    constexpr const char *StatisticFunction = "CalculateVolumeDensityStatistic";

    /** a - b as the true difference: exact for the integer types, in the pixel type for float and
     *  double. */
    template <typename T>
    double Difference(T a, T b)
    {
      if constexpr (std::is_integral_v<T>)
        return static_cast<double>(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
      else
        return static_cast<double>(a - b);
    }

    struct PairSums
    {
      double cross = 0.0;   // sum of (x_i - mean) w (x_j - mean)
      double squares = 0.0; // sum of (x_i - x_j) w (x_i - x_j)
      double weights = 0.0; // sum of w
    };

    /** The masked voxels in scan order: values, their deviations from the mean and positions. */
    template <typename TPixel, unsigned int D>
    struct MaskedVoxels
    {
      std::vector<TPixel> values;
      std::vector<double> deviations;
      std::vector<double> points; // D coordinates per voxel

      /** Adds the pairs (i, j) of every outer voxel i in [first, last) with every later voxel j, in
       *  scan order. Every term is symmetric in i and j, so these sums are half those over ordered
       *  pairs. */
      void AddPairs(std::size_t first, std::size_t last, PairSums &sums) const
      {
        // The sums stay in locals: written through the reference, they would go to memory for every
        // pair (they may alias the deviations), on cache lines shared with other threads' blocks.
        double cross = sums.cross, squares = sums.squares, weights = sums.weights;
        const std::size_t count = values.size();
        for (std::size_t i = first; i < last; ++i)
        {
          const double *pi = &points[D * i];
          const double deviation = deviations[i];
          const TPixel value = values[i];
          for (std::size_t j = i + 1; j < count; ++j)
          {
            const double *pj = &points[D * j];
            double squaredDistance = 0.0;
            for (unsigned int k = 0; k < D; ++k)
            {
              const double d = pi[k] - pj[k];
              squaredDistance += d * d;
            }
            const double w = 1.0 / std::sqrt(squaredDistance);
            cross += deviation * w * deviations[j];
            const double difference = Difference(value, values[j]);
            squares += difference * w * difference;
            weights += w;
          }
        }
        sums.cross = cross;
        sums.squares = squares;
        sums.weights = weights;
      }
    };
  } // namespace

  template <typename TPixel, unsigned int VDimension>
  void CalculateVolumeDensityStatistic(const itk::Image<TPixel, VDimension> *image,
                                       Image::Pointer mask,
                                       GIFVolumetricDensityStatisticsParameters parameters,
                                       FeatureValueList &featureList)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using MaskType = itk::Image<unsigned short, VDimension>;

    // Image and mask are walked in step: they must cover one grid.
    const auto &region = image->GetBufferedRegion();
    CheckMaskSize(VolumeDensityStatisticMaskSizeText, mask.GetPointer(), region.GetSize());
    typename MaskType::Pointer maskImage;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), maskImage);

    MaskedVoxels<TPixel, VDimension> voxels;
    double sum = 0.0, n = 0.0;
    itk::ImageRegionConstIterator<MaskType> maskIt(maskImage, maskImage->GetBufferedRegion());
    typename ImageType::PointType point;
    for (itk::ImageRegionConstIteratorWithIndex<ImageType> it(image, region); !it.IsAtEnd(); ++it, ++maskIt)
    {
      if (maskIt.Get() == 0)
        continue;
      const TPixel value = it.Get();
      voxels.values.push_back(value);
      image->TransformIndexToPhysicalPoint(it.GetIndex(), point);
      voxels.points.insert(voxels.points.end(), point.Begin(), point.End());
      sum += static_cast<double>(value);
      n += 1.0;
    }
    const double mean = sum / n;

    double squaredDeviations = 0.0;
    voxels.deviations.reserve(voxels.values.size());
    for (const TPixel value : voxels.values)
    {
      const double deviation = static_cast<double>(value) - mean;
      voxels.deviations.push_back(deviation);
      squaredDeviations += deviation * deviation;
    }

    // Fixed blocks of outer voxels fix the order of the additions, whatever the number of threads.
    // A block's work falls with its position (it pairs with later voxels only), so each task takes
    // one block from the front and one from the back.
    const std::size_t count = voxels.values.size();
    const std::size_t blocks = (count + VolumeDensityPairBlock - 1) / VolumeDensityPairBlock;
    std::vector<PairSums> blockSums(blocks);
    const auto addBlock = [&](std::size_t block) {
      const std::size_t first = block * VolumeDensityPairBlock;
      voxels.AddPairs(first, std::min(count, first + VolumeDensityPairBlock), blockSums[block]);
    };
    const auto threader = itk::MultiThreaderBase::New();
    threader->ParallelizeArray(
      0,
      (blocks + 1) / 2,
      [&](itk::SizeValueType task) {
        addBlock(task);
        if (blocks - 1 - task != task)
          addBlock(blocks - 1 - task);
      },
      nullptr);
    // Each unordered pair stands for the two ordered pairs (i, j) and (j, i).
    PairSums total;
    for (const PairSums &block : blockSums)
    {
      total.cross += block.cross;
      total.squares += block.squares;
      total.weights += block.weights;
    }
    total.cross *= 2;
    total.squares *= 2;
    total.weights *= 2;

    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, StatisticFunction) << "Volume: " << parameters.volume;
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, StatisticFunction) << " Mean: " << mean;

    const double values[] = {mean * parameters.volume,
                             ((n / total.weights) * total.cross) / squaredDeviations,
                             ((((n - 1) * 0.5) / total.weights) * total.squares) / squaredDeviations};
    for (std::size_t i = 0; i < VolumeDensityStatisticNames.size(); ++i)
      featureList.emplace_back(parameters.prefix + VolumeDensityStatisticNames[i], values[i]);
  }
} // namespace vexo

#define VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(T)                                                            \
  template void vexo::CalculateVolumeDensityStatistic<T, 3>(const itk::Image<T, 3> *, vexo::Image::Pointer,  \
                                                            vexo::GIFVolumetricDensityStatisticsParameters,   \
                                                            vexo::FeatureValueList &);

VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(char)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(unsigned char)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(short)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(unsigned short)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(int)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(unsigned int)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(float)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(double)
