// The integrated intensity and the spatial autocorrelation of the masked intensities. The density
// class gives features for volumes only, so only the 3-D instances are compiled.
#include "vexovolumedensitystatistic.h"

#include <itkImageRegionConstIterator.h>
#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkMultiThreaderBase.h>

#include <quolog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "vexoimagebridgeinstances.h"
#include "vexoinversedistancepairsums.h"
#include "vexomasksize.h"

namespace vexo
{
  namespace
  {
    constexpr const char *StatisticFunction = "CalculateVolumeDensityStatistic";

    // The memory estimate of a grid depends on this number, so the early check and the calculation
    // both take it from here.
    unsigned int Threads() { return static_cast<unsigned int>(itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads()); }
  } // namespace

  // Selects voxels by the same test as the calculation, not 0 as unsigned short, and so arrives at
  // the same bounding box and grid without reading the image.
  void CheckVolumeDensityStatisticMemory(const Image *mask, std::uint64_t memoryBytes)
  {
    using MaskType = itk::Image<unsigned short, 3>;
    MaskType::Pointer maskImage;
    CastToItkImage(mask, maskImage);
    std::uint64_t count = 0;
    std::array<std::int64_t, 3> lowest{}, highest{};
    for (itk::ImageRegionConstIteratorWithIndex<MaskType> it(maskImage, maskImage->GetBufferedRegion()); !it.IsAtEnd(); ++it)
    {
      if (it.Get() == 0)
        continue;
      for (unsigned int d = 0; d < 3; ++d)
      {
        // The first selected voxel sets both bounds. Starting from the zeros of the declaration
        // would hold `lowest` at 0 for a mask that begins further in.
        lowest[d] = count == 0 ? it.GetIndex()[d] : std::min(lowest[d], it.GetIndex()[d]);
        highest[d] = count == 0 ? it.GetIndex()[d] : std::max(highest[d], it.GetIndex()[d]);
      }
      ++count;
    }
    // Fewer than two voxels form no pair; the calculation then runs no transform, so there is
    // nothing to refuse.
    if (count < 2)
      return;
    std::array<std::uint64_t, 3> box;
    // Both bounds are inclusive: indices 4 to 9 give an extent of 6.
    for (unsigned int d = 0; d < 3; ++d)
      box[d] = static_cast<std::uint64_t>(highest[d] - lowest[d] + 1);
    CheckPairSumMemory(MakePairSumGrid(box, Threads()), count, memoryBytes);
  }

  // Works in passes: the masked values and their mean, the deviations, the pair sums, then the
  // three results. Everything that checks sizes or memory comes before the first append.
  template <typename TPixel, unsigned int VDimension>
  void CalculateVolumeDensityStatistic(const itk::Image<TPixel, VDimension> *image,
                                       Image::Pointer mask,
                                       GIFVolumetricDensityStatisticsParameters parameters,
                                       FeatureValueList &featureList)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using MaskType = itk::Image<unsigned short, VDimension>;
    constexpr unsigned int D = VDimension;

    // Image and mask are walked in step: they must cover one grid.
    const auto &region = image->GetBufferedRegion();
    // Has to precede the walk, which advances the mask iterator with the image's and tests only
    // the latter for its end.
    CheckMaskSize(VolumeDensityStatisticMaskSizeText, mask.GetPointer(), region.GetSize());
    typename MaskType::Pointer maskImage;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), maskImage);

    // The masked voxels in scan order: their values and indices.
    std::vector<TPixel> values;
    // Holds three coordinates whatever VDimension is; an axis the image lacks stays 0 and gives
    // the box an extent of 1.
    std::vector<std::array<std::int64_t, 3>> indices;
    double sum = 0.0, n = 0.0;
    itk::ImageRegionConstIterator<MaskType> maskIt(maskImage, maskImage->GetBufferedRegion());
    for (itk::ImageRegionConstIteratorWithIndex<ImageType> it(image, region); !it.IsAtEnd(); ++it, ++maskIt)
    {
      if (maskIt.Get() == 0)
        continue;
      const TPixel value = it.Get();
      values.push_back(value);
      std::array<std::int64_t, 3> index{{0, 0, 0}};
      for (unsigned int d = 0; d < D; ++d)
        index[d] = it.GetIndex()[d];
      indices.push_back(index);
      sum += static_cast<double>(value);
      n += 1.0;
    }
    // Without a masked voxel this is 0 / 0, and the NaN carries on into the integrated intensity.
    const double mean = sum / n;

    std::vector<double> deviations;
    deviations.reserve(values.size());
    // The unweighted sum, the denominator of both autocorrelations. The member of the same name in
    // `pairs` weights each square by the inverse distances to all partners.
    double squaredDeviations = 0.0;
    for (const TPixel value : values)
    {
      const double deviation = static_cast<double>(value) - mean;
      deviations.push_back(deviation);
      squaredDeviations += deviation * deviation;
    }

    // The zeros remain for fewer than two values. For one voxel n / weights is then 1 / 0,
    // infinite, and its product with a cross sum of 0 is NaN.
    InverseDistancePairSums pairs;
    // Testing the mean is enough, since a NaN or infinite value carries through the sum into it.
    if (values.size() >= 2 && !std::isfinite(mean))
    {
      // A NaN or infinite value makes every deviation sum NaN, as it does pair by pair.
      pairs.weights = pairs.cross = pairs.squaredDeviations = std::numeric_limits<double>::quiet_NaN();
    }
    else if (values.size() >= 2)
    {
      std::array<std::int64_t, 3> lowest = indices.front(), highest = indices.front();
      for (const auto &index : indices)
        for (unsigned int d = 0; d < 3; ++d)
        {
          lowest[d] = std::min(lowest[d], index[d]);
          highest[d] = std::max(highest[d], index[d]);
        }
      std::array<std::uint64_t, 3> box;
      for (unsigned int d = 0; d < 3; ++d)
        box[d] = static_cast<std::uint64_t>(highest[d] - lowest[d] + 1);
      // The grid spans the masked voxels only, so a small region in a large image needs small
      // transforms.
      const PairSumGrid grid = MakePairSumGrid(box, Threads());
      CheckPairSumMemory(grid, values.size(), parameters.memoryBytes);

      std::vector<std::uint64_t> offsets;
      offsets.reserve(indices.size());
      // Scan order runs fastest along the first axis, so the offsets come out ascending, as the
      // pair sums require. In a box of 4 x 3 x 2 the relative index (1, 2, 1) becomes 1 + 4 * (2 +
      // 3 * 1) = 21.
      for (const auto &index : indices)
        offsets.push_back(static_cast<std::uint64_t>(index[0] - lowest[0]) +
                          box[0] * (static_cast<std::uint64_t>(index[1] - lowest[1]) +
                                    box[1] * static_cast<std::uint64_t>(index[2] - lowest[2])));
      indices = {};

      // The physical step of one index along each axis: direction times spacing.
      double step[3][3] = {};
      // Column c is the direction of axis c scaled by its spacing. With an identity direction and
      // a spacing of 3 along the last axis, voxels two slices apart lie 6 apart and get the weight
      // 1 / 6.
      for (unsigned int r = 0; r < D; ++r)
        for (unsigned int c = 0; c < D; ++c)
          step[r][c] = image->GetDirection()[r][c] * image->GetSpacing()[c];
      pairs = SumInverseDistancePairs(grid, offsets, deviations, step);
    }
    // Equal values differ by exactly 0, whatever the rounding of their mean.
    const bool constant = std::all_of(values.begin(), values.end(), [&](TPixel value) { return value == values.front(); });
    const double weights = pairs.weights, cross = pairs.cross;
    // Values 1 and 3 at distance 2 have deviations -1 and 1 and weight 0.5 in either order, so the
    // weighted squares are 1, the cross sum is -1 and this gives 2 * (1 + 1) = 4. Directly, two
    // ordered pairs of 0.5 * 4 give the same.
    const double squares = constant ? 0.0 : 2 * (pairs.squaredDeviations - pairs.cross);

    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, StatisticFunction) << "Volume: " << parameters.volume;
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, StatisticFunction) << " Mean: " << mean;

    const double results[] = {mean * parameters.volume,
                              ((n / weights) * cross) / squaredDeviations,
                              ((((n - 1) * 0.5) / weights) * squares) / squaredDeviations};
    for (std::size_t i = 0; i < VolumeDensityStatisticNames.size(); ++i)
      featureList.emplace_back(parameters.prefix + VolumeDensityStatisticNames[i], results[i]);
  }
} // namespace vexo

// The template's body is in a source file, so callers elsewhere link against these instances.
// Names are qualified because the macro is used outside the namespace, and it brings its own
// semicolon.
#define VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(T)                                                            \
  template void vexo::CalculateVolumeDensityStatistic<T, 3>(const itk::Image<T, 3> *, vexo::Image::Pointer,  \
                                                            vexo::GIFVolumetricDensityStatisticsParameters,   \
                                                            vexo::FeatureValueList &);

// A pixel type missing from this list would compile in a caller that sees only the declaration and
// then fail to link.
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(char)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(unsigned char)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(short)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(unsigned short)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(int)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(unsigned int)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(float)
VEXO_VOLUME_DENSITY_STATISTIC_INSTANCE(double)
