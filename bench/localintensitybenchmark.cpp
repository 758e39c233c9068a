// Time of the local intensity peak filter and of the voxel shape measures on a ball-shaped mask of
// about 1 M voxels (radius 62 voxels) in a 256x256x128 short volume, at 1 mm and 0.5 mm spacing: the
// filter's neighbourhood grows from 1021 to about 8000 voxels. The filter runs on 1 and 8 work units;
// the largest border distance of the shape measures is timed on its own as well.
//
//   VexoLocalIntensityBenchmark [--benchmark_filter=...]

#include <itkImageRegionIteratorWithIndex.h>
#include <itkMultiThreaderBase.h>

#include <benchmark/benchmark.h>

#include <cstdint>

#include "itklocalintensityfilter.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexovoxelshapemeasures.h"

namespace
{
  using VolumeType = itk::Image<short, 3>;
  using FilterType = itk::LocalIntensityFilter<VolumeType>;
  using MaskType = FilterType::MaskImageType;

  constexpr double BallRadius = 62.0;

  struct Inputs
  {
    VolumeType::Pointer volume;
    MaskType::Pointer mask;
    double maskVoxels = 0;
  };

  /** The volume (a smooth pattern with noise, as CT-like shorts) and the ball mask at `spacing` mm. */
  Inputs MakeInputs(double spacing)
  {
    Inputs inputs;
    const VolumeType::RegionType region(VolumeType::SizeType{{256, 256, 128}});
    inputs.volume = VolumeType::New();
    inputs.volume->SetRegions(region);
    inputs.volume->SetSpacing(spacing);
    inputs.volume->Allocate();
    inputs.mask = MaskType::New();
    inputs.mask->SetRegions(region);
    inputs.mask->SetSpacing(spacing);
    inputs.mask->Allocate();
    std::uint32_t state = 12345;
    itk::ImageRegionIteratorWithIndex<MaskType> m(inputs.mask, region);
    for (itk::ImageRegionIteratorWithIndex<VolumeType> it(inputs.volume, region); !it.IsAtEnd(); ++it, ++m)
    {
      const auto &i = it.GetIndex();
      state = state * 1664525u + 1013904223u;
      it.Set(static_cast<short>((i[0] * 7 + i[1] * 3 + i[2] * 5) % 400 - 100 + static_cast<int>(state >> 26)));
      const double x = i[0] - 128.0, y = i[1] - 128.0, z = i[2] - 64.0;
      const bool inside = x * x + y * y + z * z <= BallRadius * BallRadius;
      m.Set(inside ? 1 : 0);
      inputs.maskVoxels += inside ? 1.0 : 0.0;
    }
    return inputs;
  }

  const Inputs &Ball(double spacing)
  {
    static const Inputs fine = MakeInputs(0.5);
    static const Inputs coarse = MakeInputs(1.0);
    return spacing < 1.0 ? fine : coarse;
  }

  // Arguments: spacing in tenths of a millimetre, work units.
  void BM_LocalIntensity(benchmark::State &state)
  {
    const Inputs &inputs = Ball(state.range(0) / 10.0);
    for (auto _ : state)
    {
      auto filter = FilterType::New();
      filter->SetInput(inputs.volume);
      filter->SetMask(inputs.mask);
      filter->SetRange(6.2);
      filter->SetNumberOfWorkUnits(static_cast<itk::ThreadIdType>(state.range(1)));
      filter->Update();
      benchmark::DoNotOptimize(filter->GetGlobalPeak());
    }
    state.counters["mask voxels/s"] =
      benchmark::Counter(inputs.maskVoxels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }

  void BM_VoxelShapeMeasures(benchmark::State &state)
  {
    const Inputs &inputs = Ball(1.0);
    vexo::Image::Pointer image;
    vexo::ItkImageToVexoImage(inputs.volume.GetPointer(), image);
    for (auto _ : state)
    {
      vexo::FeatureValueList list;
      vexo::CalculateVoxelShapeMeasures(inputs.mask.GetPointer(), image, list, "Volumetric Features::");
      benchmark::DoNotOptimize(list);
    }
  }

  // The diameter alone: the hull-vertex candidates and the largest distance among them.
  void BM_MaximumDiameter(benchmark::State &state)
  {
    const Inputs &inputs = Ball(1.0);
    for (auto _ : state)
      benchmark::DoNotOptimize(vexo::CalculateMaximumDiameter(inputs.mask.GetPointer()));
  }

  BENCHMARK(BM_LocalIntensity)->Name("LocalIntensity/spacing_tenths_mm/work_units")
    ->Args({10, 1})->Args({10, 8})->Args({5, 1})->Args({5, 8})->Unit(benchmark::kMillisecond)->UseRealTime();
  BENCHMARK(BM_VoxelShapeMeasures)->Name("VoxelShapeMeasures")->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_MaximumDiameter)->Name("VoxelShapeMeasures/diameter_only")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
  // The thread pool is sized once, at its first use: give it the 8 threads the scaling runs need.
  itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(8);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
