#include "vexoinversedistancepairsums.h"

// itkConfigure.h says whether ITK has FFTW; itkFFTWCommon.h reads that before it includes anything.
#include <itkConfigure.h>
#include <itkFFTWCommon.h>
#include <itkMultiThreaderBase.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <new>
#include <sstream>

#include "vexoexception.h"

// With u the voxel indicator, f the deviations and g = f^2 on the bounding box, zero elsewhere, and K
// the kernel 1/|M d| (0 at d = 0) on the padded grid, every sum over ordered pairs is a sum over
// voxels of a product with a circular convolution, which the padding makes linear:
//   W = sum_i u_i (K * u)_i,  A = sum_i f_i (K * f)_i,  P = sum_i g_i (K * u)_i,
// and by Parseval each is (1/N) sum_k conj(a^_k) K^_k b^_k over the spectrum. K(d) = K(-d), so K^ is
// real and even, and with a and b real the sum over the whole spectrum is that over FFTW's half
// spectrum (first axis up to n0/2) with the other columns counted twice. No inverse transform is
// needed.
//
// A 3-D transform is taken as one 2-D transform per slice of the last axis followed by one 1-D
// transform per line along it, each by a single-threaded plan that the threads share (FFTW's
// new-array execute), so no result depends on how the work is split.

namespace vexo
{
  namespace
  {
    using Complex = std::complex<double>;
    using FftwProxy = itk::fftw::Proxy<double>;

    // ESTIMATE: the plans do not depend on timings, so every run uses the same arithmetic.
    constexpr unsigned PlanFlags = FFTW_ESTIMATE;
    // Lines along the last axis gathered together: neighbouring first-axis indices share cache lines.
    constexpr std::size_t LineBlock = 8;
    // Three fields are transformed: the indicator, the deviations and their squares.
    constexpr std::size_t Fields = 3;

    struct FftwFree
    {
      void operator()(void *p) const { fftw_free(p); }
    };

    /** Memory from FFTW's allocator, so that every array has the alignment the plans were made for. */
    template <typename T>
    using FftwBuffer = std::unique_ptr<T[], FftwFree>;

    template <typename T>
    FftwBuffer<T> AllocateFftw(std::size_t count)
    {
      if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
        throw std::bad_alloc();
      void *p = fftw_malloc(std::max<std::size_t>(1, count) * sizeof(T));
      if (p == nullptr)
        throw std::bad_alloc();
      return FftwBuffer<T>(static_cast<T *>(p));
    }

    class Plan
    {
    public:
      explicit Plan(FftwProxy::PlanType plan) : m_Plan(plan) {}
      Plan(const Plan &) = delete;
      Plan &operator=(const Plan &) = delete;
      ~Plan() { FftwProxy::DestroyPlan(m_Plan); }
      FftwProxy::PlanType get() const { return m_Plan; }

    private:
      FftwProxy::PlanType m_Plan;
    };

    fftw_complex *AsFftw(Complex *p) { return reinterpret_cast<fftw_complex *>(p); }

    /** Complex values between the starts of two lines: whole 64-byte blocks, so that every line has
     *  the alignment of the first, for which the line plan is made. */
    std::size_t LineStride(std::size_t length) { return (length + 3) / 4 * 4; }

    /** The index difference that a padded-grid index stands for along one axis, or none: indices
     *  below the box extent are differences 0 ... n-1, those from N-n+1 on are -(n-1) ... -1. */
    struct AxisShifts
    {
      std::vector<double> shift;
      std::vector<char> used;
    };

    AxisShifts MakeAxisShifts(std::size_t padded, std::size_t box)
    {
      AxisShifts axis;
      axis.shift.assign(padded, 0.0);
      axis.used.assign(padded, 0);
      for (std::size_t k = 0; k < padded; ++k)
      {
        if (k < box)
          axis.shift[k] = static_cast<double>(k);
        else if (k + box > padded)
          axis.shift[k] = -static_cast<double>(padded - k);
        else
          continue;
        axis.used[k] = 1;
      }
      return axis;
    }

    template <typename F>
    void InParallel(bool threaded, std::size_t count, F &&work)
    {
      if (!threaded)
      {
        for (std::size_t i = 0; i < count; ++i)
          work(i);
        return;
      }
      const auto threader = itk::MultiThreaderBase::New();
      threader->ParallelizeArray(
        0, count, [&work](itk::SizeValueType i) { work(static_cast<std::size_t>(i)); }, nullptr);
    }

    struct PlaneSums
    {
      double weights = 0.0, cross = 0.0, squared = 0.0;
    };
  } // namespace

  std::uint64_t SmoothTransformSize(std::uint64_t size)
  {
    for (std::uint64_t n = std::max<std::uint64_t>(size, 1);; ++n)
    {
      std::uint64_t rest = n;
      for (const std::uint64_t p : {2u, 3u, 5u, 7u})
        while (rest % p == 0)
          rest /= p;
      if (rest == 1)
        return n;
    }
  }

  PairSumGrid MakePairSumGrid(const std::array<std::uint64_t, 3> &box, unsigned int threads)
  {
    PairSumGrid grid;
    grid.box = box;
    for (std::size_t d = 0; d < 3; ++d)
      grid.padded[d] = SmoothTransformSize(2 * std::max<std::uint64_t>(box[d], 1) - 1);
    // In double: the figure only has to compare with the machine's memory, and cannot overflow.
    const double half = static_cast<double>(grid.padded[0] / 2 + 1);
    const double slice = half * static_cast<double>(grid.padded[1]);
    const double spectrum = slice * static_cast<double>(grid.padded[2]);
    const double lines = static_cast<double>(LineBlock * LineStride(grid.padded[2]));
    const double scratch = static_cast<double>(std::max(1u, threads)) * (2 * slice * sizeof(double) + Fields * lines * sizeof(Complex));
    // The kernel's slices and its real spectrum, then that spectrum and the three fields' slices.
    const double kernelPhase = spectrum * (sizeof(Complex) + sizeof(double));
    const double fieldPhase = spectrum * sizeof(double) + Fields * slice * static_cast<double>(box[2]) * sizeof(Complex);
    const double bytes = std::max(kernelPhase, fieldPhase) + scratch;
    grid.bytes = bytes >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(bytes);
    return grid;
  }

  void CheckPairSumMemory(const PairSumGrid &grid, std::uint64_t voxels, std::uint64_t memoryBytes)
  {
    if (grid.bytes <= memoryBytes)
      return;
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << PairSumMemoryText << voxels << " voxels in a box of " << grid.box[0] << " x " << grid.box[1] << " x "
         << grid.box[2] << " voxels (transforms of " << grid.padded[0] << " x " << grid.padded[1] << " x "
         << grid.padded[2] << ") need " << grid.bytes << " bytes, more than the " << memoryBytes
         << " bytes of memory of this machine";
    vexoThrow() << text.str();
  }

  InverseDistancePairSums SumInverseDistancePairs(const PairSumGrid &grid,
                                                  const std::vector<std::uint64_t> &offsets,
                                                  const std::vector<double> &deviations,
                                                  const double (&step)[3][3])
  {
    for (const std::uint64_t n : grid.padded)
      if (n > static_cast<std::uint64_t>(INT_MAX))
        vexoThrow() << "Volume density statistic: transform size " << n << " is beyond FFTW's";
    const std::size_t n0 = grid.padded[0], n1 = grid.padded[1], n2 = grid.padded[2];
    const std::size_t b0 = grid.box[0], b1 = grid.box[1], b2 = grid.box[2];
    const std::size_t h0 = n0 / 2 + 1;
    const std::size_t slice = h0 * n1;
    const std::size_t lineStride = LineStride(n2);
    const bool threaded = static_cast<double>(n0) * static_cast<double>(n1) * static_cast<double>(n2) >= PairSumThreadedGridVoxels;

    // The plans, made once; FFTW's planner is not thread-safe, its execute functions are.
    Plan slicePlan = [&] {
      const FftwBuffer<double> sample = AllocateFftw<double>(2 * slice);
      const int sizes[2] = {static_cast<int>(n1), static_cast<int>(n0)};
      return Plan(FftwProxy::Plan_dft_r2c(2, sizes, sample.get(), reinterpret_cast<fftw_complex *>(sample.get()), PlanFlags, 1, true));
    }();
    Plan linePlan = [&] {
      const FftwBuffer<Complex> sample = AllocateFftw<Complex>(lineStride);
      const int size = static_cast<int>(n2);
      return Plan(FftwProxy::Plan_dft(1, &size, AsFftw(sample.get()), AsFftw(sample.get()), FFTW_FORWARD, PlanFlags, 1, true));
    }();
    // In place: the slice's real rows are padded to 2 (n0/2 + 1) values.
    const auto transformSlice = [&](double *data) {
      fftw_execute_dft_r2c(slicePlan.get(), data, reinterpret_cast<fftw_complex *>(data));
    };
    const auto transformLine = [&](Complex *line) { fftw_execute_dft(linePlan.get(), AsFftw(line), AsFftw(line)); };

    // The kernel's spectrum, real, stored plane by plane of the second axis: [k1][k2][k0].
    std::vector<double> kernel(slice * n2);
    {
      const AxisShifts s0 = MakeAxisShifts(n0, b0), s1 = MakeAxisShifts(n1, b1), s2 = MakeAxisShifts(n2, b2);
      FftwBuffer<Complex> slices = AllocateFftw<Complex>(slice * n2);
      InParallel(threaded, n2, [&](std::size_t z) {
        // Slices between the two ends of the last axis stand for no difference: all 0.
        if (!s2.used[z])
        {
          std::fill(slices.get() + z * slice, slices.get() + (z + 1) * slice, Complex(0.0, 0.0));
          return;
        }
        const FftwBuffer<double> data = AllocateFftw<double>(2 * slice);
        std::fill(data.get(), data.get() + 2 * slice, 0.0);
        for (std::size_t y = 0; y < n1; ++y)
        {
          if (!s1.used[y])
            continue;
          double *row = data.get() + y * 2 * h0;
          // The physical offset of the row's start, then one step along the first axis at a time.
          double base[3];
          for (int r = 0; r < 3; ++r)
            base[r] = step[r][1] * s1.shift[y] + step[r][2] * s2.shift[z];
          for (std::size_t x = 0; x < n0; ++x)
          {
            if (!s0.used[x])
              continue;
            const double d = s0.shift[x];
            double squared = 0.0;
            for (int r = 0; r < 3; ++r)
            {
              const double v = base[r] + step[r][0] * d;
              squared += v * v;
            }
            row[x] = squared > 0.0 ? 1.0 / std::sqrt(squared) : 0.0;
          }
        }
        transformSlice(data.get());
        std::memcpy(slices.get() + z * slice, data.get(), slice * sizeof(Complex));
      });
      InParallel(threaded, n1, [&](std::size_t k1) {
        const FftwBuffer<Complex> lines = AllocateFftw<Complex>(LineBlock * lineStride);
        for (std::size_t first = 0; first < h0; first += LineBlock)
        {
          const std::size_t count = std::min(LineBlock, h0 - first);
          for (std::size_t z = 0; z < n2; ++z)
          {
            const Complex *from = slices.get() + z * slice + k1 * h0 + first;
            for (std::size_t b = 0; b < count; ++b)
              lines[b * lineStride + z] = from[b];
          }
          for (std::size_t b = 0; b < count; ++b)
            transformLine(lines.get() + b * lineStride);
          // K is even, so its spectrum is real: what is left of the imaginary part is rounding.
          for (std::size_t z = 0; z < n2; ++z)
          {
            double *to = kernel.data() + (k1 * n2 + z) * h0 + first;
            for (std::size_t b = 0; b < count; ++b)
              to[b] = lines[b * lineStride + z].real();
          }
        }
      });
    }

    // The slices of the three fields over the box's slices; the rest of the padded grid is 0.
    FftwBuffer<Complex> fields = AllocateFftw<Complex>(Fields * slice * b2);
    {
      // The voxels of slice z are offsets[sliceStart[z] ... sliceStart[z + 1]).
      std::vector<std::size_t> sliceStart(b2 + 1, offsets.size());
      for (std::size_t i = offsets.size(); i-- > 0;)
        sliceStart[static_cast<std::size_t>(offsets[i] / (b0 * b1))] = i;
      for (std::size_t z = b2; z-- > 0;)
        sliceStart[z] = std::min(sliceStart[z], sliceStart[z + 1]);

      InParallel(threaded, Fields * b2, [&](std::size_t task) {
        const std::size_t field = task / b2, z = task % b2;
        const FftwBuffer<double> data = AllocateFftw<double>(2 * slice);
        std::fill(data.get(), data.get() + 2 * slice, 0.0);
        for (std::size_t i = sliceStart[z]; i < sliceStart[z + 1]; ++i)
        {
          const std::size_t within = static_cast<std::size_t>(offsets[i] % (b0 * b1));
          const double f = deviations[i];
          data[(within / b0) * 2 * h0 + within % b0] = field == 0 ? 1.0 : (field == 1 ? f : f * f);
        }
        transformSlice(data.get());
        std::memcpy(fields.get() + (field * b2 + z) * slice, data.get(), slice * sizeof(Complex));
      });
    }

    // Per plane of the second axis: the lines along the last axis, then the spectral sums.
    std::vector<PlaneSums> planes(n1);
    InParallel(threaded, n1, [&](std::size_t k1) {
      const FftwBuffer<Complex> lines = AllocateFftw<Complex>(Fields * LineBlock * lineStride);
      PlaneSums sums;
      for (std::size_t first = 0; first < h0; first += LineBlock)
      {
        const std::size_t count = std::min(LineBlock, h0 - first);
        for (std::size_t field = 0; field < Fields; ++field)
        {
          Complex *block = lines.get() + field * LineBlock * lineStride;
          for (std::size_t z = 0; z < b2; ++z)
          {
            const Complex *from = fields.get() + (field * b2 + z) * slice + k1 * h0 + first;
            for (std::size_t b = 0; b < count; ++b)
              block[b * lineStride + z] = from[b];
          }
          for (std::size_t b = 0; b < count; ++b)
          {
            std::fill(block + b * lineStride + b2, block + b * lineStride + n2, Complex(0.0, 0.0));
            transformLine(block + b * lineStride);
          }
        }
        for (std::size_t b = 0; b < count; ++b)
        {
          const std::size_t k0 = first + b;
          const Complex *u = lines.get() + b * lineStride;
          const Complex *f = u + LineBlock * lineStride;
          const Complex *g = f + LineBlock * lineStride;
          double weights = 0.0, cross = 0.0, squared = 0.0;
          for (std::size_t z = 0; z < n2; ++z)
          {
            const double k = kernel[(k1 * n2 + z) * h0 + k0];
            weights += k * std::norm(u[z]);
            cross += k * std::norm(f[z]);
            squared += k * (g[z].real() * u[z].real() + g[z].imag() * u[z].imag());
          }
          // Columns other than 0 and n0/2 stand for their mirror images too.
          const double twice = (k0 == 0 || 2 * k0 == n0) ? 1.0 : 2.0;
          sums.weights += twice * weights;
          sums.cross += twice * cross;
          sums.squared += twice * squared;
        }
      }
      planes[k1] = sums;
    });

    PlaneSums total;
    for (const PlaneSums &plane : planes)
    {
      total.weights += plane.weights;
      total.cross += plane.cross;
      total.squared += plane.squared;
    }
    const double count = static_cast<double>(n0) * static_cast<double>(n1) * static_cast<double>(n2);
    InverseDistancePairSums sums;
    sums.weights = total.weights / count;
    sums.cross = total.cross / count;
    sums.squaredDeviations = total.squared / count;
    return sums;
  }
} // namespace vexo
