// The per-type computation of the neighbourhood grey-tone difference class, for the eight scalar
// pixel types in 2-D and 3-D.
#include "vexogifneighbourhoodgreytonedifferencefeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace vexo
{
  template <typename TPixel, unsigned int VDimension>
  void CalculateGreyToneDifferenceFeatures(const itk::Image<TPixel, VDimension> *image,
                                           Image::Pointer mask,
                                           GreyToneDifferenceSettings settings,
                                           FeatureValueList &featureList)
  {
    constexpr unsigned int D = VDimension;
    using MaskImageType = itk::Image<unsigned short, D>;
    using Offset = std::int64_t;

    if (mask.IsNull())
      vexoThrow() << GreyToneDifferenceNoMaskText;
    CheckMaskSize(GreyToneDifferenceMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());
    if (settings.range < 0)
      vexoThrow() << GreyToneDifferenceRangeText << settings.range;

    typename MaskImageType::Pointer maskImage;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), maskImage);

    const IntensityQuantifier &quantifier = *settings.quantifier;
    const unsigned int bins = quantifier.GetBins();
    const TPixel *const pixels = image->GetBufferPointer();
    const unsigned short *const inside = maskImage->GetBufferPointer();
    const auto level = [&](Offset at) {
      return static_cast<double>(quantifier.IntensityToIndex(static_cast<double>(pixels[at]))) + 1.0;
    };

    Offset size[D], stride[D];
    for (unsigned int i = 0; i < D; ++i)
    {
      size[i] = static_cast<Offset>(image->GetBufferedRegion().GetSize(i));
      stride[i] = i == 0 ? 1 : stride[i - 1] * size[i - 1];
    }
    const Offset range = settings.range;

    // n_i and s_i per level (index level - 1), and N.
    std::vector<double> count(bins, 0.0);
    std::vector<double> difference(bins, 0.0);
    std::int64_t centres = 0;

    // The box's positions along each axis, clamped into the image (zero-flux boundary): the distinct
    // coordinates as buffer offsets along that axis, each with the number of positions clamped onto
    // it. Levels are whole numbers, so the sums do not depend on the order in which positions are
    // added, and a range beyond the image costs no more than the image's extent.
    struct Coordinate
    {
      Offset offset;
      double positions;
    };
    std::vector<Coordinate> box[D];
    const auto clampAxis = [&](unsigned int axis, Offset centre) {
      const Offset low = centre - range, high = centre + range, last = size[axis] - 1;
      box[axis].clear();
      for (Offset x = std::max<Offset>(low, 0); x <= std::min(high, last); ++x)
      {
        double positions = 1.0;
        if (x == 0)
          positions += static_cast<double>(std::max<Offset>(-low, 0));
        if (x == last)
          positions += static_cast<double>(std::max<Offset>(high - last, 0));
        box[axis].push_back({x * stride[axis], positions});
      }
    };

    Offset index[D] = {};
    for (unsigned int i = 1; i < D; ++i)
      clampAxis(i, 0);
    const Offset voxels = stride[D - 1] * size[D - 1];
    for (Offset at = 0; at < voxels; ++at)
    {
      if (inside[at] != 0)
      {
        clampAxis(0, index[0]);
        // Every masked position of the box, the centre included, then the centre taken out once.
        const double centreLevel = level(at);
        double sum = -centreLevel;
        double counted = -1.0;
        std::size_t k[D] = {};
        for (;;)
        {
          Offset position = 0;
          double positions = 1.0;
          for (unsigned int i = 0; i < D; ++i)
          {
            position += box[i][k[i]].offset;
            positions *= box[i][k[i]].positions;
          }
          if (inside[position] != 0)
          {
            sum += level(position) * positions;
            counted += positions;
          }
          unsigned int axis = 0;
          for (; axis < D; ++axis)
          {
            if (++k[axis] < box[axis].size())
              break;
            k[axis] = 0;
          }
          if (axis == D)
            break;
        }
        // A centre without a masked neighbour has no neighbourhood mean: it is left out.
        if (counted > 0.0)
        {
          const double mean = sum / counted;
          const auto bin = static_cast<std::size_t>(centreLevel) - 1;
          count[bin] += 1.0;
          difference[bin] += std::abs(centreLevel - mean);
          ++centres;
        }
      }
      // Next voxel index; a new row or slice clamps the other axes again.
      for (unsigned int i = 0; i < D; ++i)
      {
        if (++index[i] < size[i])
        {
          if (i > 0)
            clampAxis(i, index[i]);
          break;
        }
        index[i] = 0;
        if (i > 0 && i + 1 < D)
          clampAxis(i, 0);
      }
    }

    // Probabilities; the levels held by at least one centre, ascending.
    const double total = static_cast<double>(centres);
    std::vector<unsigned int> held;
    for (unsigned int i = 0; i < bins; ++i)
    {
      if (count[i] > 0.1)
        held.push_back(i);
      count[i] /= total;
    }
    const double levels = static_cast<double>(held.size());
    double sumDifference = 0.0; // S
    double expected = 0.0;      // E
    for (unsigned int i = 0; i < bins; ++i)
    {
      sumDifference += difference[i];
      expected += count[i] * difference[i];
    }
    // Pairs of levels with p > 0; a pair with a zero probability adds nothing to any of these sums.
    double contrastSum = 0.0, busynessSum = 0.0, complexitySum = 0.0, strengthSum = 0.0;
    if (centres > 0)
    {
      for (unsigned int a : held)
      {
        const double i = a + 1.0, pi = count[a], si = difference[a];
        for (unsigned int b : held)
        {
          const double j = b + 1.0, pj = count[b], sj = difference[b];
          const double squared = (i - j) * (i - j);
          contrastSum += pi * pj * squared;
          busynessSum += std::abs(i * pi - j * pj);
          complexitySum += std::abs(i - j) * (pi * si + pj * sj) / (pi + pj);
          strengthSum += (pi + pj) * squared;
        }
      }
    }

    double coarseness = 1.0 / expected;
    // Capped from above: a uniform region (E = 0) gives the cap instead of infinity; NaN stays NaN.
    if (coarseness > GreyToneDifferenceMaximumCoarseness)
      coarseness = GreyToneDifferenceMaximumCoarseness;
    const double contrast = levels < 2 ? 0.0 : contrastSum / levels / (levels - 1.0) / total * sumDifference;
    const double busyness = levels < 2 ? 0.0 : expected / busynessSum;
    const double complexity = complexitySum / total;
    const double strength = sumDifference > 0.0 ? strengthSum / sumDifference : 0.0;

    const double values[NumberOfGreyToneDifferenceFeatures] = {coarseness, contrast, busyness, complexity, strength};
    for (std::size_t i = 0; i < NumberOfGreyToneDifferenceFeatures; ++i)
      featureList.emplace_back(settings.prefix + GreyToneDifferenceFeatureNames[i], values[i]);
  }
} // namespace vexo

#define VEXO_NGTD_INSTANCE(T, D)                                                                                   \
  template void vexo::CalculateGreyToneDifferenceFeatures<T, D>(const itk::Image<T, D> *, vexo::Image::Pointer,    \
                                                                vexo::GreyToneDifferenceSettings, vexo::FeatureValueList &);
#define VEXO_NGTD_INSTANCES(T) VEXO_NGTD_INSTANCE(T, 2) VEXO_NGTD_INSTANCE(T, 3)

VEXO_NGTD_INSTANCES(char)
VEXO_NGTD_INSTANCES(unsigned char)
VEXO_NGTD_INSTANCES(short)
VEXO_NGTD_INSTANCES(unsigned short)
VEXO_NGTD_INSTANCES(int)
VEXO_NGTD_INSTANCES(unsigned int)
VEXO_NGTD_INSTANCES(float)
VEXO_NGTD_INSTANCES(double)
