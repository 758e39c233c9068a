/*
 * Computes minimum, maximum, mean, deviation and range over a square window in each slice, one
 * image piece per thread. The size is checked first, then all outputs are allocated with one
 * shared layout, and then the threads fill their own pieces. Within a slice, a piece turns the
 * input rows it can reach into scaled terms and per-row extremes, and then combines those rows for
 * each output row. Sums are built eight columns at a time by AccumulateRow8 where windows stay
 * inside the image in x, and column by column elsewhere.
 */
#ifndef itklocalstatisticfilter_hxx
#define itklocalstatisticfilter_hxx

#include "itklocalstatisticfilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace itk
{
  namespace LocalStatisticFilterDetail
  {
    /** A statistic stored in the output type: integers keep the value truncated toward zero, wrapped
     * into the type's width as two's complement (a char range of 255 reads -1). */
    template <class T>
    inline T ToPixel(double value)
    {
      if constexpr (std::is_floating_point_v<T>)
      {
        return static_cast<T>(value);
      }
      else
      {
        // Integer inputs give finite statistics far inside int64; NaN or infinity cannot reach here.
        if (!(std::abs(value) < 9.2e18))
        {
          // The test is negated so that NaN, which fails every comparison, ends here too. The
          // bound lies just below 2^63, beyond which the cast to int64 is undefined.
          return T(0);
        }
        // The detour through int64 makes the narrowing wrap: 300.7 becomes 300 and then 44 in an
        // unsigned char. A direct cast from an out-of-range double would be undefined.
        return static_cast<T>(static_cast<std::int64_t>(value));
      }
    }

    inline std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

    /** Adds one neighbourhood row to the sums of 8 neighbouring voxels; voxel l reads from a + l.
     * Each voxel still adds its own terms in neighbourhood order, so the results are those of a plain
     * one-voxel loop, while the independent lanes keep the floating-point adders busy. */
    inline void AccumulateRow8(const double* a, const double* b, std::int64_t side, double* sum, double* sumSquares)
    {
#if defined(__GNUC__)
      // Explicit two-wide vectors: left to itself the compiler shuffles and spills these lanes.
      typedef double Pair __attribute__((vector_size(16)));
      // Copying through memcpy drops any alignment demand: a + k moves in steps of one double, so
      // it is often not on a 16-byte boundary.
      auto load = [](const double* p) {
        Pair v;
        std::memcpy(&v, p, sizeof v);
        return v;
      };
      // The running totals are loaded, not zeroed, so one call per window row continues the same
      // eight sums. The caller clears them before the first row.
      Pair s0 = load(sum), s1 = load(sum + 2), s2 = load(sum + 4), s3 = load(sum + 6);
      Pair q0 = load(sumSquares), q1 = load(sumSquares + 2), q2 = load(sumSquares + 4), q3 = load(sumSquares + 6);
      for (std::int64_t k = 0; k < side; ++k)
      {
        // Lane l adds a[l] to a[l + side - 1], so a call reads side + 7 entries. With side 3, lane
        // 0 covers a[0..2] and lane 7 covers a[7..9].
        s0 += load(a + k);
        s1 += load(a + k + 2);
        s2 += load(a + k + 4);
        s3 += load(a + k + 6);
        q0 += load(b + k);
        q1 += load(b + k + 2);
        q2 += load(b + k + 4);
        q3 += load(b + k + 6);
      }
      std::memcpy(sum, &s0, sizeof s0);
      std::memcpy(sum + 2, &s1, sizeof s1);
      std::memcpy(sum + 4, &s2, sizeof s2);
      std::memcpy(sum + 6, &s3, sizeof s3);
      std::memcpy(sumSquares, &q0, sizeof q0);
      std::memcpy(sumSquares + 2, &q1, sizeof q1);
      std::memcpy(sumSquares + 4, &q2, sizeof q2);
      std::memcpy(sumSquares + 6, &q3, sizeof q3);
#else
      for (std::int64_t k = 0; k < side; ++k)
      {
        for (int l = 0; l < 8; ++l)
        {
          sum[l] += a[k + l];
          sumSquares[l] += b[k + l];
        }
      }
#endif
    }
  } // namespace LocalStatisticFilterDetail

  template <class TInputImage, class TOutputImage>
  LocalStatisticFilter<TInputImage, TOutputImage>::LocalStatisticFilter()
  {
    this->SetNumberOfRequiredInputs(1);
    this->SetNumberOfRequiredOutputs(NumberOfStatistics);
    for (int i = 0; i < NumberOfStatistics; ++i)
    {
      this->SetNthOutput(i, this->MakeOutput(i));
    }
    // ITK calls the ThreadedGenerateData overload with a thread id only in this classic mode; in
    // dynamic mode it would call a different method.
    this->DynamicMultiThreadingOff();
  }

  template <class TInputImage, class TOutputImage>
  void LocalStatisticFilter<TInputImage, TOutputImage>::VerifyPreconditions() ITKv5_CONST
  {
    Superclass::VerifyPreconditions();
    // The upper limit keeps the number of window positions within 32 unsigned bits: 32767 gives a
    // side of 65535 and 65535^2 = 4294836225, just below 2^32.
    if (m_Size < 0 || m_Size > MaximumSize)
    {
      itkExceptionMacro(<< "Size must lie between 0 and " << MaximumSize << ", got " << m_Size);
    }
  }

  template <class TInputImage, class TOutputImage>
  void LocalStatisticFilter<TInputImage, TOutputImage>::BeforeThreadedGenerateData()
  {
    const InputImageType* input = this->GetInput();
    for (int i = 0; i < NumberOfStatistics; ++i)
    {
      OutputImageType* output = this->GetOutput(i);
      // All outputs get the same regions, which lets one pixel offset computed on output 0 address
      // the other four as well. The memory is left uninitialised, since the threads write the
      // pixels themselves.
      output->SetRegions(input->GetLargestPossibleRegion());
      output->Allocate(false);
    }
  }

  template <class TInputImage, class TOutputImage>
  void LocalStatisticFilter<TInputImage, TOutputImage>::ThreadedGenerateData(const OutputImageRegionType& region,
                                                                           ThreadIdType)
  {
    using LocalStatisticFilterDetail::AccumulateRow8;
    using LocalStatisticFilterDetail::Clamp;
    using LocalStatisticFilterDetail::ToPixel;
    using Int = std::int64_t;

    const InputImageType* input = this->GetInput();
    const auto& buffered = input->GetBufferedRegion();
    const InputPixelType* const inputBuffer = input->GetBufferPointer();

    const Int width = buffered.GetSize(0);
    const Int height = buffered.GetSize(1);
    const Int sliceStride = width * height;
    // From here on x, y and z count from the start of the input buffer, and both ends are
    // inclusive. The region's own indices may start elsewhere, so they are converted back before
    // output pixels are addressed.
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
    const Int side = 2 * radius + 1;
    const double count = static_cast<double>(static_cast<std::uint32_t>(side * side));

    // Input rows that the piece's neighbourhoods reach, as doubles, terms of the means, and the
    // minimum and maximum over the x-window of every output column.
    const Int rowBegin = std::max<Int>(0, y0 - radius);
    // Every clamped row of every window in the piece falls within rowBegin..rowEnd, so subtracting
    // rowBegin gives a valid row of the tables. With height 100, radius 5 and output rows 20 to
    // 29, the tables hold input rows 15 to 34.
    const Int rowEnd = std::min<Int>(height - 1, y1 + radius);
    const Int rows = rowEnd - rowBegin + 1;
    const Int columns = x1 - x0 + 1;
    std::vector<double> values(width);
    // Dividing each term by N before adding makes the finished sums the mean and the mean square
    // directly. With radius 1, a voxel of 18 contributes 18 / 9 = 2 to the mean and 324 / 9 = 36
    // to the mean square.
    std::vector<double> terms(rows * width);        // value / N
    std::vector<double> squareTerms(rows * width);  // value^2 / N
    std::vector<double> rowMinimum(rows * columns);
    std::vector<double> rowMaximum(rows * columns);
    std::vector<double> minimum(columns), maximum(columns), sum(columns), sumSquares(columns);

    OutputPixelType* outputs[NumberOfStatistics];
    for (int i = 0; i < NumberOfStatistics; ++i)
    {
      outputs[i] = this->GetOutput(i)->GetBufferPointer();
    }
    const OutputImageType* firstOutput = this->GetOutput(0);

    constexpr double largest = std::numeric_limits<double>::max();
    constexpr int lanes = 8;
    // Output columns whose window lies inside the image in x; the others clamp.
    const Int innerBegin = std::max<Int>(x0, radius);
    // With width 20 and radius 5 the inner columns are 5 to 14. When the window is wider than the
    // image, innerBegin exceeds innerEnd and every column takes the clamped path.
    const Int innerEnd = std::min<Int>(x1, width - 1 - radius);

    for (Int z = z0; z <= z1; ++z)
    {
      const InputPixelType* slice = inputBuffer + z * sliceStride;
      for (Int j = rowBegin; j <= rowEnd; ++j)
      {
        const InputPixelType* source = slice + j * width;
        double* a = &terms[(j - rowBegin) * width];
        double* b = &squareTerms[(j - rowBegin) * width];
        for (Int i = 0; i < width; ++i)
        {
          const double v = static_cast<double>(source[i]);
          values[i] = v;
          a[i] = v / count;
          b[i] = (v * v) / count;
        }
        // Repeated edge values cannot change a strict minimum, so a clamped window reduces to its
        // in-image span; among equal values the first one seen is kept, as in a full scan.
        // Indexed by the output column relative to x0.
        double* mins = &rowMinimum[(j - rowBegin) * columns];
        double* maxs = &rowMaximum[(j - rowBegin) * columns];
        // The extremes start at the opposite ends of the double range, so the first ordinary value
        // replaces both. A NaN fails both comparisons below and leaves them alone, although it
        // does turn the mean and deviation into NaN.
        std::fill(mins, mins + columns, largest);
        std::fill(maxs, maxs + columns, -largest);
        // The window offset is the outer loop, so the inner one runs over neighbouring columns
        // that do not depend on each other, while each column still sees its values from left to
        // right.
        for (Int dx = -radius; dx <= radius; ++dx)
        {
          for (Int x = innerBegin; x <= innerEnd; ++x)
          {
            const double v = values[x + dx];
            double& mn = mins[x - x0];
            double& mx = maxs[x - x0];
            mn = v < mn ? v : mn;
            mx = v > mx ? v : mx;
          }
        }
        for (Int x = x0; x <= x1; ++x)
        {
          if (x >= innerBegin && x <= innerEnd)
          {
            continue;
          }
          const Int lo = std::max<Int>(0, x - radius), hi = std::min<Int>(width - 1, x + radius);
          double& mn = mins[x - x0];
          double& mx = maxs[x - x0];
          for (Int i = lo; i <= hi; ++i)
          {
            const double v = values[i];
            mn = v < mn ? v : mn;
            mx = v > mx ? v : mx;
          }
        }
      }

      for (Int y = y0; y <= y1; ++y)
      {
        // Only rows inside the image are visited, because repeating an edge row cannot change an
        // extreme. The sums further down must count such repeats.
        const Int lo = std::max<Int>(0, y - radius), hi = std::min<Int>(height - 1, y + radius);
        std::fill(minimum.begin(), minimum.end(), largest);
        std::fill(maximum.begin(), maximum.end(), -largest);
        for (Int r = lo; r <= hi; ++r)
        {
          const double* mins = &rowMinimum[(r - rowBegin) * columns];
          const double* maxs = &rowMaximum[(r - rowBegin) * columns];
          for (Int c = 0; c < columns; ++c)
          {
            minimum[c] = mins[c] < minimum[c] ? mins[c] : minimum[c];
            maximum[c] = maxs[c] > maximum[c] ? maxs[c] : maximum[c];
          }
        }

        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(sumSquares.begin(), sumSquares.end(), 0.0);
        Int x = x0;
        while (x <= x1)
        {
          // A block needs all eight windows inside the image. With width 20, radius 5 and x0 = 0,
          // columns 0 to 4 go singly, 5 to 12 form a block, and 13 to 19 go singly again because
          // 13 + 7 passes column 14.
          if (x >= innerBegin && x + lanes - 1 <= innerEnd)
          {
            for (Int dy = -radius; dy <= radius; ++dy)
            {
              // Clamping makes an edge row enter the sum once for each window row beyond the
              // image, which keeps the number of terms at the N they were divided by.
              const Int r = Clamp(y + dy, 0, height - 1) - rowBegin;
              AccumulateRow8(&terms[r * width + x - radius], &squareTerms[r * width + x - radius], side,
                                   &sum[x - x0], &sumSquares[x - x0]);
            }
            x += lanes;
          }
          else
          {
            double s = 0.0, q = 0.0;
            // These count the window positions beyond each side edge. For x = 1, radius 3 and
            // width 10, left is 2, right is 0 and the span is 0 to 4, giving 2 + 5 = 7 positions,
            // the full side.
            const Int left = std::max<Int>(0, radius - x);
            const Int right = std::max<Int>(0, x + radius - (width - 1));
            const Int first = std::max<Int>(0, x - radius), last = std::min<Int>(width - 1, x + radius);
            for (Int dy = -radius; dy <= radius; ++dy)
            {
              const Int r = Clamp(y + dy, 0, height - 1) - rowBegin;
              const double* a = &terms[r * width];
              const double* b = &squareTerms[r * width];
              // Left repeats, span and right repeats are added in the order a plain scan would
              // meet them, so the rounding matches that of the block path.
              for (Int k = 0; k < left; ++k)
              {
                s += a[0];
                q += b[0];
              }
              for (Int i = first; i <= last; ++i)
              {
                s += a[i];
                q += b[i];
              }
              for (Int k = 0; k < right; ++k)
              {
                s += a[width - 1];
                q += b[width - 1];
              }
            }
            sum[x - x0] = s;
            sumSquares[x - x0] = q;
            ++x;
          }
        }

        typename OutputImageType::IndexType index = region.GetIndex();
        index[1] = y + buffered.GetIndex(1);
        if constexpr (ImageDimension == 3)
        {
          index[2] = z + buffered.GetIndex(2);
        }
        // index[0] still holds the region's first column, so this is the offset of the row's first
        // pixel, and the columns follow it contiguously.
        const auto rowOffset = firstOutput->ComputeOffset(index);
        for (Int c = 0; c < columns; ++c)
        {
          const double mean = sum[c];
          // Mean square minus squared mean: eight zeros and one 9 give a mean of 1, a mean square
          // of 81 / 9 = 9 and a variance of 8.
          const double variance = sumSquares[c] - mean * mean;
          // Rounding can leave a tiny negative variance in a constant region: that is 0, not NaN.
          const double deviation = variance < 0.0 ? 0.0 : std::sqrt(variance);
          const auto at = rowOffset + c;
          outputs[0][at] = ToPixel<OutputPixelType>(minimum[c]);
          outputs[1][at] = ToPixel<OutputPixelType>(maximum[c]);
          outputs[2][at] = ToPixel<OutputPixelType>(mean);
          outputs[3][at] = ToPixel<OutputPixelType>(deviation);
          // The range is taken from the doubles, not from the stored pixels, and may not fit where
          // both extremes do: -100 and 100 give 200, which a signed char stores as -56.
          outputs[4][at] = ToPixel<OutputPixelType>(maximum[c] - minimum[c]);
        }
      }
    }
  }

  template <class TInputImage, class TOutputImage>
  void LocalStatisticFilter<TInputImage, TOutputImage>::PrintSelf(std::ostream& os, Indent indent) const
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Size: " << m_Size << std::endl;
  }
} // namespace itk

#endif
