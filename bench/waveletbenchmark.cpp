// The wavelet decomposition of VexoBasicImageProcessing on a 256^3 float volume (2 levels, 3 bands,
// Held, zero-flux border; 256 needs no padding), beside ITK's bare FFTW forward and inverse FFT of the
// same volume in double. Each run reports its wall time and its peak memory: the growth of the
// process's resident peak (VmHWM, reset through /proc/self/clear_refs before every iteration) over
// what was resident before it. The decomposition's peak includes its seven results (0.45 GB).
//
//   VexoWaveletBenchmark [--benchmark_filter=...]

#include <itkCastImageFilter.h>
#include <itkFFTWForwardFFTImageFilter.h>
#include <itkFFTWInverseFFTImageFilter.h>

#include <benchmark/benchmark.h>

#include "benchpeakmemory.h"
#include "benchrandomvolume.h"
#include "vexoimagebridgeinstances.h"
#include "vexotransformationoperation.h"

namespace
{
  using benchsupport::FloatVolume;
  using DoubleVolume = itk::Image<double, 3>;
  using ComplexVolume = itk::Image<std::complex<double>, 3>;

  struct Volumes
  {
    FloatVolume::Pointer floats = benchsupport::RandomVolume(1);
    vexo::Image::Pointer image;
    DoubleVolume::Pointer doubles;
    ComplexVolume::Pointer spectrum;
    Volumes()
    {
      vexo::ItkImageToVexoImage(floats.GetPointer(), image);
      auto cast = itk::CastImageFilter<FloatVolume, DoubleVolume>::New();
      cast->SetInput(floats);
      cast->Update();
      doubles = cast->GetOutput();
      auto forward = itk::FFTWForwardFFTImageFilter<DoubleVolume>::New();
      forward->SetInput(doubles);
      forward->Update();
      spectrum = forward->GetOutput();
    }
  };

  Volumes &GetVolumes()
  {
    static Volumes volumes;
    return volumes;
  }

  using benchsupport::RunMeasured;

  /** A bare ITK FFT filter, made and run anew each time; its output goes with it. */
  template <typename TFilter, typename TInput>
  void RunFilter(TInput *input)
  {
    auto filter = TFilter::New();
    filter->SetInput(input);
    filter->Update();
    benchmark::DoNotOptimize(filter->GetOutput()->GetBufferPointer());
  }

  void Library_WaveletForward(benchmark::State &state)
  {
    RunMeasured(state, [] {
      auto outputs =
        vexo::TransformationOperation::WaveletForward(GetVolumes().image, 2, 3, vexo::ZeroFluxNeumann, vexo::Held);
      benchmark::DoNotOptimize(outputs.data());
    });
  }

  void Itk_FftwForward(benchmark::State &state)
  {
    RunMeasured(state, [] { RunFilter<itk::FFTWForwardFFTImageFilter<DoubleVolume>>(GetVolumes().doubles.GetPointer()); });
  }

  void Itk_FftwInverse(benchmark::State &state)
  {
    RunMeasured(state, [] {
      RunFilter<itk::FFTWInverseFFTImageFilter<ComplexVolume, DoubleVolume>>(GetVolumes().spectrum.GetPointer());
    });
  }
} // namespace

BENCHMARK(Library_WaveletForward)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(Itk_FftwForward)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(Itk_FftwInverse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

BENCHMARK_MAIN();
