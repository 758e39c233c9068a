// Image arithmetic of VexoBasicImageProcessing against bare ITK filters with ITK's own functors, on
// 256^3 float volumes: the sum of two images and the square root of one. The library's time
// includes viewing the toolkit images as ITK images and handing the filter's output buffer over to a
// toolkit image.
//
//   VexoArithmeticBenchmark [--benchmark_filter=...]

#include <itkArithmeticOpsFunctors.h>
#include <itkBinaryFunctorImageFilter.h>
#include <itkSqrtImageFilter.h>
#include <itkUnaryFunctorImageFilter.h>

#include <benchmark/benchmark.h>

#include "benchrandomvolume.h"
#include "vexoarithmeticoperation.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using benchsupport::FloatVolume;
  using benchsupport::RandomVolume;

  // Both sides of each comparison read the same voxels: the toolkit images are made from the two
  // ITK volumes. The default member initializers run before the constructor body, so itkA and itkB
  // are filled by the time they are converted. Each volume takes 256^3 * 4 bytes = 64 MiB.
  struct Volumes
  {
    FloatVolume::Pointer itkA = RandomVolume(1);
    FloatVolume::Pointer itkB = RandomVolume(2);
    vexo::Image::Pointer imageA;
    vexo::Image::Pointer imageB;
    Volumes()
    {
      vexo::ItkImageToVexoImage(itkA.GetPointer(), imageA);
      vexo::ItkImageToVexoImage(itkB.GetPointer(), imageB);
    }
  };

  Volumes &GetVolumes()
  {
    // Built on the first call and then shared by every benchmark. Callers fetch it ahead of their
    // timing loop, so generating and converting the volumes is not timed.
    static Volumes volumes;
    return volumes;
  }

  void Library_AddTwoImages(benchmark::State &state)
  {
    Volumes &v = GetVolumes();
    for (auto _ : state)
    {
      vexo::Image::Pointer sum = vexo::ArithmeticOperation::Add(v.imageA, v.imageB, false);
      benchmark::DoNotOptimize(sum.GetPointer());
    }
  }

  void BareItk_AddTwoImages(benchmark::State &state)
  {
    Volumes &v = GetVolumes();
    using Filter = itk::BinaryFunctorImageFilter<FloatVolume, FloatVolume, FloatVolume, itk::Functor::Add2<float, float, float>>;
    for (auto _ : state)
    {
      // A new filter per iteration is needed: Update() on an unchanged, up-to-date filter would
      // not execute again, and the loop would time nothing.
      auto filter = Filter::New();
      filter->SetInput1(v.itkA);
      filter->SetInput2(v.itkB);
      filter->Update();
      benchmark::DoNotOptimize(filter->GetOutput()->GetBufferPointer());
    }
  }

  void Library_Sqrt(benchmark::State &state)
  {
    Volumes &v = GetVolumes();
    for (auto _ : state)
    {
      // The input values lie in [0, 1000), so no root is NaN.
      vexo::Image::Pointer root = vexo::ArithmeticOperation::Sqrt(v.imageA, false);
      benchmark::DoNotOptimize(root.GetPointer());
    }
  }

  void BareItk_Sqrt(benchmark::State &state)
  {
    Volumes &v = GetVolumes();
    using Filter = itk::UnaryFunctorImageFilter<FloatVolume, FloatVolume, itk::Functor::Sqrt<float, float>>;
    for (auto _ : state)
    {
      auto filter = Filter::New();
      filter->SetInput(v.itkA);
      filter->Update();
      benchmark::DoNotOptimize(filter->GetOutput()->GetBufferPointer());
    }
  }

// Wall time is used because ITK spreads a filter over several threads, which the main thread's CPU
// time would miss. Three repetitions of at least one second each are reduced to their aggregates.
#define ARITHMETIC_BENCHMARK(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true)

  ARITHMETIC_BENCHMARK(Library_AddTwoImages);
  ARITHMETIC_BENCHMARK(BareItk_AddTwoImages);
  ARITHMETIC_BENCHMARK(Library_Sqrt);
  ARITHMETIC_BENCHMARK(BareItk_Sqrt);
} // namespace

BENCHMARK_MAIN();
