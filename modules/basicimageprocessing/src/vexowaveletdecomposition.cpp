#include "vexowaveletdecomposition.h"

#include <itkFFTWCommon.h>
#include <itkFFTWGlobalConfiguration.h>
#include <itkMultiThreaderBase.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "vexoadoptitkimagememory.h"
#include "vexoisotropicwavelets.h"

// The decomposition in the frequency domain. The spectrum Y_0 of the padded image is split level by
// level: band b of level l is Y_l times the bank's filter b (times a gain), and Y_{l+1} is Y_l times the
// low-pass filter, shrunk by 2 per axis. The filters are real functions of the radial frequency of the
// level-0 grid, sampled at level-0 index 2^l k; they are tabulated per level over the distinct bin
// magnitudes of each axis instead of being stored as images (B + 1 complex bank images of a
// 512 x 512 x 432 grid would take 7 GB).
//
// Each output is the real part of the complex inverse DFT. After an odd extent at an earlier level the
// sampled filters are not symmetric and the spectra not Hermitian, so the spectrum is first made
// Hermitian, Z(k) <- (Z(k) + conj Z(-k)) / 2, which keeps exactly that real part, and then brought back
// by FFTW's complex-to-real transform, which reads only half of it.

namespace vexo
{
  namespace wavelets
  {
    namespace
    {
      using Complex = std::complex<double>;
      using FftwProxy = itk::fftw::Proxy<double>;

      /** Memory from FFTW's allocator, aligned for its SIMD code and left uninitialised: every user
       *  writes each element before reading it. */
      template <typename T>
      class FftwArray
      {
      public:
        explicit FftwArray(std::size_t count)
        {
          if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
          m_Data = static_cast<T *>(fftw_malloc(count * sizeof(T)));
          if (m_Data == nullptr)
            throw std::bad_alloc();
        }
        FftwArray(FftwArray &&other) noexcept : m_Data(std::exchange(other.m_Data, nullptr)) {}
        FftwArray &operator=(FftwArray &&other) noexcept
        {
          std::swap(m_Data, other.m_Data);
          return *this;
        }
        FftwArray(const FftwArray &) = delete;
        FftwArray &operator=(const FftwArray &) = delete;
        ~FftwArray() { fftw_free(m_Data); }

        T *get() const { return m_Data; }
        fftw_complex *fftw() const { return reinterpret_cast<fftw_complex *>(m_Data); }

      private:
        T *m_Data = nullptr;
      };

      /** Extents of a grid; axes beyond the image's dimension have extent 1. */
      struct Grid
      {
        std::size_t n[3] = {1, 1, 1};

        std::size_t Count() const { return n[0] * n[1] * n[2]; }
        std::size_t HalfCount() const { return (n[0] / 2 + 1) * n[1] * n[2]; }
      };

      /** FFTW's sizes: slowest axis first. */
      template <unsigned int D>
      void FftwSizes(const Grid &grid, int (&sizes)[D])
      {
        for (unsigned int d = 0; d < D; ++d)
          sizes[D - 1 - d] = static_cast<int>(grid.n[d]);
      }

      /** A spectrum on a grid, stored whole, or for the Hermitian spectrum of a real image as FFTW's
       *  half (axis-0 index up to n0/2), the rest being the conjugate mirror. */
      struct Spectrum
      {
        FftwArray<Complex> values;
        Grid grid;
        bool half = false;

        std::size_t RowLength() const { return half ? grid.n[0] / 2 + 1 : grid.n[0]; }
        const Complex *Row(std::size_t k1, std::size_t k2) const
        {
          return values.get() + (k1 + grid.n[1] * k2) * RowLength();
        }
        Complex At(std::size_t i0, std::size_t i1, std::size_t i2) const
        {
          if (!half || i0 <= grid.n[0] / 2)
            return Row(i1, i2)[i0];
          return std::conj(Row((grid.n[1] - i1) % grid.n[1], (grid.n[2] - i2) % grid.n[2])[grid.n[0] - i0]);
        }
      };

      /** Runs `rowFunction(row)` for every row (axis 1 and 2 index) of a grid, on ITK's threads. */
      template <typename F>
      void ForEachRow(itk::MultiThreaderBase *threader, std::size_t rows, F &&rowFunction)
      {
        threader->ParallelizeArray(
          0, rows, [&rowFunction](itk::SizeValueType row) { rowFunction(static_cast<std::size_t>(row)); }, nullptr);
      }

      /** The frequency bins of one axis at one level: the class of each level-l index and the squared
       *  frequency of each class. Bins +b and -b share a class: f^2 has the same bits for both. */
      struct AxisBins
      {
        std::vector<std::uint32_t> classOf;
        std::vector<double> squared;
      };

      /** Level-l index k reads the level-0 grid (extent n0) at 2^l k, whose bin is b = i for
       *  i <= n0/2, else i - n0; its frequency is (1/n0) b cycles per sample. */
      AxisBins MakeAxisBins(std::size_t n0, std::size_t nl, unsigned int level)
      {
        constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
        AxisBins bins;
        bins.classOf.resize(nl);
        std::vector<std::uint32_t> classOfMagnitude(n0 / 2 + 1, none);
        const double step = 1.0 / static_cast<double>(n0);
        for (std::size_t k = 0; k < nl; ++k)
        {
          const std::size_t i = k << level;
          const std::size_t magnitude = i <= n0 / 2 ? i : n0 - i;
          if (classOfMagnitude[magnitude] == none)
          {
            classOfMagnitude[magnitude] = static_cast<std::uint32_t>(bins.squared.size());
            const double f = step * static_cast<double>(magnitude);
            bins.squared.push_back(f * f);
          }
          bins.classOf[k] = classOfMagnitude[magnitude];
        }
        return bins;
      }

      using Axes = AxisBins[3];

      using BankFunction = double (*)(double, unsigned int, unsigned int);

      BankFunction SelectBank(WaveletType wavelet)
      {
        switch (wavelet)
        {
          case Held:
            return &FilterBankValue<HeldIsotropicWavelet>;
          case Vow:
            return &FilterBankValue<VowIsotropicWavelet>;
          case Simoncelli:
            return &FilterBankValue<SimoncelliIsotropicWavelet>;
          default:
            return &FilterBankValue<ShannonIsotropicWavelet>;
        }
      }

      /** gain x filter j over every class triple (axis 0 fastest). The radial frequency sums the
       *  squares in axis order. */
      std::vector<double> MakeBankTable(const Axes &axes,
                                        BankFunction bank,
                                        unsigned int bands,
                                        unsigned int j,
                                        double gain,
                                        itk::MultiThreaderBase *threader)
      {
        const std::size_t n0 = axes[0].squared.size();
        const std::size_t n1 = axes[1].squared.size();
        const std::size_t n2 = axes[2].squared.size();
        std::vector<double> table(n0 * n1 * n2);
        ForEachRow(threader, n1 * n2, [&](std::size_t row) {
          const double f1 = axes[1].squared[row % n1];
          const double f2 = axes[2].squared[row / n1];
          double *out = table.data() + row * n0;
          for (std::size_t c0 = 0; c0 < n0; ++c0)
          {
            double sum = axes[0].squared[c0];
            sum += f1;
            sum += f2;
            out[c0] = bank(std::sqrt(sum), bands, j) * gain;
          }
        });
        return table;
      }

      /** The spectrum of a real image, kept as FFTW's half spectrum. */
      template <unsigned int D>
      Spectrum ForwardTransform(const double *data, const Grid &grid)
      {
        Spectrum spectrum{FftwArray<Complex>(grid.HalfCount()), grid, true};
        int sizes[D];
        FftwSizes<D>(grid, sizes);
        // r2c keeps its input; the planner only writes the output when it measures.
        auto plan = FftwProxy::Plan_dft_r2c(D,
                                            sizes,
                                            const_cast<double *>(data),
                                            spectrum.values.fftw(),
                                            itk::FFTWGlobalConfiguration::GetPlanRigor(),
                                            itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads(),
                                            false);
        FftwProxy::Execute(plan);
        FftwProxy::DestroyPlan(plan);
        return spectrum;
      }

      /** One output image: the real part of the inverse DFT of spectrum x filter (filter 1 where
       *  `table` is null), divided by the voxel count. `half` is scratch of grid.HalfCount() elements. */
      template <unsigned int D>
      typename itk::Image<double, D>::Pointer InverseTransform(const Spectrum &spectrum,
                                                               const Axes &axes,
                                                               const double *table,
                                                               FftwArray<Complex> &half,
                                                               itk::MultiThreaderBase *threader)
      {
        using ImageType = itk::Image<double, D>;
        const Grid &grid = spectrum.grid;
        const std::size_t n0 = grid.n[0], n1 = grid.n[1], n2 = grid.n[2];
        const std::size_t h0 = n0 / 2 + 1;

        typename ImageType::SizeType size;
        for (unsigned int d = 0; d < D; ++d)
          size[d] = grid.n[d];
        auto image = ImageType::New();
        image->SetRegions(size);
        image->Allocate();

        int sizes[D];
        FftwSizes<D>(grid, sizes);
        // Planned before the half spectrum is written: a measuring planner overwrites its arrays.
        auto plan = FftwProxy::Plan_dft_c2r(D,
                                            sizes,
                                            half.fftw(),
                                            image->GetBufferPointer(),
                                            itk::FFTWGlobalConfiguration::GetPlanRigor(),
                                            itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads(),
                                            true);

        const std::size_t c0 = axes[0].squared.size(), c1 = axes[1].squared.size();
        const std::uint32_t *class0 = axes[0].classOf.data();
        ForEachRow(threader, n1 * n2, [&](std::size_t row) {
          const std::size_t k1 = row % n1, k2 = row / n1;
          const std::size_t p1 = (n1 - k1) % n1, p2 = (n2 - k2) % n2;
          const Complex *y = spectrum.Row(k1, k2);
          const Complex *yMirror = spectrum.Row(p1, p2);
          // Y(-k); a half spectrum holds it beyond n0/2 as the conjugate of Y(k).
          const auto mirror = [&](std::size_t k0, std::size_t p0) {
            return spectrum.half && p0 >= h0 ? std::conj(y[k0]) : yMirror[p0];
          };
          Complex *out = half.get() + row * h0;
          if (table == nullptr)
          {
            for (std::size_t k0 = 0; k0 < h0; ++k0)
            {
              const Complex a = y[k0], b = mirror(k0, k0 == 0 ? 0 : n0 - k0);
              out[k0] = Complex((a.real() + b.real()) * 0.5, (a.imag() - b.imag()) * 0.5);
            }
            return;
          }
          const double *filter = table + c0 * (axes[1].classOf[k1] + c1 * axes[2].classOf[k2]);
          const double *filterMirror = table + c0 * (axes[1].classOf[p1] + c1 * axes[2].classOf[p2]);
          for (std::size_t k0 = 0; k0 < h0; ++k0)
          {
            const std::size_t p0 = k0 == 0 ? 0 : n0 - k0;
            const double h = filter[class0[k0]], hMirror = filterMirror[class0[p0]];
            const Complex a = y[k0], b = mirror(k0, p0);
            out[k0] = Complex((a.real() * h + b.real() * hMirror) * 0.5, (a.imag() * h - b.imag() * hMirror) * 0.5);
          }
        });

        FftwProxy::Execute(plan);
        FftwProxy::DestroyPlan(plan);

        const double count = static_cast<double>(grid.Count());
        double *voxels = image->GetBufferPointer();
        ForEachRow(threader, n1 * n2, [&](std::size_t row) {
          double *line = voxels + row * n0;
          for (std::size_t k0 = 0; k0 < n0; ++k0)
            line[k0] /= count;
        });
        return image;
      }

      /** Y_{l+1}: the low-passed spectrum shrunk by 2 per axis. Output bin k averages the 2^D corner
       *  blocks k + c (N - M), added in corner order (bit d of c selects the upper block on axis d). */
      template <unsigned int D>
      Spectrum ShrinkLowPass(const Spectrum &spectrum,
                             const Axes &axes,
                             const double *lowPass,
                             itk::MultiThreaderBase *threader)
      {
        const Grid &grid = spectrum.grid;
        Grid shrunk;
        for (unsigned int d = 0; d < D; ++d)
          shrunk.n[d] = grid.n[d] / 2;
        const std::size_t m0 = shrunk.n[0], m1 = shrunk.n[1], m2 = shrunk.n[2];
        std::size_t upper[3] = {0, 0, 0};
        for (unsigned int d = 0; d < D; ++d)
          upper[d] = grid.n[d] - shrunk.n[d];
        const std::size_t c0 = axes[0].squared.size(), c1 = axes[1].squared.size();
        const double scale = std::pow(2.0, -static_cast<double>(D));
        constexpr unsigned int corners = 1u << D;

        Spectrum out{FftwArray<Complex>(shrunk.Count()), shrunk, false};
        ForEachRow(threader, m1 * m2, [&](std::size_t row) {
          const std::size_t k1 = row % m1, k2 = row / m1;
          Complex *line = out.values.get() + row * m0;
          for (std::size_t k0 = 0; k0 < m0; ++k0)
          {
            double re = 0.0, im = 0.0;
            for (unsigned int c = 0; c < corners; ++c)
            {
              const std::size_t i0 = k0 + ((c & 1u) ? upper[0] : 0);
              const std::size_t i1 = k1 + ((c & 2u) ? upper[1] : 0);
              const std::size_t i2 = k2 + ((c & 4u) ? upper[2] : 0);
              const double f = lowPass[axes[0].classOf[i0] + c0 * (axes[1].classOf[i1] + c1 * axes[2].classOf[i2])];
              const Complex y = spectrum.At(i0, i1, i2);
              re += y.real() * f;
              im += y.imag() * f;
            }
            line[k0] = Complex(re * scale, im * scale);
          }
        });
        return out;
      }
    } // namespace

    template <unsigned int D>
    void DecomposeWavelet(typename itk::Image<double, D>::Pointer padded,
                          unsigned int levels,
                          unsigned int bands,
                          WaveletType wavelet,
                          std::vector<Image::Pointer> &result)
    {
      using ImageType = itk::Image<double, D>;
      auto threader = itk::MultiThreaderBase::New();
      const typename ImageType::SpacingType spacing = padded->GetSpacing();
      const typename ImageType::PointType origin = padded->GetOrigin();
      const typename ImageType::DirectionType direction = padded->GetDirection();
      Grid top;
      for (unsigned int d = 0; d < D; ++d)
        top.n[d] = padded->GetLargestPossibleRegion().GetSize()[d];

      Spectrum spectrum = ForwardTransform<D>(padded->GetBufferPointer(), top);
      padded = nullptr;

      auto append = [&](ImageType *image, unsigned int level) {
        typename ImageType::SpacingType levelSpacing;
        for (unsigned int d = 0; d < D; ++d)
          levelSpacing[d] = std::ldexp(spacing[d], static_cast<int>(level));
        image->SetSpacing(levelSpacing);
        image->SetOrigin(origin);
        image->SetDirection(direction);
        // The toolkit image takes the voxel buffer over; the ITK image goes right after.
        result.push_back(AdoptItkImageMemory(image, nullptr, nullptr, false));
      };

      const BankFunction bank = SelectBank(wavelet);
      Axes axes;
      for (unsigned int level = 0; level < levels; ++level)
      {
        for (unsigned int d = 0; d < 3; ++d)
          axes[d] = MakeAxisBins(top.n[d], spectrum.grid.n[d], d < D ? level : 0);
        {
          // One scratch half spectrum for the level's bands, released before the shrink.
          FftwArray<Complex> half(spectrum.grid.HalfCount());
          for (unsigned int band = 1; band <= bands; ++band)
          {
            const double gain =
              std::pow(2.0, ((-static_cast<double>(level) + static_cast<double>(band - 1) / bands) * D) / 2.0);
            const std::vector<double> table = MakeBankTable(axes, bank, bands, band, gain, threader);
            append(InverseTransform<D>(spectrum, axes, table.data(), half, threader), level);
          }
        }
        const std::vector<double> lowPass = MakeBankTable(axes, bank, bands, 0, 1.0, threader);
        spectrum = ShrinkLowPass<D>(spectrum, axes, lowPass.data(), threader);
      }
      FftwArray<Complex> half(spectrum.grid.HalfCount());
      append(InverseTransform<D>(spectrum, axes, nullptr, half, threader), levels);
    }

    template void DecomposeWavelet<2>(itk::Image<double, 2>::Pointer,
                                      unsigned int,
                                      unsigned int,
                                      WaveletType,
                                      std::vector<Image::Pointer> &);
    template void DecomposeWavelet<3>(itk::Image<double, 3>::Pointer,
                                      unsigned int,
                                      unsigned int,
                                      WaveletType,
                                      std::vector<Image::Pointer> &);
  } // namespace wavelets
} // namespace vexo
