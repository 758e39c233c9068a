/*
 * Builds local histograms as one output image per bin, using running sums so that the work per
 * voxel does not grow with the window's volume. SetBins keeps the outputs in step with the bin
 * count, and the bin layout is settled before the threads start, which then only read it. Each
 * thread handles its piece in groups of bins: binPlane turns an input slice into bin slots,
 * addBoxCounts adds that slice's in-plane window counts to a running total, and the total is
 * written out and moved on slice by slice. Saturate fits each count to the pixel type.
 */
#ifndef itkmultihistogramfilter_hxx
#define itkmultihistogramfilter_hxx

#include "itkmultihistogramfilter.h"

#include <itkImageRegionConstIterator.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace itk
{
  namespace MultiHistogramFilterDetail
  {
    using Int = std::int64_t;
    using Count = std::int32_t;

    inline Int Clamp(Int v, Int lo, Int hi) { return v < lo ? lo : (v > hi ? hi : v); }

    template <class T>
    inline T Saturate(Count count)
    {
      if constexpr (std::is_integral_v<T>)
      {
        // The comparison is made in 64 bits so that the maximum of a 32-bit unsigned type stays
        // positive. A full window of 11^3 = 1331 positions in one bin is stored as 255 in an
        // unsigned char.
        constexpr Int most = static_cast<Int>(std::numeric_limits<T>::max());
        return static_cast<Int>(count) > most ? static_cast<T>(most) : static_cast<T>(count);
      }
      else
      {
        return static_cast<T>(count);
      }
    }

    /** Which positions of the window [c - r, c + r], clamped to [0, n - 1], read which index: the
     * in-image span [first, last] once each, index 0 another `left` times, index n - 1 `right` times. */
    struct Window
    {
      // The parts add up to 2r + 1 for any centre c inside 0..n - 1, even when the window is wider
      // than the image: c = 0, r = 3, n = 2 gives the span 0 to 1, left 3 and right 2, so 2 + 3 +
      // 2 = 7.
      Int first, last, left, right;
      Window(Int c, Int r, Int n)
        : first(std::max<Int>(0, c - r))
        , last(std::min<Int>(n - 1, c + r))
        , left(std::max<Int>(0, r - c))
        , right(std::max<Int>(0, c + r - (n - 1)))
      {
      }
    };
  } // namespace MultiHistogramFilterDetail

  template <class TInputImage, class TOutputImage>
  MultiHistogramFilter<TInputImage, TOutputImage>::MultiHistogramFilter()
  {
    this->SetNumberOfRequiredInputs(1);
    this->SetNumberOfRequiredOutputs(m_Bins);
    for (int i = 0; i < m_Bins; ++i)
    {
      this->SetNthOutput(i, this->MakeOutput(i));
    }
    // The per-piece method below has a thread id parameter, and ITK calls that form only with
    // dynamic threading off.
    this->DynamicMultiThreadingOff();
  }

  template <class TInputImage, class TOutputImage>
  void MultiHistogramFilter<TInputImage, TOutputImage>::SetBins(int bins)
  {
    if (m_Bins == bins)
    {
      return;
    }
    m_Bins = bins;
    // A count below 1 keeps the outputs as they are; the update rejects it.
    if (bins >= 1)
    {
      // The real number of outputs is used, not the previous m_Bins, because the two differ after
      // a rejected count: going from 11 to 0 and back to 11 finds 11 outputs and creates none.
      // Outputs that remain are kept as the same objects, so existing connections to them hold.
      const auto current = static_cast<int>(this->GetNumberOfIndexedOutputs());
      for (int i = current; i < bins; ++i)
      {
        this->SetNthOutput(i, this->MakeOutput(i));
      }
      // Unused outputs would still be allocated by every update.
      if (bins < current)
      {
        this->SetNumberOfIndexedOutputs(bins);
      }
      this->SetNumberOfRequiredOutputs(bins);
    }
    this->Modified();
  }

  template <class TInputImage, class TOutputImage>
  void MultiHistogramFilter<TInputImage, TOutputImage>::VerifyPreconditions() ITKv5_CONST
  {
    Superclass::VerifyPreconditions();
    if (m_Bins < 1)
    {
      itkExceptionMacro(<< "Bins must be at least 1, got " << m_Bins);
    }
    // Counts are held in 32-bit integers while they are accumulated.
    double positions = 1.0;
    // The product is formed in double, where it cannot overflow before it is compared. In three
    // dimensions the largest radius accepted is 644, as 1289^3 = 2141700569 fits and 1291^3 =
    // 2151685171 does not.
    for (unsigned int d = 0; d < ImageDimension; ++d)
    {
      positions *= 2.0 * m_Size + 1.0;
    }
    // The sign needs its own test, since an even number of negative factors gives a positive
    // product: -3 in two dimensions yields (-5)^2 = 25.
    if (m_Size < 0 || positions > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    {
      itkExceptionMacro(<< "Size must be at least 0 and give at most 2147483647 neighbourhood positions, got "
                        << m_Size);
    }
  }

  template <class TInputImage, class TOutputImage>
  void MultiHistogramFilter<TInputImage, TOutputImage>::BeforeThreadedGenerateData()
  {
    const InputImageType* input = this->GetInput();
    if (m_AutoRange)
    {
      bool found = false;
      InputPixelType minimum{}, maximum{};
      for (ImageRegionConstIterator<InputImageType> it(input, input->GetRequestedRegion()); !it.IsAtEnd(); ++it)
      {
        const InputPixelType v = it.Get();
        if constexpr (std::is_floating_point_v<InputPixelType>)
        {
          // A NaN has to be skipped before it can become the starting value, because every later
          // comparison with it would fail and the range would stay NaN.
          if (std::isnan(v))
          {
            continue;
          }
        }
        if (!found)
        {
          // Both extremes start from the first usable voxel, so minimum <= maximum holds
          // throughout and a value below the minimum never needs testing against the maximum.
          minimum = maximum = v;
          found = true;
        }
        else if (v < minimum)
        {
          minimum = v;
        }
        else if (v > maximum)
        {
          maximum = v;
        }
      }
      if (!found)
      {
        // Nothing but NaN: every voxel lands in bin 0 whatever the layout.
        m_Offset = 0.0;
        // With a width of 0 the bin formula divides NaN by zero, and binPlane sends the resulting
        // NaN to bin 0.
        m_Delta = 0.0;
      }
      else
      {
        double range;
        if constexpr (std::is_same_v<InputPixelType, float>)
        {
          // For float input the difference is rounded to float before it is widened. A difference
          // taken in double could differ in its last digits and shift the bin borders slightly.
          range = static_cast<double>(static_cast<float>(maximum - minimum));
        }
        else
        {
          // Widening first avoids integer overflow: int extremes of -2147483648 and 2147483647
          // give 4294967295.
          range = static_cast<double>(maximum) - static_cast<double>(minimum);
        }
        // The derived layout overwrites the values from the setters and stays in place if
        // AutoRange is later switched off. The members are assigned directly, without Modified(),
        // so an update does not mark the filter as changed.
        m_Offset = static_cast<double>(minimum);
        // For values 0 to 110 and 11 bins, Delta is 10; the maximum itself computes to bin 11 and
        // is limited to the last bin, 10. A constant image gives Delta 0, and 0 / 0 again ends in
        // bin 0.
        m_Delta = range / m_Bins;
      }
    }

    for (int k = 0; k < m_Bins; ++k)
    {
      OutputImageType* output = this->GetOutput(k);
      output->SetRegions(input->GetLargestPossibleRegion());
      output->Allocate(false);
    }
  }

  template <class TInputImage, class TOutputImage>
  void MultiHistogramFilter<TInputImage, TOutputImage>::ThreadedGenerateData(const OutputImageRegionType& region,
                                                                           ThreadIdType)
  {
    // The box count of each bin is separable: a running window along x over the bin indicators of a
    // plane, then along y, then along z, where each step adds the entering plane and removes the
    // leaving one. The counts equal those of a full scan of every neighbourhood.
    using namespace MultiHistogramFilterDetail;

    const InputImageType* input = this->GetInput();
    const auto& buffered = input->GetBufferedRegion();
    const InputPixelType* const inputBuffer = input->GetBufferPointer();

    const Int width = buffered.GetSize(0);
    const Int height = buffered.GetSize(1);
    const Int depth = ImageDimension == 3 ? static_cast<Int>(buffered.GetSize(2)) : 1;
    const Int planeStride = width * height;
    const Int x0 = region.GetIndex(0) - buffered.GetIndex(0);
    const Int x1 = x0 + static_cast<Int>(region.GetSize(0)) - 1;
    const Int y0 = region.GetIndex(1) - buffered.GetIndex(1);
    const Int y1 = y0 + static_cast<Int>(region.GetSize(1)) - 1;
    Int z0 = 0, z1 = 0;
    if constexpr (ImageDimension == 3)
    {
      z0 = region.GetIndex(2) - buffered.GetIndex(2);
      z1 = z0 + static_cast<Int>(region.GetSize(2)) - 1;
    }

    const Int radius = m_Size;
    // A two-dimensional image is treated as a single slice with no reach along z, so the slice
    // logic below serves both cases.
    const Int radiusZ = ImageDimension == 3 ? radius : 0;
    const int bins = m_Bins;
    const double offset = m_Offset;
    const double delta = m_Delta;

    // Input rectangle that the piece's windows reach, and the piece's own rectangle.
    const Int xa = std::max<Int>(0, x0 - radius), xb = std::min<Int>(width - 1, x1 + radius);
    // The reachable rectangle is clamped to the image, so a clamped window index from any voxel of
    // the piece stays inside it. Planes and row counts are indexed relative to xa and ya.
    const Int ya = std::max<Int>(0, y0 - radius), yb = std::min<Int>(height - 1, y1 + radius);
    const Int inWidth = xb - xa + 1, inHeight = yb - ya + 1;
    const Int outWidth = x1 - x0 + 1, outHeight = y1 - y0 + 1;

    // Bins are handled in groups to bound the per-thread buffers; a bin outside the group counts
    // into a slot that is never read. Counts are interleaved by bin ([row][x][bin]) so that the row
    // pass writes contiguously and the column pass runs over plain lines.
    constexpr int groupSize = 12;
    const int group = std::min(bins, groupSize);
    // The stride stays at the full group size even when the last group is smaller. 30 bins give
    // groups of 12, 12 and 6, and the last one leaves slots 6 to 11 at zero.
    const Int line = outWidth * group;
    std::vector<Count> counts(static_cast<std::size_t>(outHeight) * line);
    std::vector<Count> rowCounts(static_cast<std::size_t>(inHeight) * line);
    std::vector<Count> columnSums(line);
    // The extra slot at index group collects the voxels whose bin belongs to another group.
    std::vector<Count> histogram(group + 1);

    constexpr int maxPlanes = 8;
    std::vector<std::vector<Count>> planes(maxPlanes, std::vector<Count>(inWidth * inHeight));
    std::vector<Count> planeWeights(maxPlanes);

    const OutputImageType* firstOutput = this->GetOutput(0);
    const double lastBin = bins - 1;

    for (int groupBegin = 0; groupBegin < bins; groupBegin += groupSize)
    {
      const int groupEnd = std::min(bins, groupBegin + groupSize);
      const int inGroup = groupEnd - groupBegin;

      auto binPlane = [&](Int z, Count* plane) {
        const InputPixelType* slice = inputBuffer + z * planeStride;
        for (Int j = ya; j <= yb; ++j)
        {
          const InputPixelType* source = slice + j * width;
          Count* target = plane + (j - ya) * inWidth;
          for (Int i = xa; i <= xb; ++i)
          {
            // Truncation toward zero, limited to the bins; NaN and everything below 1 is bin 0.
            double q = (static_cast<double>(source[i]) - offset) / delta;
            // The comparison is false for NaN, which therefore becomes 0. After the next line q
            // lies between 0 and lastBin, infinities included, so the cast to int is defined. With
            // Offset -3 and Delta 0.6, a value of 0.5 gives 3.5 / 0.6 = 5.83 and lands in bin 5.
            q = q >= 1.0 ? q : 0.0;
            q = q < lastBin ? q : lastBin;
            const int local = static_cast<int>(q) - groupBegin;
            // One unsigned comparison rejects both sides: in the group starting at 12, bin 5 gives
            // -7, which becomes a huge unsigned number and goes to the spare slot.
            target[i - xa] = static_cast<unsigned>(local) < static_cast<unsigned>(inGroup) ? local : group;
          }
        }
      };

      // Adds the 2-D box counts of the weighted bin planes to `counts`.
      auto addBoxCounts = [&](int planeCount) {
        for (Int j = 0; j < inHeight; ++j)
        {
          std::fill(histogram.begin(), histogram.end(), 0);
          const Window w(x0, radius, width);
          for (int p = 0; p < planeCount; ++p)
          {
            // Indexed by the input column relative to xa.
            const Count* row = planes[p].data() + j * inWidth;
            const Count weight = planeWeights[p];
            // The guard also protects the index: left is positive only if the window passes column
            // 0, and then xa is 0. In the same way, a positive right means that xb is width - 1.
            if (w.left > 0)
            {
              histogram[row[0 - xa]] += weight * static_cast<Count>(w.left);
            }
            if (w.right > 0)
            {
              histogram[row[width - 1 - xa]] += weight * static_cast<Count>(w.right);
            }
            for (Int i = w.first; i <= w.last; ++i)
            {
              histogram[row[i - xa]] += weight;
            }
          }
          Count* target = rowCounts.data() + j * line;
          for (Int x = x0; x <= x1; ++x)
          {
            // Only the first group slots are copied, which leaves the spare slot behind.
            std::copy(histogram.data(), histogram.data() + group, target + (x - x0) * group);
            if (x < x1)
            {
              // Clamping both ends keeps the edge repeats right. With width 10 and radius 3,
              // moving from x = 8 to 9 removes column 5 and adds column 9 once more, so column 9
              // then counts four times.
              const Int entering = std::min<Int>(width - 1, x + 1 + radius);
              const Int leaving = std::max<Int>(0, x - radius);
              for (int p = 0; p < planeCount; ++p)
              {
                const Count* row = planes[p].data() + j * inWidth;
                histogram[row[entering - xa]] += planeWeights[p];
                histogram[row[leaving - xa]] -= planeWeights[p];
              }
            }
          }
        }

        auto rowOf = [&](Int y) { return rowCounts.data() + (y - ya) * line; };
        const Window w(y0, radius, height);
        // The column sums start afresh in each call, whereas counts is only added to, so
        // successive calls accumulate over slices.
        std::fill(columnSums.begin(), columnSums.end(), 0);
        for (Int y = w.first; y <= w.last; ++y)
        {
          const Count* row = rowOf(y);
          for (Int c = 0; c < line; ++c)
          {
            columnSums[c] += row[c];
          }
        }
        // Rows beyond the image repeat its first or last row.
        if (w.left > 0)
        {
          const Count* top = rowOf(0);
          for (Int c = 0; c < line; ++c)
          {
            columnSums[c] += static_cast<Count>(w.left) * top[c];
          }
        }
        if (w.right > 0)
        {
          const Count* bottom = rowOf(height - 1);
          for (Int c = 0; c < line; ++c)
          {
            columnSums[c] += static_cast<Count>(w.right) * bottom[c];
          }
        }
        for (Int y = y0; y <= y1; ++y)
        {
          Count* target = counts.data() + (y - y0) * line;
          for (Int c = 0; c < line; ++c)
          {
            target[c] += columnSums[c];
          }
          // The move to the next row happens after the current one is stored and is skipped after
          // the last, where the entering row could lie outside rowCounts.
          if (y < y1)
          {
            const Count* entering = rowOf(std::min<Int>(height - 1, y + 1 + radius));
            const Count* leaving = rowOf(std::max<Int>(0, y - radius));
            for (Int c = 0; c < line; ++c)
            {
              columnSums[c] += entering[c] - leaving[c];
            }
          }
        }
      };

      // Planes of the first window along z, each with its multiplicity, in batches.
      std::fill(counts.begin(), counts.end(), 0);
      {
        const Window w(z0, radiusZ, depth);
        int batch = 0;
        for (Int z = w.first; z <= w.last; ++z)
        {
          binPlane(z, planes[batch].data());
          // A border slice stands in for the window positions beyond it, so its weight grows by
          // their number. A volume one slice deep with radius 2 gets 1 + 2 + 2 = 5 for that slice,
          // the full window.
          planeWeights[batch] = 1 + (z == 0 ? static_cast<Count>(w.left) : 0) +
                                (z == depth - 1 ? static_cast<Count>(w.right) : 0);
          // A batch is handed over when it is full or when the window ends, so 11 slices go as 8
          // and then 3.
          if (++batch == maxPlanes || z == w.last)
          {
            addBoxCounts(batch);
            batch = 0;
          }
        }
      }

      // On entry to each pass, counts holds the complete window totals for slice z. They must be
      // written out before the step at the end moves them to z + 1.
      for (Int z = z0; z <= z1; ++z)
      {
        for (int k = 0; k < inGroup; ++k)
        {
          OutputPixelType* output = this->GetOutput(groupBegin + k)->GetBufferPointer();
          for (Int y = y0; y <= y1; ++y)
          {
            typename OutputImageType::IndexType index = region.GetIndex();
            index[1] = y + buffered.GetIndex(1);
            if constexpr (ImageDimension == 3)
            {
              index[2] = z + buffered.GetIndex(2);
            }
            OutputPixelType* target = output + firstOutput->ComputeOffset(index);
            // Counts of one voxel lie side by side by bin, so starting at k and stepping by group
            // picks out a single bin along the row.
            const Count* source = counts.data() + (y - y0) * line + k;
            for (Int x = 0; x < outWidth; ++x)
            {
              target[x] = Saturate<OutputPixelType>(source[x * group]);
            }
          }
        }
        if (z < z1)
        {
          const Int entering = std::min<Int>(depth - 1, z + 1 + radiusZ);
          const Int leaving = std::max<Int>(0, z - radiusZ);
          if (entering != leaving)
          {
            // Only two slices are binned per step whatever the radius. The weights 1 and -1 make a
            // single addBoxCounts call add the entering slice and take away the leaving one, and
            // the plane buffers can be reused because the earlier batches are already summed.
            binPlane(entering, planes[0].data());
            binPlane(leaving, planes[1].data());
            planeWeights[0] = 1;
            planeWeights[1] = -1;
            addBoxCounts(2);
          }
        }
      }
    }
  }

  template <class TInputImage, class TOutputImage>
  void MultiHistogramFilter<TInputImage, TOutputImage>::PrintSelf(std::ostream& os, Indent indent) const
  {
    Superclass::PrintSelf(os, indent);
    // After an update with AutoRange on, Delta and Offset show the values derived from that input.
    os << indent << "Delta: " << m_Delta << std::endl;
    os << indent << "Offset: " << m_Offset << std::endl;
    os << indent << "Bins: " << m_Bins << std::endl;
    os << indent << "Size: " << m_Size << std::endl;
    os << indent << "AutoRange: " << m_AutoRange << std::endl;
  }
} // namespace itk

#endif
