/*
 * Turns a typed image and its mask into the inputs of the zone calculation: a bordered grid of
 * grey levels and an equally laid out array of border distances. The masks are checked first, then
 * the distance image is computed, the grid is built and the distances are copied row by row. Grid
 * and distances share one index, which is how the later steps find the distance of a voxel.
 */
#ifndef VEXOGIFGREYLEVELDISTANCEZONECOMPUTATION_HXX
#define VEXOGIFGREYLEVELDISTANCEZONECOMPUTATION_HXX

#include "vexogifgreyleveldistancezone.h"

#include "vexodistancetoborder.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"
#include "vexotextureoffsets.h"

namespace vexo
{
  template <typename TPixel, unsigned int VDimension>
  void CalculateGreyLevelDistanceZoneFeatures(const itk::Image<TPixel, VDimension> *image,
                                              Image::Pointer mask,
                                              FeatureValueList &featureList,
                                              DistanceZoneSettings settings)
  {
    using DistanceImageType = itk::Image<unsigned short, VDimension>;

    if (mask.IsNull())
      vexoThrow() << DistanceZoneNoMaskText;
    const auto size = image->GetLargestPossibleRegion().GetSize();
    // Both masks must match the image's size, because distances are later read at the image's own
    // voxel positions.
    CheckMaskSize(DistanceZoneMaskSizeText, mask.GetPointer(), size);
    const Image::Pointer distanceMask = settings.DistanceMask.IsNotNull() ? settings.DistanceMask : mask;
    CheckMaskSize(DistanceZoneMorphMaskSizeText, distanceMask.GetPointer(), size);
    if (settings.Quantifier.IsNull())
      vexoThrow() << "Grey level distance zone: no quantifier given";

    Image::Pointer distanceImage = Image::New();
    int maximumDistance = 0;
    CalculateDistanceImage(distanceMask, distanceImage, maximumDistance);

    GreyLevelFrame frame;
    // Minimum, bin size and bin count come from the same quantifier, so the grid's levels fit the
    // matrix rows created from settings.Bins.
    frame.Minimum = settings.Quantifier->GetMinimum();
    frame.BinSize = settings.Quantifier->GetBinsize();
    frame.Bins = settings.Bins;
    // One voxel of border: the zone steps reach one voxel along each axis.
    GreyLevelGrid grid = MakeGreyLevelGrid(image, mask.GetPointer(), frame, 1);

    // The distances of the grid's voxels, laid out as the grid; its border keeps 0.
    const auto typedDistance = ToItkImage<DistanceImageType>(static_cast<const Image *>(distanceImage.GetPointer()));
    std::vector<std::uint16_t> distances(grid.Levels.size(), 0);
    const auto region = image->GetRequestedRegion();
    for (std::int64_t z = 0; z < grid.Size[2]; ++z)
      for (std::int64_t y = 0; y < grid.Size[1]; ++y)
      {
        // The row start is an image index, offset by the region's own start, which need not be 0.
        auto rowStart = region.GetIndex();
        rowStart[1] += y;
        // In 2-D the last axis is y, so adding z there would be wrong; writing VDimension - 1
        // keeps the index within bounds for both dimensions.
        if (VDimension == 3)
          rowStart[VDimension - 1] += z;
        const unsigned short *row = typedDistance->GetBufferPointer() + typedDistance->ComputeOffset(rowStart);
        // IndexOf gives the position inside the bordered grid, so a whole row can be copied
        // although the two buffers have different row lengths.
        std::copy(row, row + grid.Size[0], distances.begin() + grid.IndexOf(0, y, z));
      }

    CalculateDistanceZoneFeaturesOfGrid(grid, distances, maximumDistance,
                                        ToGridOffsets(SelectTextureOffsets<VDimension>(1.0, settings.Direction)),
                                        settings, featureList);
  }
} // namespace vexo

#endif
