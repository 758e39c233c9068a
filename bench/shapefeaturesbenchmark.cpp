// Time of the three shape feature classes on a ball mask of radius 24 voxels (57,777 voxels) in a
// 64x64x64 short volume at 1 mm spacing. The density class runs with ITK's pool of 1 and of 8
// threads (its pair sums for Moran's I and Geary's C run on the pool); the pair sums are timed on
// their own as well.
//
//   VexoShapeFeaturesBenchmark [--benchmark_filter=...]

#include <itkImageRegionIteratorWithIndex.h>
#include <itkMultiThreaderBase.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <sstream>

#include "vexogifcurvaturestatistic.h"
#include "vexogifvolumetricdensitystatistics.h"
#include "vexogifvolumetricstatistics.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexovolumedensitystatistic.h"

namespace
{
  using VolumeType = itk::Image<short, 3>;
  using MaskType = itk::Image<unsigned char, 3>;

  constexpr double BallRadius = 24.0;

  struct Inputs
  {
    VolumeType::Pointer volume;
    vexo::Image::Pointer image;
    vexo::Image::Pointer mask;
    double maskVoxels = 0;
  };

  Inputs MakeInputs()
  {
    Inputs inputs;
    const VolumeType::RegionType region(VolumeType::SizeType{{64, 64, 64}});
    inputs.volume = VolumeType::New();
    inputs.volume->SetRegions(region);
    inputs.volume->Allocate();
    auto mask = MaskType::New();
    mask->SetRegions(region);
    mask->Allocate();
    std::uint32_t state = 12345;
    itk::ImageRegionIteratorWithIndex<MaskType> m(mask, region);
    for (itk::ImageRegionIteratorWithIndex<VolumeType> it(inputs.volume, region); !it.IsAtEnd(); ++it, ++m)
    {
      const auto &i = it.GetIndex();
      state = state * 1664525u + 1013904223u;
      it.Set(static_cast<short>((i[0] * 7 + i[1] * 3 + i[2] * 5) % 400 - 100 + static_cast<int>(state >> 26)));
      const double x = i[0] - 32.0, y = i[1] - 32.0, z = i[2] - 32.0;
      const bool inside = x * x + y * y + z * z <= BallRadius * BallRadius;
      m.Set(inside ? 1 : 0);
      inputs.maskVoxels += inside ? 1.0 : 0.0;
    }
    vexo::ItkImageToVexoImage(inputs.volume.GetPointer(), inputs.image);
    vexo::ItkImageToVexoImage(mask.GetPointer(), inputs.mask);
    return inputs;
  }

  const Inputs &Ball()
  {
    static const Inputs inputs = MakeInputs();
    return inputs;
  }

  template <typename TFeature>
  void BM_Class(benchmark::State &state)
  {
    const Inputs &inputs = Ball();
    // The density class writes one line per call to standard output: keep it out of the report.
    std::ostringstream sink;
    std::streambuf *const out = std::cout.rdbuf(sink.rdbuf());
    for (auto _ : state)
    {
      auto feature = TFeature::New();
      benchmark::DoNotOptimize(feature->CalculateFeatures(inputs.image, inputs.mask));
    }
    std::cout.rdbuf(out);
    state.counters["mask voxels"] = inputs.maskVoxels;
  }

  // Argument: threads of ITK's pool.
  void BM_Density(benchmark::State &state)
  {
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(static_cast<itk::ThreadIdType>(state.range(0)));
    BM_Class<vexo::GIFVolumetricDensityStatistics>(state);
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(8);
  }

  // Argument: threads of ITK's pool.
  void BM_PairSums(benchmark::State &state)
  {
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(static_cast<itk::ThreadIdType>(state.range(0)));
    const Inputs &inputs = Ball();
    vexo::GIFVolumetricDensityStatisticsParameters parameters;
    parameters.volume = 1.0;
    for (auto _ : state)
    {
      vexo::FeatureValueList list;
      vexo::CalculateVolumeDensityStatistic(inputs.volume.GetPointer(), inputs.mask, parameters, list);
      benchmark::DoNotOptimize(list);
    }
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(8);
  }

  BENCHMARK_TEMPLATE(BM_Class, vexo::GIFVolumetricStatistics)->Name("Volumetric")->Unit(benchmark::kMillisecond)->UseRealTime();
  BENCHMARK_TEMPLATE(BM_Class, vexo::GIFCurvatureStatistic)->Name("Curvature")->Unit(benchmark::kMillisecond)->UseRealTime();
  BENCHMARK(BM_Density)->Name("VolumeDensity/threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  BENCHMARK(BM_PairSums)->Name("VolumeDensity/pair_sums_only/threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
  // The thread pool is sized when the first threader is made: make one now, with the 8 threads the
  // scaling runs need, or the one-thread runs that come first leave the pool a single thread.
  itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(8);
  itk::MultiThreaderBase::New();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
