/*
 * Computes, for the masked voxels of an image, the mean intensity of a physical ball around them,
 * and reduces these means to a local peak, a global peak and a maximum. Before the threads start,
 * one table of buffer-offset runs describes the ball and one cumulative table describes the work
 * per slice; both are only read afterwards. SplitRequestedRegion cuts the image by the work table,
 * and ThreadedGenerateData walks its piece row by row, summing runs directly where the ball fits
 * in the image and clipping them where it does not. Each piece writes only its own slot of the
 * per-thread arrays, and AfterThreadedGenerateData merges the slots into the decorated outputs.
 * The tables and slots must therefore be rebuilt on every update, before the split.
 */
#ifndef itklocalintensityfilter_hxx
#define itklocalintensityfilter_hxx

#include "itklocalintensityfilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace itk
{
  namespace LocalIntensityFilterDetail
  {
    /** Sums over the neighbourhood runs of `Lanes` neighbouring centres along axis 0 (centre l at
     *  centre + l). Every centre still adds its own terms in position order, so each sum equals that
     *  of a one-centre walk, while the independent lanes keep the floating-point adders busy. */
    template <unsigned int Lanes, class TPixel, class TRun>
    inline void SumLanes(const TPixel *centre, const TRun *runs, std::size_t runCount, double *sums)
    {
      // Local accumulators cannot overlap the pixel buffer, so they can stay in registers during
      // the loops; `sums` is written once at the end.
      double s[Lanes];
      for (unsigned int l = 0; l < Lanes; ++l)
        s[l] = 0.0;
      for (std::size_t r = 0; r < runCount; ++r)
      {
        // With 8 lanes, a run of length 5 at offset -2 reads from centre - 2 to centre + 9. There
        // is no bounds check: the caller must make sure that the neighbourhoods of all the lanes
        // lie inside the image.
        const TPixel *p = centre + runs[r].bufferOffset;
        const OffsetValueType length = runs[r].length;
        for (OffsetValueType k = 0; k < length; ++k)
          for (unsigned int l = 0; l < Lanes; ++l)
            s[l] += static_cast<double>(p[k + l]);
      }
      for (unsigned int l = 0; l < Lanes; ++l)
        sums[l] = s[l];
    }

    /** The running peaks of one piece of the image. NaN means take part in neither peak, so the
     *  result does not depend on how the image is split. */
    template <class TPixel>
    struct Peaks
    {
      // Starting at the lowest value loses nothing: a voxel that holds exactly this value enters
      // through the equality branch of Add and still sets the local peak.
      TPixel maximum = std::numeric_limits<TPixel>::lowest();
      double localPeak = std::numeric_limits<double>::quiet_NaN();
      double globalPeak = std::numeric_limits<double>::quiet_NaN();

      static void KeepLarger(double &peak, double mean)
      {
        // A NaN peak means "none yet" and gives way to the first real mean. It needs its own test,
        // because `mean > peak` is false when the peak is NaN.
        if (!std::isnan(mean) && (std::isnan(peak) || mean > peak))
          peak = mean;
      }

      void Add(TPixel value, double mean)
      {
        // The global peak takes part for every added voxel, whatever its intensity. Adding (value
        // 5, mean 4), then (7, 3), then (7, 3.5) gives global peak 4, maximum 7 and local peak
        // 3.5.
        KeepLarger(globalPeak, mean);
        // Ordered comparisons: a NaN intensity neither equals nor exceeds the maximum.
        if (value == maximum)
          KeepLarger(localPeak, mean);
        else if (maximum < value)
        {
          maximum = value;
          // A plain assignment, even of a NaN mean: the old peak belonged to a darker voxel and
          // must not survive the new maximum.
          localPeak = mean;
        }
      }
    };
  } // namespace LocalIntensityFilterDetail

  template <class TImage>
  LocalIntensityFilter<TImage>::LocalIntensityFilter()
    : m_ThreadLocalMaximum(1), m_ThreadLocalPeak(1), m_ThreadGlobalPeak(1)
  {
    m_ThreadLocalMaximum.Fill(std::numeric_limits<double>::lowest());
    m_ThreadLocalPeak.Fill(std::numeric_limits<double>::quiet_NaN());
    m_ThreadGlobalPeak.Fill(std::numeric_limits<double>::quiet_NaN());
    // The decorated outputs exist from construction on, because the getters cast and dereference
    // them without a check. Output 0 comes from the superclass.
    for (unsigned int i = 1; i <= 3; ++i)
      this->SetNthOutput(i, this->MakeOutput(i));
    for (unsigned int i = 0; i < ImageDimension; ++i)
      m_LowestOffset[i] = m_HighestOffset[i] = 0;
    // Selects ITK's classic threading, which calls ThreadedGenerateData with a thread id. The
    // result slots are indexed by that id, and the pieces come from SplitRequestedRegion.
    this->DynamicMultiThreadingOff();
  }

  template <class TImage>
  DataObject::Pointer LocalIntensityFilter<TImage>::MakeOutput(DataObjectPointerArraySizeType index)
  {
    if (index >= 1 && index <= 6)
      return DecoratedValueType::New().GetPointer();
    return TImage::New().GetPointer();
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::VerifyPreconditions() ITKv5_CONST
  {
    // Runs before VerifyInputInformation, which dereferences the mask without testing it for null.
    Superclass::VerifyPreconditions();
    if (!(std::isfinite(m_Range) && m_Range > 0.0))
      itkExceptionMacro(<< "The range must be a finite value above 0, got " << m_Range);
    if (m_Mask.IsNull())
      itkExceptionMacro(<< "No mask is set");
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::VerifyInputInformation() ITKv5_CONST
  {
    Superclass::VerifyInputInformation();
    const auto imageSize = this->GetInput()->GetLargestPossibleRegion().GetSize();
    // Only the sizes are compared, not the start index, origin or spacing: the mask and the image
    // are matched voxel by voxel through their position in the buffer.
    const auto &maskRegion = m_Mask->GetLargestPossibleRegion();
    if (maskRegion.GetSize() != imageSize)
      itkExceptionMacro(<< "The mask size " << maskRegion.GetSize() << " differs from the image size " << imageSize);
    // The mask is read through its raw buffer pointer with offsets computed from the image size,
    // so a partial buffer would give wrong voxels or reads past its end.
    if (m_Mask->GetBufferedRegion() != maskRegion)
      itkExceptionMacro(<< "The mask holds only part of its voxels in memory");
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::EnlargeOutputRequestedRegion(DataObject *output)
  {
    // The peaks describe the whole image; a smaller requested region would leave masked voxels out
    // of them.
    output->SetRequestedRegionToLargestPossibleRegion();
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::GenerateInputRequestedRegion()
  {
    Superclass::GenerateInputRequestedRegion();
    // The neighbourhoods at the border of a piece reach outside it: the image is always read whole.
    if (auto *input = const_cast<TImage *>(this->GetInput()))
      input->SetRequestedRegionToLargestPossibleRegion();
  }

  // Output 0 shares the input's pixels after the graft, so the threaded code must not write to it:
  // that would change the input.
  template <class TImage>
  void LocalIntensityFilter<TImage>::AllocateOutputs()
  {
    // Output 0 is the input itself.
    this->GraftOutput(const_cast<TImage *>(this->GetInput()));
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::BeforeThreadedGenerateData()
  {
    const TImage *input = this->GetInput();
    const auto &region = input->GetBufferedRegion();
    // The strides and offsets used below assume that the buffer holds the complete image.
    if (region != input->GetLargestPossibleRegion())
      itkExceptionMacro(<< "The image holds only part of its voxels in memory");

    const ThreadIdType workUnits = this->GetNumberOfWorkUnits();
    for (Array<double> *slots : {&m_ThreadLocalMaximum, &m_ThreadLocalPeak, &m_ThreadGlobalPeak})
      if (slots->Size() != workUnits)
        slots->SetSize(workUnits);
    // Values left from an earlier update would otherwise enter the merge. Slots whose work unit
    // gets no piece keep these neutral values and change nothing there.
    m_ThreadLocalMaximum.Fill(std::numeric_limits<double>::lowest());
    m_ThreadLocalPeak.Fill(std::numeric_limits<double>::quiet_NaN());
    m_ThreadGlobalPeak.Fill(std::numeric_limits<double>::quiet_NaN());

    // Both tables must be complete before the work units start: the split reads the work table and
    // every piece reads the runs, without locking.
    MeasureWorkPerSlice();
    BuildNeighbourhood();
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::BuildNeighbourhood()
  {
    const TImage *input = this->GetInput();
    const auto &region = input->GetBufferedRegion();
    // Radius per axis: ceil(range / spacing), never beyond the image, since positions outside the
    // image are skipped anyway; this also bounds the work a large range can ask for.
    const auto &spacing = input->GetSpacing();
    const auto &direction = input->GetDirection();
    OffsetValueType radius[ImageDimension];
    OffsetValueType stride[ImageDimension];
    for (unsigned int i = 0; i < ImageDimension; ++i)
    {
      const double extent = static_cast<double>(region.GetSize(i)) - 1.0;
      const double r = std::ceil(m_Range / spacing[i]);
      // The cap is applied to doubles before the cast, since range / spacing can exceed the
      // integer type. With range 5 and spacing 2 the radius is ceil(2.5) = 3, but in an image 3
      // voxels wide it becomes 2.
      radius[i] = static_cast<OffsetValueType>(r < extent ? r : extent);
      // Buffer distance between neighbours along each axis: 1, 10 and 200 for an image of 10 x 20
      // x 5 voxels.
      stride[i] = i == 0 ? 1 : stride[i - 1] * static_cast<OffsetValueType>(region.GetSize(i - 1));
      m_LowestOffset[i] = 0;
      m_HighestOffset[i] = 0;
    }

    // Positions in neighbourhood order (axis 0 fastest); a position is in range when its physical
    // distance from the centre is below the range. The offset vector is mapped by direction times
    // spacing, so the table does not depend on the voxel, or the work unit, it is built for.
    m_Runs.clear();
    m_InRangeCount = 0.0;
    OffsetValueType offset[ImageDimension];
    for (unsigned int i = 0; i < ImageDimension; ++i)
      offset[i] = -radius[i];
    // The comparison is strict. With an identity direction and spacing (3, 4, 1), offset (1, 1, 0)
    // lies at distance 5: it is out for range 5 and in for range 5.1. The centre itself, at
    // distance 0, is in for any range above 0, so the count of positions cannot be 0.
    const auto inRange = [&]() {
      double squared = 0.0;
      for (unsigned int i = 0; i < ImageDimension; ++i)
      {
        double component = 0.0;
        for (unsigned int j = 0; j < ImageDimension; ++j)
          component += direction[i][j] * spacing[j] * static_cast<double>(offset[j]);
        squared += component * component;
      }
      return m_Range > std::sqrt(squared);
    };
    for (;;)
    {
      // A fresh run per row: positions are adjacent in the buffer only along axis 0, so a run must
      // not continue into the next row.
      Run run;
      for (offset[0] = -radius[0]; offset[0] <= radius[0]; ++offset[0])
      {
        if (inRange())
        {
          if (run.length == 0)
          {
            run.first = offset[0];
            run.bufferOffset = 0;
            for (unsigned int i = 0; i < ImageDimension; ++i)
            {
              run.row[i] = offset[i];
              run.bufferOffset += offset[i] * stride[i];
            }
          }
          ++run.length;
          for (unsigned int i = 0; i < ImageDimension; ++i)
          {
            // The extents come from the accepted positions and can be tighter than the radius.
            // With an identity direction, range 5 and spacing 2.5, the radius is 2 but offset 2
            // lies at exactly 5 and is out, so the highest offset is 1. Tighter extents let more
            // centres take the unclipped path.
            m_LowestOffset[i] = std::min(m_LowestOffset[i], offset[i]);
            m_HighestOffset[i] = std::max(m_HighestOffset[i], offset[i]);
          }
        }
        else if (run.length > 0)
        {
          m_Runs.push_back(run);
          m_InRangeCount += static_cast<double>(run.length);
          run.length = 0;
        }
      }
      // Stores a run that is still open at the end of the row, as happens when the radius was cut
      // to the image size and the last position is in range.
      if (run.length > 0)
      {
        m_Runs.push_back(run);
        m_InRangeCount += static_cast<double>(run.length);
      }
      // Next row: the remaining axes count like the digits of a number.
      unsigned int axis = 1;
      for (; axis < ImageDimension; ++axis)
      {
        if (++offset[axis] <= radius[axis])
          break;
        offset[axis] = -radius[axis];
      }
      // All the remaining axes have rolled over, so every row is done. A one-dimensional image
      // stops here after its single row.
      if (axis == ImageDimension)
        break;
    }
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::MeasureWorkPerSlice()
  {
    // The pieces split the slowest axis of more than one voxel, as ITK's splitter does.
    const auto &region = this->GetInput()->GetBufferedRegion();
    // Axis 0 remains the choice when no axis has more than one voxel.
    m_SplitAxis = 0;
    for (unsigned int i = ImageDimension; i-- > 0;)
      if (region.GetSize(i) > 1)
      {
        m_SplitAxis = i;
        break;
      }
    const SizeValueType slices = region.GetSize(m_SplitAxis);
    // For 10 x 20 x 5 voxels the split axis is 2 and a block holds 200 voxels; for 10 x 20 x 1 it
    // is axis 1 and a block holds 10.
    SizeValueType inner = 1;
    for (unsigned int i = 0; i < m_SplitAxis; ++i)
      inner *= region.GetSize(i);
    const SizeValueType voxels = region.GetNumberOfPixels();
    const double perSlice = slices > 0 ? static_cast<double>(voxels / slices) : 0.0;

    // The buffer is a sequence of blocks of `inner` voxels; block b lies in slice b % slices.
    const unsigned short *const mask = m_Mask->GetBufferPointer();
    std::vector<SizeValueType> masked(slices, 0);
    for (SizeValueType block = 0, blocks = inner > 0 ? voxels / inner : 0; block < blocks; ++block)
    {
      const unsigned short *voxel = mask + block * inner;
      SizeValueType count = 0;
      for (SizeValueType k = 0; k < inner; ++k)
        count += voxel[k] != 0;
      masked[block % slices] += count;
    }
    // Entry s is the work before slice s, and the last entry is the total. With 256 voxels per
    // slice and 0, 10 and 4 masked voxels, the table is 0, 1, 12, 17. The small share per slice
    // keeps the table rising, so even an empty mask is split evenly.
    m_WorkBefore.assign(slices + 1, 0.0);
    for (SizeValueType s = 0; s < slices; ++s)
      m_WorkBefore[s + 1] = m_WorkBefore[s] + static_cast<double>(masked[s]) + perSlice / 256.0;
  }

  template <class TImage>
  unsigned int LocalIntensityFilter<TImage>::SplitRequestedRegion(unsigned int i,
                                                                  unsigned int pieces,
                                                                  OutputImageRegionType &splitRegion)
  {
    splitRegion = this->GetOutput()->GetRequestedRegion();
    const OffsetValueType slices = static_cast<OffsetValueType>(m_WorkBefore.size()) - 1;
    // Falls back to ITK's own split when the table does not fit the requested region, for example
    // while it is still empty and `slices` is -1.
    if (slices < 1 || splitRegion.GetSize(m_SplitAxis) != static_cast<SizeValueType>(slices))
      return Superclass::SplitRequestedRegion(i, pieces, splitRegion);
    // No more pieces than slices, so that each piece can have one.
    pieces = std::min<unsigned int>(pieces, static_cast<unsigned int>(slices));
    // Piece k starts at the first slice before which at least k / pieces of the work lies; every
    // piece keeps at least one slice.
    const auto start = [&](unsigned int k) {
      OffsetValueType first = 0;
      for (unsigned int piece = 1; piece <= k; ++piece)
      {
        // With the table 0, 1, 12, 17 and 2 pieces, the target for piece 1 is 8.5. The search
        // passes slice 1 (work 1) and stops at slice 2, giving pieces of work 12 and 5. The upper
        // limit on `next` leaves one slice for this piece and for each one after it.
        const double target = m_WorkBefore.back() * piece / pieces;
        OffsetValueType next = first + 1;
        while (next < slices - static_cast<OffsetValueType>(pieces - piece) && m_WorkBefore[next] < target)
          ++next;
        first = next;
      }
      return first;
    };
    // The returned count tells the caller that piece i does not exist; splitRegion then still
    // holds the whole region and is not to be processed.
    if (i >= pieces)
      return pieces;
    const OffsetValueType first = start(i);
    // The end is computed by the same function as the next piece's start, so the pieces meet
    // without gap or overlap although each work unit computes its own.
    const OffsetValueType end = i + 1 == pieces ? slices : start(i + 1);
    // Slice numbers count from 0, while the region may start at another index, so the start is
    // added to it.
    splitRegion.SetIndex(m_SplitAxis, splitRegion.GetIndex(m_SplitAxis) + first);
    splitRegion.SetSize(m_SplitAxis, static_cast<SizeValueType>(end - first));
    return pieces;
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::SumClipped(const PixelType *centre,
                                                const OffsetValueType *index,
                                                double &sum,
                                                double &count) const
  {
    const auto &size = this->GetInput()->GetBufferedRegion().GetSize();
    sum = 0.0;
    OffsetValueType inside = 0;
    for (const Run &run : m_Runs)
    {
      bool rowInside = true;
      for (unsigned int i = 1; i < ImageDimension && rowInside; ++i)
      {
        // Along the other axes a whole run is either inside or outside, since its positions differ
        // only along axis 0.
        const OffsetValueType w = index[i] + run.row[i];
        rowInside = w >= 0 && w < static_cast<OffsetValueType>(size[i]);
      }
      if (!rowInside)
        continue;
      // Clips the run along axis 0. For index 1, a run with first = -3 and length 7, and a row of
      // 10 voxels, start is -2, begin 0 and end 5: the pointer skips 2 positions and 5 voxels are
      // summed.
      const OffsetValueType start = index[0] + run.first;
      const OffsetValueType begin = std::max<OffsetValueType>(start, 0);
      const OffsetValueType end = std::min<OffsetValueType>(start + run.length, static_cast<OffsetValueType>(size[0]));
      const PixelType *p = centre + run.bufferOffset + (begin - start);
      for (OffsetValueType k = 0; k < end - begin; ++k)
        sum += static_cast<double>(p[k]);
      // A run wholly beyond the row gives end < begin; without the lower limit of 0 it would
      // reduce the count.
      inside += std::max<OffsetValueType>(end - begin, 0);
    }
    count = static_cast<double>(inside);
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::ThreadedGenerateData(const OutputImageRegionType &region, ThreadIdType threadId)
  {
    using LocalIntensityFilterDetail::SumLanes;
    constexpr unsigned int D = ImageDimension;

    const TImage *input = this->GetInput();
    const auto &buffered = input->GetBufferedRegion();
    const PixelType *const buffer = input->GetBufferPointer();
    const unsigned short *const mask = m_Mask->GetBufferPointer();
    const Run *const runs = m_Runs.data();
    const std::size_t runCount = m_Runs.size();

    OffsetValueType size[D], stride[D], begin[D], end[D];
    for (unsigned int i = 0; i < D; ++i)
    {
      size[i] = static_cast<OffsetValueType>(buffered.GetSize(i));
      stride[i] = i == 0 ? 1 : stride[i - 1] * size[i - 1];
      // Positions are counted from the start of the buffer, not from the region's index, so that
      // they can be multiplied by the strides and used for the mask too.
      begin[i] = region.GetIndex(i) - buffered.GetIndex(i);
      end[i] = begin[i] + static_cast<OffsetValueType>(region.GetSize(i));
    }
    // The loop below visits a row before it tests for the end, so an empty piece must leave here.
    // Its slots keep their neutral values.
    if (region.GetNumberOfPixels() == 0)
      return;

    // Centres whose whole neighbourhood lies inside the image along axis 0.
    const OffsetValueType innerBegin = std::max(begin[0], -m_LowestOffset[0]);
    // With offsets from -2 to 2 and a row of 10 voxels, innerEnd is at most 8: centre 7 still
    // reaches voxel 9, the last one.
    const OffsetValueType innerEnd = std::min(end[0], size[0] - m_HighestOffset[0]);

    LocalIntensityFilterDetail::Peaks<PixelType> peaks;
    double sums[8];
    OffsetValueType index[D];
    for (unsigned int i = 0; i < D; ++i)
      index[i] = begin[i];
    for (;;)
    {
      bool rowInner = true;
      OffsetValueType rowOffset = 0;
      for (unsigned int i = 1; i < D; ++i)
      {
        // Tests the other axes once per row, so the unclipped path needs only the two comparisons
        // on x for each centre.
        rowInner = rowInner && index[i] + m_LowestOffset[i] >= 0 && index[i] + m_HighestOffset[i] < size[i];
        rowOffset += index[i] * stride[i];
      }
      OffsetValueType x = begin[0];
      while (x < end[0])
      {
        const OffsetValueType at = rowOffset + x;
        if (mask[at] == 0)
        {
          ++x;
          continue;
        }
        // Here the neighbourhood is complete, so the sum needs no clipping and is divided by the
        // fixed m_InRangeCount.
        if (rowInner && x >= innerBegin && x < innerEnd)
        {
          // A stretch of masked centres whose neighbourhoods lie inside the image.
          OffsetValueType stretch = 1;
          while (x + stretch < innerEnd && mask[at + stretch] != 0)
            ++stretch;
          OffsetValueType done = 0;
          while (done < stretch)
          {
            const PixelType *centre = buffer + at + done;
            unsigned int lanes = 1;
            // The stretch is used up in groups of 8, then 4, then 1: 13 centres take 8 + 4 + 1,
            // and 7 take 4 + 1 + 1 + 1. A group does not go past the stretch, which meets the
            // precondition of SumLanes.
            if (stretch - done >= 8)
            {
              SumLanes<8>(centre, runs, runCount, sums);
              lanes = 8;
            }
            else if (stretch - done >= 4)
            {
              SumLanes<4>(centre, runs, runCount, sums);
              lanes = 4;
            }
            else
              SumLanes<1>(centre, runs, runCount, sums);
            for (unsigned int l = 0; l < lanes; ++l)
              peaks.Add(centre[l], sums[l] / m_InRangeCount);
            done += lanes;
          }
          x += stretch;
        }
        else
        {
          // SumClipped needs the full position. The row loop maintains only the other axes, so
          // axis 0 is filled in here.
          index[0] = x;
          double sum = 0.0, count = 0.0;
          SumClipped(buffer + at, index, sum, count);
          // The count is at least 1, since the centre lies in the image and within its own range.
          peaks.Add(buffer[at], sum / count);
          ++x;
        }
      }
      unsigned int axis = 1;
      for (; axis < D; ++axis)
      {
        if (++index[axis] < end[axis])
          break;
        index[axis] = begin[axis];
      }
      if (axis == D)
        break;
    }

    // Results are kept in the local `peaks` and stored once per piece, in slots no other piece
    // writes, so no lock is needed.
    m_ThreadLocalMaximum[threadId] = static_cast<double>(peaks.maximum);
    m_ThreadLocalPeak[threadId] = peaks.localPeak;
    m_ThreadGlobalPeak[threadId] = peaks.globalPeak;
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::AfterThreadedGenerateData()
  {
    using Peaks = LocalIntensityFilterDetail::Peaks<double>;
    double maximum = std::numeric_limits<double>::lowest();
    double localPeak = std::numeric_limits<double>::quiet_NaN();
    double globalPeak = std::numeric_limits<double>::quiet_NaN();
    for (unsigned int t = 0; t < m_ThreadGlobalPeak.Size(); ++t)
    {
      Peaks::KeepLarger(globalPeak, m_ThreadGlobalPeak[t]);
      const double x = m_ThreadLocalMaximum[t];
      // A piece without masked voxels reports the pixel type's lowest value, 0 for unsigned short,
      // with NaN peaks. If another piece has a real maximum of 0, the two tie here and KeepLarger
      // retains the real peak in either order.
      if (x == maximum)
        Peaks::KeepLarger(localPeak, m_ThreadLocalPeak[t]);
      else if (x > maximum)
      {
        maximum = x;
        // As in Add, a brighter maximum replaces the local peak outright, even by NaN.
        localPeak = m_ThreadLocalPeak[t];
      }
    }
    // The output numbers must match those read by the getters: 1 local peak, 2 global peak, 3
    // maximum.
    static_cast<DecoratedValueType *>(this->ProcessObject::GetOutput(1))->Set(localPeak);
    static_cast<DecoratedValueType *>(this->ProcessObject::GetOutput(2))->Set(globalPeak);
    static_cast<DecoratedValueType *>(this->ProcessObject::GetOutput(3))->Set(maximum);
  }

  template <class TImage>
  void LocalIntensityFilter<TImage>::PrintSelf(std::ostream &os, Indent indent) const
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Local Peak: " << GetLocalPeak() << std::endl;
    os << indent << "Global Peak: " << GetGlobalPeak() << std::endl;
    os << indent << "Local Maximum: " << GetLocalMaximum() << std::endl;
  }
} // namespace itk

#endif
