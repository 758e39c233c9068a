// The two MR normalization filters of VexoCLMRUtilities on a 512 x 512 x 400 short volume with two
// ball masks of about 10^6 voxels each (unsigned char; the regions hold other values than the rest), beside the same passes written with ITK
// alone: the image's range with itk::MinimumMaximumImageCalculator, each mask cast to an int label
// image for itk::LabelStatisticsImageFilter (histograms of 256 bins, of 2048 for the quantiles),
// and one normalization pass into a new image with itk::UnaryGeneratorImageFilter. The "given int
// masks" yardsticks get their int label images made beforehand, outside the time and the peak.
// Each run reports its wall time and its peak memory: the growth of the process's resident peak
// over what was resident before it (inputs and masks are resident already).
//
//   VexoMRNormBenchmark [--benchmark_filter=...]

#include <itkCastImageFilter.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkLabelStatisticsImageFilter.h>
#include <itkMinimumMaximumImageCalculator.h>
#include <itkUnaryGeneratorImageFilter.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>

#include "benchpeakmemory.h"
#include "vexoimagebridgeinstances.h"
#include "vexomrnormlinearstatisticbasedfilter.h"
#include "vexomrnormtworegionsbasedfilter.h"

namespace
{
  using ShortVolume = itk::Image<short, 3>;
  using MaskVolume = itk::Image<unsigned char, 3>;
  using LabelVolume = itk::Image<int, 3>;
  using Statistics = itk::LabelStatisticsImageFilter<ShortVolume, LabelVolume>;

  /** Uniform values in [0, 1000), in [100, 400) inside the first mask and in [500, 900) inside the
   *  second, so that the regions differ as tissues do. */
  ShortVolume::Pointer RandomVolume(const MaskVolume *first, const MaskVolume *second)
  {
    auto image = ShortVolume::New();
    image->SetRegions(first->GetLargestPossibleRegion());
    image->Allocate();
    std::mt19937 engine(7);
    std::uniform_int_distribution<int> values(0, 999), low(100, 399), high(500, 899);
    const auto n = image->GetLargestPossibleRegion().GetNumberOfPixels();
    short *voxels = image->GetBufferPointer();
    for (itk::SizeValueType k = 0; k < n; ++k)
      voxels[k] = static_cast<short>(first->GetBufferPointer()[k] ? low(engine) : second->GetBufferPointer()[k] ? high(engine) : values(engine));
    return image;
  }

  /** A ball of radius 62 (about 10^6 voxels) around the given centre, label 1 inside, 0 outside. */
  MaskVolume::Pointer Ball(double x, double y, double z)
  {
    auto mask = MaskVolume::New();
    mask->SetRegions(MaskVolume::SizeType{{512, 512, 400}});
    mask->Allocate();
    constexpr double Radius = 62.04;
    for (itk::ImageRegionIteratorWithIndex<MaskVolume> it(mask, mask->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      const auto &i = it.GetIndex();
      const double dx = i[0] - x, dy = i[1] - y, dz = i[2] - z;
      it.Set(dx * dx + dy * dy + dz * dz <= Radius * Radius ? 1 : 0);
    }
    return mask;
  }

  LabelVolume::Pointer IntLabels(const MaskVolume *mask)
  {
    auto cast = itk::CastImageFilter<MaskVolume, LabelVolume>::New();
    cast->SetInput(mask);
    cast->Update();
    LabelVolume::Pointer labels = cast->GetOutput();
    labels->DisconnectPipeline();
    return labels;
  }

  struct Inputs
  {
    MaskVolume::Pointer itkMask1 = Ball(150, 256, 200);
    MaskVolume::Pointer itkMask2 = Ball(362, 256, 200);
    ShortVolume::Pointer itkImage = RandomVolume(itkMask1, itkMask2);
    vexo::Image::Pointer image, mask1, mask2;
    std::uint64_t voxels1 = 0, voxels2 = 0;
    Inputs()
    {
      vexo::ItkImageToVexoImage(itkImage.GetPointer(), image);
      vexo::ItkImageToVexoImage(itkMask1.GetPointer(), mask1);
      vexo::ItkImageToVexoImage(itkMask2.GetPointer(), mask2);
      const auto count = [](const MaskVolume *mask) {
        const auto n = mask->GetLargestPossibleRegion().GetNumberOfPixels();
        return static_cast<std::uint64_t>(std::count(mask->GetBufferPointer(), mask->GetBufferPointer() + n, 1));
      };
      voxels1 = count(itkMask1);
      voxels2 = count(itkMask2);
    }
  };

  Inputs &GetInputs()
  {
    static Inputs inputs;
    return inputs;
  }

  /** Times `run` and reports its largest peak memory and the mask's voxel count. */
  template <typename F>
  void RunMeasured(benchmark::State &state, F &&run)
  {
    benchsupport::RunMeasured(state, std::forward<F>(run));
    state.counters["mask_voxels"] = static_cast<double>(GetInputs().voxels1);
  }

  // --- The library -------------------------------------------------------------------------------

  void Library_TwoRegions(benchmark::State &state)
  {
    Inputs &in = GetInputs();
    RunMeasured(state, [&] {
      auto filter = vexo::MRNormTwoRegionsBasedFilter::New();
      filter->SetInput(in.image);
      filter->SetMask1(in.mask1);
      filter->SetMask2(in.mask2);
      filter->Update();
      benchmark::DoNotOptimize(filter->GetOutput());
    });
  }

  void RunLibraryLinear(benchmark::State &state, bool ignoreOutlier)
  {
    Inputs &in = GetInputs();
    RunMeasured(state, [&] {
      auto filter = vexo::MRNormLinearStatisticBasedFilter::New();
      filter->SetInput(in.image);
      filter->SetMask(in.mask1);
      filter->SetIgnoreOutlier(ignoreOutlier);
      filter->Update();
      benchmark::DoNotOptimize(filter->GetOutput());
    });
  }

  void Library_Linear(benchmark::State &state) { RunLibraryLinear(state, false); }
  void Library_LinearIgnoreOutlier(benchmark::State &state) { RunLibraryLinear(state, true); }

  // --- The ITK yardstick -------------------------------------------------------------------------

  std::pair<double, double> Range(const ShortVolume *image)
  {
    auto calculator = itk::MinimumMaximumImageCalculator<ShortVolume>::New();
    calculator->SetImage(image);
    calculator->Compute();
    return {calculator->GetMinimum(), calculator->GetMaximum()};
  }

  Statistics::Pointer RunStatistics(const ShortVolume *image, const LabelVolume *labels, int bins, double low, double high)
  {
    auto statistics = Statistics::New();
    statistics->SetInput(image);
    statistics->SetLabelInput(labels);
    statistics->SetUseHistograms(true);
    statistics->SetHistogramParameters(bins, low, high);
    statistics->Update();
    return statistics;
  }

  /** The label-1 median of an image under a mask: cast to int labels unless given. */
  double Median(const ShortVolume *image, const MaskVolume *mask, const LabelVolume *given, std::pair<double, double> range)
  {
    const LabelVolume::Pointer labels = given != nullptr ? LabelVolume::Pointer(const_cast<LabelVolume *>(given)) : IntLabels(mask);
    return RunStatistics(image, labels, 256, range.first, range.second)->GetMedian(1);
  }

  ShortVolume::Pointer Normalized(const ShortVolume *image, double offset, double scale, double low, double high, bool clamp)
  {
    auto pass = itk::UnaryGeneratorImageFilter<ShortVolume, ShortVolume>::New();
    pass->SetInput(image);
    pass->SetFunctor([=](short value) {
      double x = value;
      if (clamp)
        x = low > x ? static_cast<short>(low) : (x > high ? static_cast<short>(high) : x);
      return static_cast<short>((x - offset) / scale);
    });
    pass->Update();
    return pass->GetOutput();
  }

  void RunItkTwoRegions(benchmark::State &state, const LabelVolume *given1, const LabelVolume *given2)
  {
    Inputs &in = GetInputs();
    RunMeasured(state, [&] {
      const auto range = Range(in.itkImage);
      const double value1 = Median(in.itkImage, in.itkMask1, given1, range);
      const double value2 = Median(in.itkImage, in.itkMask2, given2, range);
      const double low = std::min(value1, value2), high = std::max(value1, value2);
      benchmark::DoNotOptimize(Normalized(in.itkImage, low, high - low, 0, 0, false)->GetBufferPointer());
    });
  }

  void RunItkLinear(benchmark::State &state, const LabelVolume *given, bool ignoreOutlier)
  {
    Inputs &in = GetInputs();
    RunMeasured(state, [&] {
      auto [low, high] = Range(in.itkImage);
      double median = 0, sigma = 0;
      {
        // The label image goes before the output is made.
        const LabelVolume::Pointer labels =
          given != nullptr ? LabelVolume::Pointer(const_cast<LabelVolume *>(given)) : IntLabels(in.itkMask1);
        if (ignoreOutlier)
        {
          const auto quantiles = RunStatistics(in.itkImage, labels, 2048, low, high)->GetHistogram(1);
          low = quantiles->Quantile(0, 0.02);
          high = quantiles->Quantile(0, 0.98);
        }
        const auto statistics = RunStatistics(in.itkImage, labels, 256, low, high);
        median = statistics->GetMedian(1);
        sigma = statistics->GetSigma(1);
      }
      benchmark::DoNotOptimize(Normalized(in.itkImage, median, sigma, low, high, ignoreOutlier)->GetBufferPointer());
    });
  }

  void Itk_TwoRegions(benchmark::State &state) { RunItkTwoRegions(state, nullptr, nullptr); }
  void Itk_Linear(benchmark::State &state) { RunItkLinear(state, nullptr, false); }
  void Itk_LinearIgnoreOutlier(benchmark::State &state) { RunItkLinear(state, nullptr, true); }

  struct GivenLabels
  {
    LabelVolume::Pointer labels1 = IntLabels(GetInputs().itkMask1);
    LabelVolume::Pointer labels2 = IntLabels(GetInputs().itkMask2);
  };

  GivenLabels &GetGivenLabels()
  {
    static GivenLabels labels;
    return labels;
  }

  void ItkGivenIntMasks_TwoRegions(benchmark::State &state)
  {
    RunItkTwoRegions(state, GetGivenLabels().labels1, GetGivenLabels().labels2);
  }
  void ItkGivenIntMasks_Linear(benchmark::State &state) { RunItkLinear(state, GetGivenLabels().labels1, false); }
  void ItkGivenIntMasks_LinearIgnoreOutlier(benchmark::State &state) { RunItkLinear(state, GetGivenLabels().labels1, true); }

#define MRNORM_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)

  MRNORM_BENCHMARK(Library_TwoRegions);
  MRNORM_BENCHMARK(Itk_TwoRegions);
  MRNORM_BENCHMARK(Library_Linear);
  MRNORM_BENCHMARK(Itk_Linear);
  MRNORM_BENCHMARK(Library_LinearIgnoreOutlier);
  MRNORM_BENCHMARK(Itk_LinearIgnoreOutlier);
  MRNORM_BENCHMARK(ItkGivenIntMasks_TwoRegions);
  MRNORM_BENCHMARK(ItkGivenIntMasks_Linear);
  MRNORM_BENCHMARK(ItkGivenIntMasks_LinearIgnoreOutlier);
} // namespace

int main(int argc, char **argv)
{
  // Large buffers in their own mappings go back to the system when freed, so each run's peak
  // starts from the same use.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  GetInputs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
