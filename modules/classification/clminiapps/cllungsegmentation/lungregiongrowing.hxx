/*
 * Finds an image's smallest voxel value, and grows a region from a seed near a mask's centre. The
 * growing runs the seed search, logs the seed, applies the ITK filter and hands the voxels to the
 * caller's image. That image is touched last, so earlier failures leave it unchanged.
 */
#ifndef LUNGREGIONGROWING_HXX
#define LUNGREGIONGROWING_HXX

#include <itkConnectedThresholdImageFilter.h>
#include <itkImageRegionConstIterator.h>

#include <limits>
#include <optional>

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
      // Comparing with NaN gives false, so NaN never becomes the minimum.
      if (value < minimum)
        minimum = value;
    }
  }

  template <typename T, unsigned int D>
  void StartRegionGrowing(const itk::Image<T, D> *mask, Image::Pointer &result)
  {
    using MaskType = itk::Image<T, D>;
    const std::optional<itk::Index<D>> found = lung::FindSeed(mask);
    if (!found)
    {
      const double bound = lung::SeedDistanceBound<D>(mask->GetSpacing());
      // FindSeed returns nothing for two reasons; repeating its bound test tells them apart. The
      // negated form also catches NaN.
      if (!(bound > 0.0))
        vexoThrow() << lung::NoSeedText << lung::NoSeedBoundText << bound;
      vexoThrow() << lung::NoSeedText << lung::NoSeedInWindowText;
    }
    const itk::Index<D> seed = *found;
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, lung::RegionGrowingFunction) << lung::SeedPointText << seed;

    auto growing = itk::ConnectedThresholdImageFilter<MaskType, MaskType>::New();
    growing->SetInput(mask);
    growing->AddSeed(seed);
    // Both limits are inclusive and apply to the seed too: a seed of 300 grows nothing.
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
    // Detaches the output from the filter before its memory is handed over.
    grown->DisconnectPipeline();
    if (result.IsNull())
      result = Image::New();
    AdoptItkImageMemory(grown.GetPointer(), result.GetPointer(), nullptr, false);
  }
} // namespace vexo

#endif
