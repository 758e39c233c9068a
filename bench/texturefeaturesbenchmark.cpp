// Time of the texture feature classes (co-occurrence, deprecated co-occurrence, run-length) on
// Debian's sample MR volume KmeansTest_T1UCharRaw.nii.gz (unsigned char, 128x128x62) inside a mask
// of the whole volume, with each class's default settings (range 1, all 13 offsets).
// Times are wall-clock: the co-occurrence classes run their offsets on ITK's threads.
//
//   VexoTextureFeaturesBenchmark [--benchmark_filter=...]

#include <itkImageFileReader.h>

#include <benchmark/benchmark.h>

#include "vexogifcooccurencematrix.h"
#include "vexogifcooccurencematrix2.h"
#include "vexogifgreylevelrunlength.h"
#include "vexoimagecast.h"

namespace
{
  constexpr const char *SamplePath = "/usr/share/doc/insighttoolkit5-examples/examples/Data/KmeansTest_T1UCharRaw.nii.gz";

  using SampleVolume = itk::Image<unsigned char, 3>;

  struct Inputs
  {
    vexo::Image::Pointer image;
    vexo::Image::Pointer mask;
    double voxels = 0;
  };

  const Inputs &Sample()
  {
    static const Inputs inputs = [] {
      auto reader = itk::ImageFileReader<SampleVolume>::New();
      reader->SetFileName(SamplePath);
      reader->Update();
      SampleVolume::Pointer volume = reader->GetOutput();
      auto mask = SampleVolume::New();
      mask->CopyInformation(volume);
      mask->SetRegions(volume->GetLargestPossibleRegion());
      mask->Allocate();
      mask->FillBuffer(1);
      Inputs result;
      vexo::ItkImageToVexoImage(volume.GetPointer(), result.image);
      vexo::ItkImageToVexoImage(mask.GetPointer(), result.mask);
      result.voxels = static_cast<double>(volume->GetLargestPossibleRegion().GetNumberOfPixels());
      return result;
    }();
    return inputs;
  }

  template <class TFeature>
  void BM_Feature(benchmark::State &state)
  {
    const Inputs &inputs = Sample();
    auto feature = TFeature::New();
    for (auto _ : state)
      benchmark::DoNotOptimize(feature->CalculateFeatures(inputs.image, inputs.mask));
    state.counters["voxels/s"] =
      benchmark::Counter(inputs.voxels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }

  BENCHMARK_TEMPLATE(BM_Feature, vexo::GIFCooccurenceMatrix2)->Name("Cooccurence/sample")->Unit(benchmark::kMillisecond)->UseRealTime();
  BENCHMARK_TEMPLATE(BM_Feature, vexo::GIFCooccurenceMatrix)->Name("DeprecatedCooccurence/sample")->Unit(benchmark::kMillisecond)->UseRealTime();
  BENCHMARK_TEMPLATE(BM_Feature, vexo::GIFGreyLevelRunLength)->Name("RunLength/sample")->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
