/*
 * Turns a typed image and its mask into a grid of grey levels and passes it on to the untyped
 * size-zone code. Only the checks, the binning and the choice of offsets depend on pixel type or
 * dimension; the counting works on the grid alone.
 */
#ifndef VEXOGIFGREYLEVELSIZEZONECOMPUTATION_HXX
#define VEXOGIFGREYLEVELSIZEZONECOMPUTATION_HXX

#include "vexogifgreylevelsizezone.h"

#include "vexoexception.h"
#include "vexomasksize.h"
#include "vexotextureoffsets.h"

namespace vexo
{
  template <typename TPixel, unsigned int VDimension>
  void CalculateGreyLevelSizeZoneFeatures(const itk::Image<TPixel, VDimension> *image,
                                          Image::Pointer mask,
                                          FeatureValueList &featureList,
                                          SizeZoneSettings settings)
  {
    if (mask.IsNull())
      vexoThrow() << SizeZoneNoMaskText;
    CheckMaskSize(SizeZoneMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());
    // Must precede the division by Bins and the unsigned cast below, where -1 would become
    // 4294967295 bins.
    if (settings.Bins < 1)
      vexoThrow() << "Grey level size zone: the number of bins must be at least 1, got " << settings.Bins;

    GreyLevelFrame frame;
    frame.Minimum = settings.Minimum;
    // The same formula as in SizeZoneMatrixHolder, so grid and matrix agree on the bin width; keep
    // the two in step.
    frame.BinSize = (settings.Maximum - settings.Minimum) / static_cast<double>(settings.Bins);
    frame.Bins = static_cast<std::uint32_t>(settings.Bins);
    // One voxel of border: the zone steps reach one voxel along each axis.
    GreyLevelGrid grid = MakeGreyLevelGrid(image, mask.GetPointer(), frame, 1);
    // The offsets are padded to the grid's three-entry form, so the code behind this call needs no
    // dimension parameter.
    CalculateSizeZoneFeaturesOfGrid(grid, ToGridOffsets(SelectTextureOffsets<VDimension>(1.0, settings.Direction)),
                                    settings, featureList);
  }
} // namespace vexo

#endif
