// Computation time of each VexoCLVoxelFeatures option against the same ITK filters run bare (no
// conversion into toolkit images), and throughput and thread scaling of the local statistic and
// local histogram filters. Two volumes: a synthetic 256^3 float volume and Debian's sample MR
// volume KmeansTest_T1UCharRaw.nii.gz (unsigned char).
//
//   VexoCLVoxelFeaturesBenchmark [--benchmark_filter=...]

#include <itkBinaryFunctorImageFilter.h>
#include <itkDiscreteGaussianImageFilter.h>
#include <itkHessianRecursiveGaussianImageFilter.h>
#include <itkImageFileReader.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkLaplacianRecursiveGaussianImageFilter.h>
#include <itkMultiThreaderBase.h>
#include <itkSubtractImageFilter.h>
#include <itkUnaryFunctorImageFilter.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "itklocalstatisticfilter.h"
#include "itkmultihistogramfilter.h"
#include "matrixfirsteigenvalue.h"
#include "voxelfeaturecomputations.hxx"

namespace
{
  // The path must exist for any run, even one filtered to the synthetic volume, because main loads
  // the sample before it reads the command line.
  constexpr const char* SamplePath = "/usr/share/doc/insighttoolkit5-examples/examples/Data/KmeansTest_T1UCharRaw.nii.gz";
  // A variance, not a sigma: 4.0 stands for a sigma of 2. Code that hands it to a filter taking a
  // sigma has to take the square root first, as the bare Hessian run does.
  constexpr double Variance = 4.0;

  using FloatVolume = itk::Image<float, 3>;
  using SampleVolume = itk::Image<unsigned char, 3>;

  /** Smooth blobs plus noise, so that every filter sees structure at several scales. */
  FloatVolume::Pointer SyntheticVolume()
  {
    // The static pointer makes the volume once, on the first call, and keeps it alive until the
    // program ends; later calls hand out the same image, so callers must not write to it.
    static FloatVolume::Pointer volume = [] {
      auto image = FloatVolume::New();
      FloatVolume::SizeType size;
      // 256^3 is 16,777,216 voxels, or 64 MiB of float.
      size.Fill(256);
      image->SetRegions(size);
      image->Allocate();
      // The fixed seed, with the iterator's fixed voxel order, repeats the same noise from run to
      // run with the same standard library, so timings compare on equal data.
      std::mt19937 engine(7);
      std::normal_distribution<float> noise(0.0f, 5.0f);
      for (itk::ImageRegionIteratorWithIndex<FloatVolume> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      {
        const auto& p = it.GetIndex();
        // The waves repeat after about 126, 90 and 209 voxels along the three axes, and their
        // amplitude of 100 stands well above the noise deviation of 5. The phase of 1.0 keeps the
        // slice at p[2] = 0 from being flat: its factor is sin(1) = 0.84 instead of 0.
        const double blob = 100.0 * std::sin(p[0] * 0.05) * std::cos(p[1] * 0.07) * std::sin(p[2] * 0.03 + 1.0);
        it.Set(static_cast<float>(blob) + noise(engine));
      }
      return image;
    }();
    return volume;
  }

  SampleVolume::Pointer Sample()
  {
    static SampleVolume::Pointer volume = [] {
      auto reader = itk::ImageFileReader<SampleVolume>::New();
      reader->SetFileName(SamplePath);
      // Throws if the file cannot be read. Nothing here catches it, so the program ends.
      reader->Update();
      SampleVolume::Pointer image = reader->GetOutput();
      // Cuts the image loose from the reader, so a later Update of a filter on it does not reach
      // back to the file.
      image->DisconnectPipeline();
      return image;
    }();
    return volume;
  }

  // Left without a general definition: a benchmark on a volume type that has no specialisation
  // below fails at link time instead of running on the wrong data.
  template <class TImage>
  TImage* Volume();
  template <>
  FloatVolume* Volume<FloatVolume>()
  {
    // The raw pointer outlives the temporary smart pointer because the static one inside
    // SyntheticVolume still holds a reference.
    return SyntheticVolume().GetPointer();
  }
  template <>
  SampleVolume* Volume<SampleVolume>()
  {
    return Sample().GetPointer();
  }

  template <class TImage>
  void SetVoxelCount(benchmark::State& state)
  {
    // Call this after the timing loop, since iterations() is 0 before the loop starts. The total
    // becomes a rate in voxels per second: 16,777,216 voxels at 100 ms per iteration give about
    // 168 million per second.
    state.SetItemsProcessed(state.iterations() * Volume<TImage>()->GetLargestPossibleRegion().GetNumberOfPixels());
  }

  /** Times run(volume), the whole of one iteration, on the volume of TImage. */
  template <class TImage, class F>
  void TimeOnVolume(benchmark::State& state, F&& run)
  {
    // Whatever run creates is also destroyed inside the timed part, so the time includes releasing
    // the results.
    for (auto _ : state)
      run(Volume<TImage>());
    SetVoxelCount<TImage>(state);
  }

  // --- The program's computations (ITK filters plus the conversion into toolkit images) ---

  template <class TImage>
  void Computation_Gaussian(benchmark::State& state)
  {
    TimeOnVolume<TImage>(state, [](TImage* volume) {
      // Declared inside the lambda so that each iteration starts from a null pointer and none
      // inherits the image of the one before.
      vexo::Image::Pointer result;
      ComputeGaussianImage(volume, Variance, result);
    });
  }

  template <class TImage>
  void Computation_DifferenceOfGaussian(benchmark::State& state)
  {
    TimeOnVolume<TImage>(state, [](TImage* volume) {
      vexo::Image::Pointer result;
      ComputeDifferenceOfGaussianImage(volume, Variance, result);
    });
  }

  template <class TImage>
  void Computation_LaplacianOfGaussian(benchmark::State& state)
  {
    TimeOnVolume<TImage>(state, [](TImage* volume) {
      vexo::Image::Pointer result;
      ComputeLaplacianOfGaussianImage(volume, Variance, result);
    });
  }

  template <class TImage>
  void Computation_HessianEigenvalues(benchmark::State& state)
  {
    TimeOnVolume<TImage>(state, [](TImage* volume) {
      // This computation is handed three existing images, one for each eigenvalue of the 3x3
      // Hessian, where the others start from a null pointer or an empty vector.
      std::vector<vexo::Image::Pointer> results{vexo::Image::New(), vexo::Image::New(), vexo::Image::New()};
      ComputeHessianEigenvalueImages(volume, Variance, results);
    });
  }

  template <class TImage>
  void Computation_LocalStatistic(benchmark::State& state)
  {
    TimeOnVolume<TImage>(state, [](TImage* volume) {
      std::vector<vexo::Image::Pointer> results;
      // Keep this 5 equal to the SetSize(5) of the LocalStatistic filter runs below, or their
      // times no longer compare.
      ComputeLocalStatisticImages(volume, results, 5);
    });
  }

  template <class TImage>
  void Computation_LocalHistogram(benchmark::State& state)
  {
    TimeOnVolume<TImage>(state, [](TImage* volume) {
      std::vector<vexo::Image::Pointer> results;
      ComputeLocalHistogramImages(volume, results, -3.0, 0.6);
    });
  }

  // --- The same ITK filters, run bare ---

  using VoxelFeatureDetail::MakeGaussian;

  template <class TImage>
  void BareItk_Gaussian(benchmark::State& state)
  {
    for (auto _ : state)
    {
      // A new filter in each iteration: a second Update on an unchanged one would find its output
      // current and do no work.
      auto gaussian = MakeGaussian(Volume<TImage>(), Variance);
      gaussian->Update();
    }
    SetVoxelCount<TImage>(state);
  }

  template <class TImage>
  void BareItk_DifferenceOfGaussian(benchmark::State& state)
  {
    for (auto _ : state)
    {
      auto broad = MakeGaussian(Volume<TImage>(), Variance);
      broad->Update();
      // Variance grows with the square of sigma, so a sigma 0.66 times as wide needs the factor
      // twice: 2 becomes 1.32, and 4.0 becomes 1.7424.
      auto narrow = MakeGaussian(Volume<TImage>(), Variance * 0.66 * 0.66);
      narrow->Update();
      auto difference = itk::SubtractImageFilter<TImage, TImage, TImage>::New();
      // The order sets the sign: the result is broad minus narrow.
      difference->SetInput1(broad->GetOutput());
      difference->SetInput2(narrow->GetOutput());
      difference->Update();
    }
    SetVoxelCount<TImage>(state);
  }

  template <class TImage>
  void BareItk_LaplacianOfGaussian(benchmark::State& state)
  {
    for (auto _ : state)
    {
      auto gaussian = MakeGaussian(Volume<TImage>(), Variance);
      gaussian->Update();
      // This filter smooths with a Gaussian of its own, left at its default sigma, on top of the
      // smoothing already done above.
      auto laplacian = itk::LaplacianRecursiveGaussianImageFilter<TImage, TImage>::New();
      laplacian->SetInput(gaussian->GetOutput());
      laplacian->Update();
    }
    SetVoxelCount<TImage>(state);
  }

  template <class TImage>
  void BareItk_HessianEigenvalues(benchmark::State& state)
  {
    using Tensor = itk::SymmetricSecondRankTensor<double, 3>;
    using TensorImage = itk::Image<Tensor, 3>;
    using EigenvalueFilter = itk::UnaryFunctorImageFilter<TensorImage, itk::Image<double, 3>, Functor::MatrixFirstEigenvalue<Tensor, double>>;
    for (auto _ : state)
    {
      // The output holds six doubles per voxel, 48 bytes, which comes to 768 MiB on the 256^3
      // volume.
      auto hessian = itk::HessianRecursiveGaussianImageFilter<TImage, TensorImage>::New();
      hessian->SetInput(Volume<TImage>());
      // The filter takes a sigma, so the variance of 4.0 goes in as 2.
      hessian->SetSigma(std::sqrt(Variance));
      for (unsigned int i = 0; i < 3; ++i)
      {
        auto eigenvalue = EigenvalueFilter::New();
        eigenvalue->SetInput(hessian->GetOutput());
        // Writing to the functor does not mark the filter as modified. It takes effect here
        // because the filter is new and has not run yet; a filter reused for the next index would
        // also need Modified().
        eigenvalue->GetFunctor().EigenvalueIndex = i;
        // The first pass pulls the Hessian through the pipeline; the other two find its output
        // current and reuse it. One iteration therefore costs one Hessian and three eigenvalue
        // passes.
        eigenvalue->Update();
      }
    }
    SetVoxelCount<TImage>(state);
  }

  // --- The local filters alone, on 1 and on 8 threads, into fresh outputs ---

  template <class TImage>
  void Filter_LocalStatistic(benchmark::State& state)
  {
    for (auto _ : state)
    {
      auto filter = itk::LocalStatisticFilter<TImage, TImage>::New();
      filter->SetInput(Volume<TImage>());
      filter->SetSize(5);
      // Changes how many pieces the work is split into, while the thread pool keeps the size set
      // in main.
      filter->SetNumberOfWorkUnits(static_cast<unsigned int>(state.range(0)));
      filter->Update();
      // Releasing the outputs is not the filter's work.
      state.PauseTiming();
      // Drops the last reference while the clock is stopped. Left to the end of the loop body, the
      // release would be timed.
      filter = nullptr;
      state.ResumeTiming();
    }
    SetVoxelCount<TImage>(state);
  }

  template <class TImage>
  void Filter_LocalHistogram(benchmark::State& state)
  {
    for (auto _ : state)
    {
      // Made anew so that Update really runs and writes into newly allocated outputs; settings not
      // made here stay at the filter's defaults.
      auto filter = itk::MultiHistogramFilter<TImage, TImage>::New();
      filter->SetInput(Volume<TImage>());
      filter->SetNumberOfWorkUnits(static_cast<unsigned int>(state.range(0)));
      filter->Update();
      state.PauseTiming();
      filter = nullptr;
      state.ResumeTiming();
    }
    SetVoxelCount<TImage>(state);
  }

  /** The filters re-run on outputs allocated by an earlier run: their own scaling, without the
   * cost of first touching fresh output memory (page faults), which grows less with threads. */
  template <class TImage>
  void Filter_LocalStatisticReusedOutputs(benchmark::State& state)
  {
    auto filter = itk::LocalStatisticFilter<TImage, TImage>::New();
    filter->SetInput(Volume<TImage>());
    filter->SetSize(5);
    filter->SetNumberOfWorkUnits(static_cast<unsigned int>(state.range(0)));
    // An untimed first run that allocates the outputs; ITK image filters by default keep these
    // buffers for the next update.
    filter->Update();
    for (auto _ : state)
    {
      // Without the new time stamp, Update would see an unchanged filter and return at once, and
      // the loop would time nothing.
      filter->Modified();
      filter->Update();
    }
    SetVoxelCount<TImage>(state);
  }

  template <class TImage>
  void Filter_LocalHistogramReusedOutputs(benchmark::State& state)
  {
    auto filter = itk::MultiHistogramFilter<TImage, TImage>::New();
    filter->SetInput(Volume<TImage>());
    filter->SetNumberOfWorkUnits(static_cast<unsigned int>(state.range(0)));
    filter->Update();
    for (auto _ : state)
    {
      // Forces the re-run, as in the LocalStatistic version above.
      filter->Modified();
      filter->Update();
    }
    SetVoxelCount<TImage>(state);
  }

// Medians of three repetitions; every repetition runs for at least a second.
#define VOXEL_BENCHMARK(name, type)                                                                             \
  BENCHMARK_TEMPLATE(name, type)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)-> \
    ReportAggregatesOnly(true)

  VOXEL_BENCHMARK(Computation_Gaussian, FloatVolume);
  VOXEL_BENCHMARK(BareItk_Gaussian, FloatVolume);
  VOXEL_BENCHMARK(Computation_DifferenceOfGaussian, FloatVolume);
  VOXEL_BENCHMARK(BareItk_DifferenceOfGaussian, FloatVolume);
  VOXEL_BENCHMARK(Computation_LaplacianOfGaussian, FloatVolume);
  VOXEL_BENCHMARK(BareItk_LaplacianOfGaussian, FloatVolume);
  VOXEL_BENCHMARK(Computation_HessianEigenvalues, FloatVolume);
  VOXEL_BENCHMARK(BareItk_HessianEigenvalues, FloatVolume);
  // The two local computations have no bare counterpart; the filter runs that follow serve as
  // their comparison.
  VOXEL_BENCHMARK(Computation_LocalStatistic, FloatVolume);
  VOXEL_BENCHMARK(Computation_LocalHistogram, FloatVolume);
  // The filter benchmarks read state.range(0), so each registration needs its Arg. The two values
  // give separate rows, and the 1-thread time divided by the 8-thread time is the speed-up,
  // ideally 8.
  VOXEL_BENCHMARK(Filter_LocalStatistic, FloatVolume)->Arg(1)->Arg(8);
  VOXEL_BENCHMARK(Filter_LocalHistogram, FloatVolume)->Arg(1)->Arg(8);
  VOXEL_BENCHMARK(Filter_LocalStatisticReusedOutputs, FloatVolume)->Arg(1)->Arg(8);
  VOXEL_BENCHMARK(Filter_LocalHistogramReusedOutputs, FloatVolume)->Arg(1)->Arg(8);

  // The same set on unsigned char voxels. The volumes differ in size, so compare voxels per second
  // across the two sets, not times.
  VOXEL_BENCHMARK(Computation_Gaussian, SampleVolume);
  VOXEL_BENCHMARK(BareItk_Gaussian, SampleVolume);
  VOXEL_BENCHMARK(Computation_DifferenceOfGaussian, SampleVolume);
  VOXEL_BENCHMARK(BareItk_DifferenceOfGaussian, SampleVolume);
  VOXEL_BENCHMARK(Computation_LaplacianOfGaussian, SampleVolume);
  VOXEL_BENCHMARK(BareItk_LaplacianOfGaussian, SampleVolume);
  VOXEL_BENCHMARK(Computation_HessianEigenvalues, SampleVolume);
  VOXEL_BENCHMARK(BareItk_HessianEigenvalues, SampleVolume);
  VOXEL_BENCHMARK(Computation_LocalStatistic, SampleVolume);
  VOXEL_BENCHMARK(Computation_LocalHistogram, SampleVolume);
  VOXEL_BENCHMARK(Filter_LocalStatistic, SampleVolume)->Arg(1)->Arg(8);
  VOXEL_BENCHMARK(Filter_LocalHistogram, SampleVolume)->Arg(1)->Arg(8);
  VOXEL_BENCHMARK(Filter_LocalStatisticReusedOutputs, SampleVolume)->Arg(1)->Arg(8);
  VOXEL_BENCHMARK(Filter_LocalHistogramReusedOutputs, SampleVolume)->Arg(1)->Arg(8);
} // namespace

int main(int argc, char** argv)
{
  // The thread pool is sized once, at its first use: give it the 8 threads the scaling runs need.
  itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(8);
  // Made before timing starts, and one computation to start ITK's thread pool and factories.
  SyntheticVolume();
  vexo::Image::Pointer warmUp;
  // The result is thrown away. The call also loads the sample, so no benchmark pays for reading
  // the file.
  ComputeGaussianImage(Sample().GetPointer(), Variance, warmUp);
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv; anything left over, such as a mistyped
  // flag, ends the program with 1 before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
