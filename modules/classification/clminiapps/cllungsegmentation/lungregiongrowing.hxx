#ifndef LUNGREGIONGROWING_HXX
#define LUNGREGIONGROWING_HXX

#include <itkConnectedThresholdImageFilter.h>
#include <itkImageRegionConstIterator.h>

#include <cmath>
#include <limits>

#include "lungregiongrowing.h"
#include "quolog.h"
#include "vexoadoptitkimagememory.h"
#include "vexoexception.h"

namespace vexo
{
  template <typename T, unsigned int D>
  void FindMinimumValue(const itk::Image<T, D> *image, double &minimum)
  {
    minimum = std::numeric_limits<double>::max();
    itk::ImageRegionConstIterator<itk::Image<T, D>> it(image, image->GetLargestPossibleRegion());
    for (; !it.IsAtEnd(); ++it)
    {
      const double value = static_cast<double>(it.Get());
      if (value < minimum)
        minimum = value;
    }
  }

  namespace lung
  {
    /** The seed of the growing (see StartRegionGrowing). Distances stay in double and are compared
     *  after truncation toward zero, so that no spacing overflows an integer. */
    template <typename T, unsigned int D>
    itk::Index<D> FindSeed(const itk::Image<T, D> *mask)
    {
      static_assert(D == 2 || D == 3, "the seed search covers 2-D and 3-D masks");
      const auto region = mask->GetLargestPossibleRegion();
      const auto &spacing = mask->GetSpacing();
      itk::Index<D> centre;
      for (unsigned int d = 0; d < D; ++d)
        centre[d] = static_cast<itk::IndexValueType>(region.GetSize(d) / 2);

      const double spacingSum = D == 3 ? (spacing[1] + spacing[0]) + spacing[D - 1] : spacing[0] + spacing[1];
      double best = std::trunc(spacingSum * BoundFactor);
      if (!(best > 0.0))
        vexoThrow() << NoSeedText << NoSeedBoundText << best;

      // A 2-D mask has no third axis: one pass instead of 40 that name the same candidates.
      const int zFirst = D == 3 ? -WindowHalfDepth : 0;
      const int zEnd = D == 3 ? WindowHalfDepth : 1;
      bool found = false;
      itk::Index<D> seed = centre;
      for (int x = -WindowHalfWidth; x < WindowHalfWidth; ++x)
        for (int y = -WindowHalfWidth; y < WindowHalfWidth; ++y)
          for (int z = zFirst; z < zEnd; ++z)
          {
            itk::Index<D> candidate = centre;
            candidate[0] += x;
            candidate[1] += y;
            double distance = (y * y) * spacing[1] + (x * x) * spacing[0];
            if constexpr (D == 3)
            {
              candidate[D - 1] += z;
              distance += (z * z) * spacing[D - 1];
            }
            if (!region.IsInside(candidate) || !(mask->GetPixel(candidate) > 0))
              continue;
            distance = std::trunc(distance);
            if (distance < best)
            {
              best = distance;
              seed = candidate;
              found = true;
            }
          }
      if (!found)
        vexoThrow() << NoSeedText << NoSeedInWindowText;
      return seed;
    }
  } // namespace lung

  template <typename T, unsigned int D>
  void StartRegionGrowing(const itk::Image<T, D> *mask, Image::Pointer &result)
  {
    using MaskType = itk::Image<T, D>;
    const itk::Index<D> seed = lung::FindSeed(mask);
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, lung::RegionGrowingFunction) << lung::SeedPointText << seed;

    auto growing = itk::ConnectedThresholdImageFilter<MaskType, MaskType>::New();
    growing->SetInput(mask);
    growing->AddSeed(seed);
    growing->SetLower(ToPixelValue<T>(1.0));
    growing->SetUpper(ToPixelValue<T>(255.0));
    try
    {
      growing->Update();
    }
    catch (...)
    {
      // The caller finds its handle unchanged and reports the failure.
      return;
    }
    typename MaskType::Pointer grown = growing->GetOutput();
    grown->DisconnectPipeline();
    if (result.IsNull())
      result = Image::New();
    AdoptItkImageMemory(grown.GetPointer(), result.GetPointer(), nullptr, false);
  }
} // namespace vexo

#endif
