/*
 * Checks the mask, its size, the range and the bin number for one pixel type and dimension, then
 * turns image and mask into a grid of bin levels and passes it to
 * CalculateDependenceFeaturesOfGrid, which no longer depends on the pixel type.
 */
#ifndef VEXOGIFNEIGHBOURINGGREYLEVELDEPENDENCEFEATURESCOMPUTATION_HXX
#define VEXOGIFNEIGHBOURINGGREYLEVELDEPENDENCEFEATURESCOMPUTATION_HXX

#include "vexogifneighbouringgreyleveldependencefeatures.h"

#include "vexoexception.h"
#include "vexomasksize.h"

namespace vexo
{
  template <typename TPixel, unsigned int VDimension>
  void CalculateDependenceFeatures(const itk::Image<TPixel, VDimension> *image,
                                   Image::Pointer mask,
                                   FeatureValueList &featureList,
                                   DependenceSettings settings)
  {
    if (mask.IsNull())
      vexoThrow() << DependenceNoMaskText;
    CheckMaskSize(DependenceMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());
    if (!IsValidDependenceRange(settings.Range))
      vexoThrow() << "Neighbouring grey-level dependence: the range" << DependenceRangeText << settings.Range;
    // Must come before the frame is filled, where the bin number is a divisor and is converted to
    // unsigned.
    if (settings.Bins < 1)
      vexoThrow() << "Neighbouring grey-level dependence: the number of bins must be at least 1, got " << settings.Bins;

    GreyLevelFrame frame;
    frame.Minimum = settings.Minimum;
    // Equal-width bins: limits 0 and 100 with 50 bins give 2.
    frame.BinSize = (settings.Maximum - settings.Minimum) / static_cast<double>(settings.Bins);
    frame.Bins = static_cast<std::uint32_t>(settings.Bins);
    // A NaN voxel is never a centre, and a missing neighbour of the centres around it.
    frame.NaNOutside = true;
    const GreyLevelGrid grid = MakeGreyLevelGrid(image, mask.GetPointer(), frame, 0);
    CalculateDependenceFeaturesOfGrid(grid, settings, featureList);
  }
} // namespace vexo

#endif
