/*
 * Finds runs of voxels that share a grey-level bin and counts them in a two-axis histogram.
 * GenerateData checks the settings, lays out an empty histogram, gives each voxel a bin and then
 * walks the runs of each offset over that bin table alone, without reading grey values again. The
 * walk relies on Forward, which turns each offset so that the raster scan meets a run at its first
 * voxel, and that voxel's walk marks the others. The table outlives the update, so a change of
 * offsets or distance range costs only a new walk. Offsets have no default and must be set before
 * the first update.
 */
#ifndef itkenhancedscalarimagetorunlengthmatrixfilter_hxx
#define itkenhancedscalarimagetorunlengthmatrixfilter_hxx

#include "itkenhancedscalarimagetorunlengthmatrixfilter.h"

#include <itkImageRegionConstIteratorWithIndex.h>

#include <quolog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace itk
{
  namespace Statistics
  {
    namespace runlength
    {
      // The compile-time branch keeps std::isnan from being instantiated for integer pixel types,
      // for which the call can be ambiguous and which cannot hold a NaN.
      template <typename T>
      bool IsNaN(T value)
      {
        if constexpr (std::is_floating_point_v<T>)
          return std::isnan(value);
        else
          return false;
      }

      /** Makes the last non-zero component positive, so that stepping by the offset moves forward
       *  in raster order; an all-zero offset stays as it is. */
      template <typename TOffset>
      TOffset Forward(TOffset offset)
      {
        // Searches from the slowest axis down, since the last non-zero component decides the
        // raster direction: (1, -1, 0) becomes (-1, 1, 0), while (-1, 1, 0) stays. Flipping all
        // components together keeps the line through the voxels, so the same runs are found.
        for (int d = static_cast<int>(TOffset::Dimension) - 1; d >= 0; --d)
        {
          if (offset[d] == 0)
            continue;
          if (offset[d] < 0)
            for (unsigned int k = 0; k < TOffset::Dimension; ++k)
              offset[k] = -offset[k];
          break;
        }
        return offset;
      }
    } // namespace runlength

    // The histogram is created here so that GetOutput can be connected before the first update.
    // The mask is not required, and GenerateData treats a missing one as no restriction.
    template <typename TImageType, typename THistogramFrequencyContainer>
    EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::
      EnhancedScalarImageToRunLengthMatrixFilter()
    {
      this->SetNumberOfRequiredInputs(1);
      this->SetNumberOfRequiredOutputs(1);
      this->ProcessObject::SetNthOutput(0, this->MakeOutput(0));
    }

    // Only another container marks the filter as modified. A caller that updates once per offset
    // therefore needs a new container each time, or has to call Modified() after changing the
    // contents.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::SetOffsets(
      OffsetVector *offsets)
    {
      if (m_Offsets != offsets)
      {
        m_Offsets = offsets;
        this->Modified();
      }
    }

    // Both ends are inclusive: a voxel equal to the minimum or the maximum still gets a bin. The
    // range is part of BinSource, so a change also makes GenerateData find the bins again.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::SetPixelValueMinMax(
      PixelType min, PixelType max)
    {
      if (!(m_Min == min) || !(m_Max == max))
      {
        m_Min = min;
        m_Max = max;
        this->Modified();
      }
    }

    // The distance range is not part of BinSource, because it affects which runs are counted and
    // not the voxels' bins. A change re-runs the filter with the kept bins.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::SetDistanceValueMinMax(
      RealType min, RealType max)
    {
      if (!(m_MinDistance == min) || !(m_MaxDistance == max))
      {
        m_MinDistance = min;
        m_MaxDistance = max;
        this->Modified();
      }
    }

    // The value is part of BinSource, so a change renews the bins. The features filter reads the
    // same value to count mask voxels.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::SetInsidePixelValue(
      PixelType value)
    {
      if (!(m_InsidePixelValue == value))
      {
        m_InsidePixelValue = value;
        this->Modified();
      }
    }

    // SetNthInput marks the filter as modified when the pointer differs, so no extra call is
    // needed here or in SetMaskImage.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::SetInput(
      const ImageType *image)
    {
      this->ProcessObject::SetNthInput(0, const_cast<ImageType *>(image));
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::SetMaskImage(
      const ImageType *mask)
    {
      this->ProcessObject::SetNthInput(1, const_cast<ImageType *>(mask));
    }

    // The cast is checked in debug builds and is a plain static cast otherwise.
    template <typename TImageType, typename THistogramFrequencyContainer>
    auto EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::GetInput() const
      -> const ImageType *
    {
      return itkDynamicCastInDebugMode<const ImageType *>(this->GetPrimaryInput());
    }

    // Gives null both when no mask was ever set and when null was set.
    template <typename TImageType, typename THistogramFrequencyContainer>
    auto EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::GetMaskImage() const
      -> const ImageType *
    {
      if (this->GetNumberOfInputs() < 2)
        return nullptr;
      return itkDynamicCastInDebugMode<const ImageType *>(this->ProcessObject::GetInput(1));
    }

    // The static cast holds because MakeOutput creates nothing but this histogram type.
    template <typename TImageType, typename THistogramFrequencyContainer>
    auto EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::GetOutput() const
      -> const HistogramType *
    {
      return static_cast<const HistogramType *>(this->ProcessObject::GetOutput(0));
    }

    // The histogram's measurement vector has no fixed length, so its two axes have to be declared.
    template <typename TImageType, typename THistogramFrequencyContainer>
    typename ProcessObject::DataObjectPointer
    EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::MakeOutput(
      DataObjectPointerArraySizeType)
    {
      auto histogram = HistogramType::New();
      histogram->SetMeasurementVectorSize(2);
      return histogram.GetPointer();
    }

    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::GenerateData()
    {
      auto *output = static_cast<HistogramType *>(this->ProcessObject::GetOutput(0));
      const ImageType *input = this->GetInput();
      const ImageType *mask = this->GetMaskImage();

      if (m_Offsets.IsNull())
        itkExceptionMacro("No offsets are set.");
      if (m_NumberOfBinsPerAxis == 0)
        itkExceptionMacro("The number of grey-level bins must be at least 1.");
      const RegionType region = input->GetRequestedRegion();
      // The mask is read below with GetPixel, which does no bounds check, so it has to cover the
      // whole region before the scan starts.
      if (mask != nullptr && !mask->GetBufferedRegion().IsInside(region))
        itkExceptionMacro("The mask (buffered region " << mask->GetBufferedRegion()
                                                       << ") does not cover the image's requested region " << region);

      // One run-length bin per length: no run along any axis is longer than the region's largest size.
      SizeValueType longestRun = 1;
      // A region of 4 x 6 voxels gives 6. This holds for diagonals too: each step of a non-zero
      // offset moves at least one voxel along some axis, so a run cannot have more voxels than
      // that axis.
      for (unsigned int d = 0; d < ImageDimension; ++d)
        longestRun = std::max(longestRun, region.GetSize(d));

      // Spreading longestRun bins over 0 to longestRun makes each bin 1 wide, so the length minus
      // one is the bin index itself: with a longest run of 6, a run of 6 voxels lands in bin 5,
      // the last.
      typename HistogramType::SizeType size(2);
      size[0] = m_NumberOfBinsPerAxis;
      size[1] = longestRun;
      MeasurementVectorType lowerBound(2);
      MeasurementVectorType upperBound(2);
      lowerBound[0] = static_cast<MeasurementType>(m_Min);
      upperBound[0] = static_cast<MeasurementType>(m_Max);
      lowerBound[1] = 0.0;
      upperBound[1] = static_cast<MeasurementType>(longestRun);
      output->SetMeasurementVectorSize(2);
      // Initialize also sets all counts to zero, which keeps runs of an earlier update out of this
      // matrix.
      output->Initialize(size, lowerBound, upperBound);

      // Each voxel's grey-level bin, found among the histogram's own bin minima in double, so that
      // every voxel of a run is compared by bin index; -1 for a voxel that can hold no run (NaN,
      // outside [Min, Max] or outside the mask). Image or mask data that changed since the bins were
      // found carry a later modification or update time.
      const BinSource source{input, mask, region, m_Min, m_Max, m_InsidePixelValue, m_NumberOfBinsPerAxis};
      // ITK draws all time stamps from one increasing counter and m_BinsTime starts at 0, so the
      // first update always finds the bins. The times also cover a new image that was given the
      // address of a deleted one, which the pointer comparison in BinSource would take for the
      // same.
      auto changedSinceBins = [&](const ImageType *image) {
        return image->GetMTime() >= m_BinsTime.GetMTime() || image->GetUpdateMTime() >= m_BinsTime.GetMTime();
      };
      if (!(source == m_BinSource) || changedSinceBins(input) || (mask != nullptr && changedSinceBins(mask)))
      {
        std::vector<double> binMinima(m_NumberOfBinsPerAxis);
        for (unsigned int i = 0; i < m_NumberOfBinsPerAxis; ++i)
          binMinima[i] = output->GetBinMin(0, i);
        const double lowest = static_cast<double>(m_Min);
        const double highest = static_cast<double>(m_Max);
        const long lastBin = static_cast<long>(m_NumberOfBinsPerAxis) - 1;
        const double width = (highest - lowest) / static_cast<double>(m_NumberOfBinsPerAxis);
        // Starting from -1 lets the tests below simply skip a voxel. The table iterator advances
        // in the loop header, so it stays in step with the image even after a skip.
        m_Bins.assign(region.GetNumberOfPixels(), -1);
        auto binIt = m_Bins.begin();
        for (ImageRegionConstIteratorWithIndex<ImageType> it(input, region); !it.IsAtEnd(); ++it, ++binIt)
        {
          const PixelType value = it.Get();
          const double u = static_cast<double>(value);
          // A NaN compares false with both bounds, so without its own test it would pass the range
          // check and reach the conversion to an integer.
          if (runlength::IsNaN(value) || u < lowest || u > highest)
            continue;
          // The mask is looked up by index, because its buffered region may differ from the
          // image's.
          if (mask != nullptr && !(mask->GetPixel(it.GetIndex()) == m_InsidePixelValue))
            continue;
          // The last bin whose minimum is at most u: guessed from the bin width, then settled
          // against the minima themselves.
          long bin = width > 0.0 ? static_cast<long>((u - lowest) / width) : lastBin;
          // With Min 0, Max 8 and 4 bins the width is 2 and the minima are 0, 2, 4 and 6. A value
          // of 5 guesses bin 2 and stays there; a value of 8 guesses 4 and is pulled back to 3, so
          // the maximum belongs to the last bin. When Min equals Max the width is 0, and the one
          // value that passes goes to the last bin.
          bin = std::min(std::max(bin, 0L), lastBin);
          // These two loops correct a guess that rounding in the division put on the wrong side of
          // a bin minimum.
          while (bin > 0 && u < binMinima[bin])
            --bin;
          while (bin < lastBin && u >= binMinima[bin + 1])
            ++bin;
          *binIt = static_cast<std::int32_t>(bin);
        }
        // Source and time describe the table just filled, so they are stored together with it; the
        // next update compares against them.
        m_BinSource = source;
        m_BinsTime.Modified();
      }
      const std::vector<std::int32_t> &bins = m_Bins;

      // Voxels of the region in raster order, first index fastest.
      const IndexType regionStart = region.GetIndex();
      // The strides turn an index into a place in the bin table: a region of 4 x 5 x 6 voxels has
      // strides 1, 4 and 20.
      OffsetValueType strides[ImageDimension];
      strides[0] = 1;
      for (unsigned int d = 1; d < ImageDimension; ++d)
        strides[d] = strides[d - 1] * static_cast<OffsetValueType>(region.GetSize(d - 1));
      // Counts from the region's start, which need not be zero: with start (10, 20) and a width of
      // 4, index (12, 21) gives 2 + 1 * 4 = 6. For an index outside the region the result is no
      // valid place, so it may be used only after IsInside.
      auto linear = [&](const IndexType &index) {
        OffsetValueType position = 0;
        for (unsigned int d = 0; d < ImageDimension; ++d)
          position += (index[d] - regionStart[d]) * strides[d];
        return position;
      };

      // Voxels already in a run of the current offset; start voxels are never marked.
      std::vector<char> visited(bins.size());

      typename HistogramType::IndexType cell(2);
      for (auto offsetIt = m_Offsets->Begin(); offsetIt != m_Offsets->End(); ++offsetIt)
      {
        // Runs of different offsets are independent: a voxel of a horizontal run may also belong
        // to a vertical one, so the marks must not carry over.
        std::fill(visited.begin(), visited.end(), 0);
        const OffsetType offset = runlength::Forward(offsetIt->Value());
        // The same move as a distance in the bin table: with a width of 4, offset (-1, 1) gives -1
        // + 4 = 3.
        OffsetValueType step = 0;
        for (unsigned int d = 0; d < ImageDimension; ++d)
          step += offset[d] * strides[d];

        OffsetValueType startPosition = 0;
        for (ImageRegionConstIteratorWithIndex<ImageType> it(input, region); !it.IsAtEnd(); ++it, ++startPosition)
        {
          const std::int32_t bin = bins[startPosition];
          // A marked voxel was already counted from the start of its run. Three neighbours in one
          // bin thus give one run of 3, not further runs of 2 and 1.
          if (visited[startPosition] || bin < 0)
            continue;
          const IndexType start = it.GetIndex();

          long count = 0;
          bool discarded = false;
          OffsetValueType position = linear(start + offset);
          // The index decides where the region ends, not the position: in rows of 4 voxels, the
          // position after 3 is 4, a valid table entry that belongs to the next row.
          for (IndexType p = start + offset; region.IsInside(p); p += offset, position += step)
          {
            // An all-zero offset marks its own start voxel and meets that mark in the next pass,
            // so each such run is discarded and adds nothing to the matrix. Without this test the
            // loop would not end, because p does not move.
            if (visited[position])
            {
              QUOLOG_INFO << "Already visited 1 " << p;
              discarded = true;
              break;
            }
            // Voxels without a bin hold -1 and differ from any run's bin, so a hole in the mask
            // splits a run in two.
            if (bins[position] != bin)
              break;
            visited[position] = 1;
            ++count;
          }
          // Backwards a voxel of another bin ends the walk before the visited test: it may belong
          // to an earlier run of its own bin.
          position = linear(start - offset);
          for (IndexType p = start - offset; !discarded && region.IsInside(p); p -= offset, position -= step)
          {
            if (bins[position] != bin)
              break;
            if (visited[position])
            {
              QUOLOG_INFO << "Already visited 2 " << p;
              discarded = true;
              break;
            }
            visited[position] = 1;
            ++count;
          }
          if (discarded)
            continue;

          // The start voxel is not in count, which makes count the length minus one. A minimum
          // distance of 1 therefore drops single voxels.
          const double measure = static_cast<double>(count);
          if (measure < m_MinDistance || measure > m_MaxDistance)
            continue;
          // The count is at most longestRun - 1, so the cell lies within the length axis.
          cell[0] = bin;
          cell[1] = count;
          output->IncreaseFrequencyOfIndex(cell, 1);
        }
      }
    }

    // The offsets appear as an address only, which also works before any are set.
    template <typename TImageType, typename THistogramFrequencyContainer>
    void EnhancedScalarImageToRunLengthMatrixFilter<TImageType, THistogramFrequencyContainer>::PrintSelf(
      std::ostream &os, Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      os << indent << "Offsets: " << m_Offsets.GetPointer() << std::endl;
      os << indent << "Min: " << m_Min << std::endl;
      os << indent << "Max: " << m_Max << std::endl;
      os << indent << "Min distance: " << m_MinDistance << std::endl;
      os << indent << "Max distance: " << m_MaxDistance << std::endl;
      os << indent << "NumberOfBinsPerAxis: " << m_NumberOfBinsPerAxis << std::endl;
      os << indent << "InsidePixelValue: " << m_InsidePixelValue << std::endl;
    }
  } // namespace Statistics
} // namespace itk

#endif
