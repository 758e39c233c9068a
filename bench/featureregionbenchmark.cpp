// Time and peak heap of every global-feature class on a generated 512x512x300 short volume with
// ball masks of 1e4, 1e5 and 1e6 voxels, one class at a time and all classes together, against one
// pass over the masked voxels. A class that lands is added with one line in FeatureClasses(). The
// density class's line on standard output ("Initialize Q ") is kept out of the report.
//
//   VexoFeatureRegionBenchmark [--benchmark_filter=...]
//
// "warm": the same image and mask call after call, as the classes of one run follow each other;
// the mask's bounding box and the image's range are then known. "cold": image and mask are marked
// modified before every call, so each call also reads the whole mask and the whole image once.
// Counters: "x_pass" is the time over that of one pass over the masked voxels (summing them inside
// the mask's bounding box), "peak_MiB" the largest heap growth of one call (every malloc counted),
// "voxels" the mask's voxel count.

#include <itkMultiThreaderBase.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "vexogifcooccurencematrix.h"
#include "vexogifcurvaturestatistic.h"
#include "vexogifcooccurencematrix2.h"
#include "vexogiffirstordernumericstatistics.h"
#include "vexogiffirstorderstatistics.h"
#include "vexogiffirstorderhistogramstatistics.h"
#include "vexogifgreyleveldistancezone.h"
#include "vexogifgreylevelrunlength.h"
#include "vexogifgreylevelsizezone.h"
#include "vexogifimagedescriptionfeatures.h"
#include "vexogifintensityvolumehistogramfeatures.h"
#include "vexogiflocalintensity.h"
#include "vexogifneighbourhoodgreyleveldifference.h"
#include "vexogifneighbourhoodgreytonedifferencefeatures.h"
#include "vexogifneighbouringgreyleveldependencefeatures.h"
#include "vexogifvolumetricdensitystatistics.h"
#include "vexogifvolumetricstatistics.h"
#include "benchctvolume.h"
#include "vexoimageaccessor.h"
#include "vexoimagebridgeinstances.h"

// Heap in use and its peak, counted by replacing the C library's allocation functions for the whole
// program (ITK, Eigen and the C++ allocator all end up here).
namespace heap
{
  std::atomic<std::int64_t> inUse{0};
  std::atomic<std::int64_t> peak{0};

  inline void Grow(void *p)
  {
    if (p == nullptr)
      return;
    const std::int64_t now = inUse += static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed))
    {
    }
  }

  inline void Shrink(void *p)
  {
    if (p != nullptr)
      inUse -= static_cast<std::int64_t>(malloc_usable_size(p));
  }
} // namespace heap

extern "C"
{
  void *__libc_malloc(size_t);
  void *__libc_calloc(size_t, size_t);
  void *__libc_realloc(void *, size_t);
  void *__libc_memalign(size_t, size_t);
  void __libc_free(void *);

  void *malloc(size_t n)
  {
    void *p = __libc_malloc(n);
    heap::Grow(p);
    return p;
  }
  void *calloc(size_t n, size_t size)
  {
    void *p = __libc_calloc(n, size);
    heap::Grow(p);
    return p;
  }
  void *realloc(void *old, size_t n)
  {
    heap::Shrink(old);
    void *p = __libc_realloc(old, n);
    heap::Grow(p != nullptr || n == 0 ? p : old);
    return p;
  }
  void free(void *p)
  {
    heap::Shrink(p);
    __libc_free(p);
  }
  void *memalign(size_t alignment, size_t n)
  {
    void *p = __libc_memalign(alignment, n);
    heap::Grow(p);
    return p;
  }
  void *aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
  int posix_memalign(void **out, size_t alignment, size_t n)
  {
    *out = memalign(alignment, n);
    return *out == nullptr ? 12 /* ENOMEM */ : 0;
  }
}

namespace
{
  using Feature = vexo::AbstractGlobalImageFeature;

  struct FeatureClass
  {
    const char *name;
    std::function<Feature::Pointer()> make;
  };

  template <class TFeature>
  Feature::Pointer Make()
  {
    return TFeature::New().GetPointer();
  }

  // One line per feature class.
  const std::vector<FeatureClass> &FeatureClasses()
  {
    static const std::vector<FeatureClass> classes = {
      {"FirstOrder", Make<vexo::GIFFirstOrderStatistics>},
      {"FirstOrderNumeric", Make<vexo::GIFFirstOrderNumericStatistics>},
      {"Cooccurence2", Make<vexo::GIFCooccurenceMatrix2>},
      {"RunLength", Make<vexo::GIFGreyLevelRunLength>},
      {"DeprecatedCooccurence", Make<vexo::GIFCooccurenceMatrix>},
      {"ImageDescription", Make<vexo::GIFImageDescriptionFeatures>},
      {"FirstOrderHistogram", Make<vexo::GIFFirstOrderHistogramStatistics>},
      {"GreyLevelDifference", Make<vexo::GIFNeighbourhoodGreyLevelDifference>},
      {"Dependence", Make<vexo::GIFNeighbouringGreyLevelDependenceFeature>},
      {"SizeZone", Make<vexo::GIFGreyLevelSizeZone>},
      {"DistanceZone", Make<vexo::GIFGreyLevelDistanceZone>},
      {"LocalIntensity", Make<vexo::GIFLocalIntensity>},
      {"IntensityVolumeHistogram", Make<vexo::GIFIntensityVolumeHistogramFeatures>},
      {"GreyToneDifference", Make<vexo::GIFNeighbourhoodGreyToneDifferenceFeatures>},
      {"Volumetric", Make<vexo::GIFVolumetricStatistics>},
      {"Curvature", Make<vexo::GIFCurvatureStatistic>},
      {"VolumeDensity", Make<vexo::GIFVolumetricDensityStatistics>},
    };
    return classes;
  }

  constexpr unsigned int Size[3] = {512, 512, 300};
  constexpr double MaskVoxels[] = {1e4, 1e5, 1e6};

  using benchsupport::Ball;

  vexo::Image::Pointer MakeVolume() { return benchsupport::CtLikeVolume(Size); }

  Ball MakeBall(double voxels) { return benchsupport::BallMask(Size, voxels); }

  vexo::Image::Pointer Volume()
  {
    static const vexo::Image::Pointer volume = MakeVolume();
    return volume;
  }

  const Ball &Balls(std::size_t which)
  {
    static const std::vector<Ball> balls = [] {
      std::vector<Ball> made;
      for (double voxels : MaskVoxels)
        made.push_back(MakeBall(voxels));
      return made;
    }();
    return balls[which];
  }

  /** The reference: one pass over the masked voxels, summing them inside the mask's bounding box. */
  double MaskedPass(const Ball &ball)
  {
    vexo::ImageReadAccessor image(vexo::Image::ConstPointer(Volume().GetPointer()));
    vexo::ImageReadAccessor mask(vexo::Image::ConstPointer(ball.mask.GetPointer()));
    const auto *voxels = static_cast<const short *>(image.GetData());
    const auto *inside = static_cast<const unsigned char *>(mask.GetData());
    double sum = 0.0;
    for (std::size_t z = ball.low[2]; z <= ball.high[2]; ++z)
      for (std::size_t y = ball.low[1]; y <= ball.high[1]; ++y)
      {
        const std::size_t row = (z * Size[1] + y) * Size[0];
        for (std::size_t x = ball.low[0]; x <= ball.high[0]; ++x)
          if (inside[row + x] != 0)
            sum += voxels[row + x];
      }
    return sum;
  }

  /** The reference pass's time in seconds: the fastest of 20 runs. */
  double MaskedPassSeconds(std::size_t which)
  {
    static std::vector<double> seconds(std::size(MaskVoxels), 0.0);
    if (seconds[which] == 0.0)
    {
      double best = 1e30;
      for (int run = 0; run < 20; ++run)
      {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(MaskedPass(Balls(which)));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      seconds[which] = best;
    }
    return seconds[which];
  }

  /** Runs `work` as the benchmark's iterations and sets the counters. */
  template <typename TWork>
  void Measure(benchmark::State &state, std::size_t which, bool cold, TWork work)
  {
    const Ball &ball = Balls(which);
    const vexo::Image::Pointer image = Volume();
    std::int64_t peak = 0;
    std::ostringstream sink;
    std::streambuf *const out = std::cout.rdbuf(sink.rdbuf());
    for (auto _ : state)
    {
      if (cold)
      {
        image->Modified();
        ball.mask->Modified();
      }
      const std::int64_t before = heap::inUse.load();
      heap::peak = before;
      work(image, ball.mask);
      peak = std::max(peak, heap::peak.load() - before);
      sink.str("");
    }
    std::cout.rdbuf(out);
    state.counters["x_pass"] = benchmark::Counter(MaskedPassSeconds(which),
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = double(peak) / (1024.0 * 1024.0);
    state.counters["voxels"] = double(ball.voxels);
  }

  std::string MaskName(std::size_t which)
  {
    const char *names[] = {"1e4", "1e5", "1e6"};
    return names[which];
  }

  void RegisterAll()
  {
    for (std::size_t which = 0; which < std::size(MaskVoxels); ++which)
    {
      benchmark::RegisterBenchmark(("MaskedPass/" + MaskName(which)).c_str(),
                                   [which](benchmark::State &state) {
                                     for (auto _ : state)
                                       benchmark::DoNotOptimize(MaskedPass(Balls(which)));
                                     state.counters["voxels"] = double(Balls(which).voxels);
                                   })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
      for (const bool cold : {false, true})
      {
        const std::string suffix = "/" + MaskName(which) + (cold ? "/cold" : "/warm");
        for (const FeatureClass &featureClass : FeatureClasses())
          benchmark::RegisterBenchmark((featureClass.name + suffix).c_str(),
                                       [which, cold, featureClass](benchmark::State &state) {
                                         const Feature::Pointer feature = featureClass.make();
                                         Measure(state, which, cold, [&](const auto &image, const auto &mask) {
                                           benchmark::DoNotOptimize(feature->CalculateFeatures(image, mask));
                                         });
                                       })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("AllClasses" + suffix).c_str(),
                                     [which, cold](benchmark::State &state) {
                                       std::vector<Feature::Pointer> features;
                                       for (const FeatureClass &featureClass : FeatureClasses())
                                         features.push_back(featureClass.make());
                                       Measure(state, which, cold, [&](const auto &image, const auto &mask) {
                                         for (const Feature::Pointer &feature : features)
                                           benchmark::DoNotOptimize(feature->CalculateFeatures(image, mask));
                                       });
                                     })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      }
    }
  }
} // namespace

int main(int argc, char **argv)
{
  // The volume and the masks are made before timing starts.
  Volume();
  Balls(0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::AddCustomContext("ITK threads", std::to_string(itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads()));
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
