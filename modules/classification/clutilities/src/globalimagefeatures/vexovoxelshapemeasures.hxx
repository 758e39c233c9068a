/*
 * Measures a mask voxel by voxel and appends the results, under a caller's prefix, to a feature
 * list. CalculateVoxelVolume stands alone and lets an ITK label filter do the counting.
 * CalculateVoxelShapeMeasures walks the pixel buffers itself and calls CalculateMaximumDiameter, a
 * separate scan, for the first of its values. Both check their inputs before the first append, so
 * a rejected input leaves the list as it was. The templates keep no state between calls.
 */
#ifndef VEXOVOXELSHAPEMEASURES_HXX
#define VEXOVOXELSHAPEMEASURES_HXX

#include "vexovoxelshapemeasures.h"

#include <itkLabelStatisticsImageFilter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace vexo
{
  template <typename TPixel, unsigned int VDimension>
  void CalculateVoxelVolume(const itk::Image<TPixel, VDimension> *image,
                            Image::Pointer mask,
                            FeatureValueList &featureList,
                            std::string prefix)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using LabelImageType = itk::Image<int, VDimension>;

    if (mask.IsNull())
      vexoThrow() << VoxelVolumeNoMaskText;
    CheckMaskSize(VoxelVolumeMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());

    typename LabelImageType::Pointer labels;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), labels);

    auto statistics = itk::LabelStatisticsImageFilter<ImageType, LabelImageType>::New();
    statistics->SetInput(image);
    statistics->SetLabelInput(labels);
    statistics->Update();

    // A mask without the value 1 gives count 0, so the volume is 0 while the voxel volume is still
    // appended.
    const double count = statistics->HasLabel(1) ? static_cast<double>(statistics->GetCount(1)) : 0.0;
    const auto &spacing = image->GetSpacing();
    double volume = count;
    double voxelVolume = 1.0;
    // The spacings are multiplied in one at a time, starting from the count: 10 voxels of spacing
    // 0.5, 0.5 and 2 go 5, 2.5, 5. Computing count * voxelVolume instead could change the last
    // bits of the result.
    for (unsigned int i = 0; i < VDimension; ++i)
    {
      volume *= spacing[i];
      voxelVolume *= spacing[i];
    }
    featureList.emplace_back(prefix + VoxelVolumeFeatureNames[0], voxelVolume);
    featureList.emplace_back(prefix + VoxelVolumeFeatureNames[1], volume);
  }

  // One scan collects the row ends and the extremes of the other lines, a second pass thins the
  // row ends out, and LargestPointDistance compares the pairs that remain. The thinning pays
  // because the number of pairs grows with the square of the number of candidates. NaN counts as
  // inside, since it does not compare equal to 0.
  template <typename TPixel, unsigned int VDimension>
  double CalculateMaximumDiameter(const itk::Image<TPixel, VDimension> *mask)
  {
    constexpr unsigned int D = VDimension;
    using Offset = std::int64_t;

    // The buffer pointer addresses the first voxel of the buffered region, so sizes, strides and
    // indices must all come from that region.
    const auto &region = mask->GetBufferedRegion();
    const TPixel *const inside = mask->GetBufferPointer();
    Offset size[D], stride[D];
    for (unsigned int i = 0; i < D; ++i)
    {
      size[i] = static_cast<Offset>(region.GetSize(i));
      // Sizes 4, 5, 6 give strides 1, 4, 20 and 120 voxels in all.
      stride[i] = i == 0 ? 1 : stride[i - 1] * size[i - 1];
    }
    const Offset voxels = stride[D - 1] * size[D - 1];
    // Past this point every size is at least 1, which the division by size[k] below relies on.
    if (voxels == 0)
      return 0.0;

    // The largest distance between two border voxels is reached between two vertices of the convex
    // hull of the inside voxels. A vertex lies between no two inside voxels, so it is the first or last
    // inside voxel of its row along axis 0 and of its line along every other axis. The rows' ends are
    // the candidates; the lowest and highest inside coordinate of every line along the other axes
    // drop those that lie within such a line.
    std::vector<Offset> rowEnds;
    std::vector<Offset> lineLowest[D], lineHighest[D];
    for (unsigned int k = 1; k < D; ++k)
    {
      // Each line starts with an impossible range, lowest past the end and highest at -1, so the
      // first inside voxel replaces both. With sizes 4, 5, 6 there are 120 / 5 = 24 lines along
      // axis 1.
      lineLowest[k].assign(static_cast<std::size_t>(voxels / size[k]), size[k]);
      lineHighest[k].assign(lineLowest[k].size(), -1);
    }
    // The line along axis k through the voxel at `coordinates`.
    const auto lineOf = [&](unsigned int k, const Offset *coordinates) {
      Offset line = 0, lineStride = 1;
      for (unsigned int i = 0; i < D; ++i)
        if (i != k)
        {
          line += coordinates[i] * lineStride;
          lineStride *= size[i];
        }
      return static_cast<std::size_t>(line);
    };

    Offset coordinates[D] = {};
    for (Offset rowStart = 0; rowStart < voxels; rowStart += size[0])
    {
      // -1 marks a row in which no inside voxel has been met; such a row adds no candidate.
      Offset first = -1, last = -1;
      for (coordinates[0] = 0; coordinates[0] < size[0]; ++coordinates[0])
      {
        if (inside[rowStart + coordinates[0]] == 0)
          continue;
        first = first < 0 ? coordinates[0] : first;
        last = coordinates[0];
        for (unsigned int k = 1; k < D; ++k)
        {
          const std::size_t line = lineOf(k, coordinates);
          lineLowest[k][line] = std::min(lineLowest[k][line], coordinates[k]);
          lineHighest[k][line] = std::max(lineHighest[k][line], coordinates[k]);
        }
      }
      if (first >= 0)
        rowEnds.push_back(rowStart + first);
      // A row with a single inside voxel has first equal to last and is entered once.
      if (last > first)
        rowEnds.push_back(rowStart + last);
      // Advances the higher coordinates like an odometer, in step with rowStart: with sizes 4, 5,
      // 6 the row after (y 4, z 0) is (y 0, z 1).
      for (unsigned int i = 1; i < D; ++i)
      {
        if (++coordinates[i] < size[i])
          break;
        coordinates[i] = 0;
      }
    }

    std::vector<double> candidates;
    typename itk::Image<TPixel, D>::IndexType index;
    for (const Offset at : rowEnds)
    {
      // Recovers the coordinates from the buffer offset: with sizes 4, 5, 6, offset 33 gives x =
      // 33 % 4 = 1, y = 8 % 5 = 3 and z = 1.
      for (unsigned int i = 0; i < D; ++i)
        coordinates[i] = at / stride[i] % size[i];
      // This test needs the finished scan, because a line's extremes can still move until its last
      // voxel has been seen. A candidate must be an extreme along every other axis to stay.
      bool lineEnd = true;
      for (unsigned int k = 1; k < D && lineEnd; ++k)
      {
        const std::size_t line = lineOf(k, coordinates);
        lineEnd = coordinates[k] == lineLowest[k][line] || coordinates[k] == lineHighest[k][line];
      }
      if (!lineEnd)
        continue;
      // Coordinates count from the start of the buffer, while the region's index may start
      // elsewhere.
      for (unsigned int i = 0; i < D; ++i)
        index[i] = region.GetIndex(i) + coordinates[i];
      itk::Point<double, D> position;
      mask->TransformIndexToPhysicalPoint(index, position);
      for (unsigned int i = 0; i < D; ++i)
        candidates.push_back(position[i]);
    }
    return LargestPointDistance(candidates, D);
  }

  // A single scan gathers counts, position sums, face area and index extremes; the centres and the
  // bounding box are derived from them afterwards.
  template <typename TPixel, unsigned int VDimension>
  void CalculateVoxelShapeMeasures(const itk::Image<TPixel, VDimension> *mask,
                                   Image::Pointer image,
                                   FeatureValueList &featureList,
                                   std::string prefix)
  {
    constexpr unsigned int D = VDimension;
    using FeatureImageType = itk::Image<double, D>;
    using Offset = std::int64_t;

    if (image.IsNull())
      vexoThrow() << VoxelShapeNoImageText;
    const auto &region = mask->GetBufferedRegion();
    // The scan takes the buffer's edge for the edge of the mask. With a partial buffer, the faces
    // at the cut would count as surface and the sums would lack voxels.
    if (region != mask->GetLargestPossibleRegion())
      vexoThrow() << "Voxel shape measures: the mask holds only part of its voxels in memory";

    // An image of another dimension fails in the conversion, one of another size here.
    typename FeatureImageType::Pointer featureImage;
    CastToItkImage(static_cast<const Image *>(image.GetPointer()), featureImage);
    const auto imageSize = featureImage->GetLargestPossibleRegion().GetSize();
    // Voxels are paired by buffer offset alone, so equal sizes are what makes feature[at] belong
    // to inside[at]. Origin and spacing are not compared; the positions come from the mask.
    if (imageSize != region.GetSize())
      vexoThrow() << VoxelShapeImageSizeText << masksize::SizeText(imageSize, D) << VoxelShapeMaskSizeText
                  << masksize::SizeText(region.GetSize(), D);
    const double *const feature = featureImage->GetBufferPointer();
    const TPixel *const inside = mask->GetBufferPointer();

    Offset size[D], stride[D];
    for (unsigned int i = 0; i < D; ++i)
    {
      size[i] = static_cast<Offset>(region.GetSize(i));
      stride[i] = i == 0 ? 1 : stride[i - 1] * size[i - 1];
    }

    // Area of the face shared with a neighbour along axis j: the product of the other spacings.
    const auto &spacing = mask->GetSpacing();
    // Spacings 1, 2, 3 give face weights 6, 3, 2; in 2-D, spacings 1, 2 give edge lengths 2, 1.
    double faceWeight[D];
    for (unsigned int j = 0; j < D; ++j)
    {
      faceWeight[j] = 1.0;
      for (unsigned int k = 0; k < D; ++k)
        if (k != j)
          faceWeight[j] *= spacing[k];
    }

    std::int64_t insideCount = 0, validCount = 0;
    double positionSum[D] = {}, validPositionSum[D] = {}, weightedSum[D] = {};
    double featureSum = 0.0;
    double surface = 0.0;
    Offset lowest[D], highest[D];
    // The first inside voxel lowers lowest from size[i]. Since coordinates are not negative, 0 is
    // a harmless start for highest; an empty mask is told apart by insideCount.
    for (unsigned int i = 0; i < D; ++i)
    {
      lowest[i] = size[i];
      highest[i] = 0;
    }
    // The range tests come first, so the buffer is not read beyond the grid and a voxel at the
    // image border has a background face there.
    const auto background = [&](Offset at, Offset coordinate, unsigned int axis, Offset step) {
      const Offset neighbour = coordinate + step;
      return neighbour < 0 || neighbour >= size[axis] || inside[at + step * stride[axis]] == 0;
    };

    typename itk::Image<TPixel, D>::IndexType index = region.GetIndex();
    Offset relative[D] = {};
    Offset rows = 1;
    for (unsigned int i = 1; i < D; ++i)
      rows *= size[i];
    for (Offset row = 0; row < rows; ++row)
    {
      const Offset rowStart = row * size[0];
      for (Offset x = 0; x < size[0]; ++x)
      {
        const Offset at = rowStart + x;
        if (inside[at] == 0)
          continue;
        relative[0] = x;
        index[0] = region.GetIndex(0) + x;
        itk::Point<double, D> position;
        mask->TransformIndexToPhysicalPoint(index, position);

        for (unsigned int i = 0; i < D; ++i)
        {
          lowest[i] = relative[i] < lowest[i] ? relative[i] : lowest[i];
          highest[i] = relative[i] > highest[i] ? relative[i] : highest[i];
          positionSum[i] += position[i];
        }
        ++insideCount;
        const double value = feature[at];
        // One NaN would turn the weighted sums into NaN. Such a voxel is left out of them but
        // still counts for the surface, the bounding box and the uncorrected centre.
        if (!std::isnan(value))
        {
          for (unsigned int i = 0; i < D; ++i)
          {
            validPositionSum[i] += position[i];
            weightedSum[i] += value * position[i];
          }
          featureSum += value;
          ++validCount;
        }

        // The face neighbours in neighbourhood order: the lower ones from the last axis down, then
        // the upper ones from the first axis up.
        for (unsigned int j = D; j-- > 0;)
          if (background(at, relative[j], j, -1))
            surface += faceWeight[j];
        // A lone voxel with spacings 1, 2, 3 collects both faces of each axis: 2 * (6 + 3 + 2) =
        // 22.
        for (unsigned int j = 0; j < D; ++j)
          if (background(at, relative[j], j, 1))
            surface += faceWeight[j];
      }

      // Next row.
      for (unsigned int i = 1; i < D; ++i)
      {
        if (++relative[i] < size[i])
        {
          index[i] = region.GetIndex(i) + relative[i];
          break;
        }
        relative[i] = 0;
        index[i] = region.GetIndex(i);
      }
    }

    const double diameter = CalculateMaximumDiameter(mask);

    double shift = 0.0, uncorrectedShift = 0.0;
    for (unsigned int i = 0; i < D; ++i)
    {
      // Along one axis, positions 0 and 1 with values 1 and 3 have the weighted centre 3 / 4 =
      // 0.75 and the plain centre 0.5, a shift of 0.25. An empty mask divides 0 by 0, and both
      // shifts become NaN.
      const double weightedCentre = weightedSum[i] / featureSum;
      const double validCentre = validPositionSum[i] / static_cast<double>(validCount) - weightedCentre;
      const double centre = positionSum[i] / static_cast<double>(insideCount) - weightedCentre;
      shift += validCentre * validCentre;
      uncorrectedShift += centre * centre;
    }
    shift = std::sqrt(shift);
    uncorrectedShift = std::sqrt(uncorrectedShift);

    double boundingBox = std::numeric_limits<double>::quiet_NaN();
    if (insideCount > 0)
    {
      // Lowest 2 and highest 5 give an extent of 3, not 4, so a mask one voxel thick along some
      // axis has a bounding box volume of 0.
      const auto extent = [&](unsigned int i) { return static_cast<double>(static_cast<std::int32_t>(highest[i] - lowest[i])); };
      boundingBox = extent(0) * spacing[0] * spacing[1] * extent(1);
      if constexpr (D == 3)
        boundingBox = boundingBox * spacing[2] * extent(2);
    }

    // The order must match VoxelShapeFeatureNames, because values and names are paired by
    // position.
    const double values[] = {diameter, surface, shift, uncorrectedShift, boundingBox};
    for (std::size_t i = 0; i < VoxelShapeFeatureNames.size(); ++i)
      featureList.emplace_back(prefix + VoxelShapeFeatureNames[i], values[i]);
  }
} // namespace vexo

#endif
