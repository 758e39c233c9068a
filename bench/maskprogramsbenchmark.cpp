// The X-ray projections and the skull-mask growth beside their ITK yardsticks, and VexoCLSkullMask
// as a whole process, on a 512 x 512 x 400 short volume: an ellipsoid head of 100 over about 40 %
// of it in a background of 0, and a second image of the same shape (120 inside).
//
// - XRay/Computation: vexo::ComputeXRayProjections of the short volume with the head as its mask
//   (six sums, the mask's conversion and the six small files included); XRay/ItkSumProjection:
//   itk::SumProjectionImageFilter along the three axes of the same volume given as double.
// - SkullGrowth/Library/k: vexo::skullmask::HeadMask over k double images from corner (0, 0, 0);
//   SkullGrowth/Itk/k: itk::ConnectedThresholdImageFilter (face neighbours, same seed, upper bound
//   the largest double below 35) on the image, for two images on their minimum from
//   itk::MinimumImageFilter (timed with it). The first run checks that both grow the same set.
// - SkullMaskProgram/k: VexoCLSkullMask run as a user runs it on k NRRD files, wall time and peak
//   resident memory of the child, beside what the growth needs to hold (one double volume per image
//   and the unsigned short working mask).
// ITK runs on 8 threads. Each benchmark is one run, repeated 3 times; the medians are the figures.
//
//   VexoMaskProgramsBenchmark --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include <itkConnectedThresholdImageFilter.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkMinimumImageFilter.h>
#include <itkMultiThreaderBase.h>
#include <itkSumProjectionImageFilter.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "benchpeakmemory.h"
#include "skullmaskgrowth.h"
#include "vexoimagebridgeinstances.h"
#include "xrayprojections.h"

extern char **environ;

namespace
{
  namespace fs = std::filesystem;
  using ShortVolume = itk::Image<short, 3>;
  using DoubleVolume = itk::Image<double, 3>;
  using MaskVolume = itk::Image<unsigned char, 3>;
  using Projection = itk::Image<double, 2>;

  /** The head: the ellipsoid of semi-axes 0.914 times the half sizes (0.914^3 x pi / 6 = 40 %). */
  template <typename ImageType>
  typename ImageType::Pointer Head(typename ImageType::PixelType inside)
  {
    auto image = ImageType::New();
    image->SetRegions(typename ImageType::SizeType{{512, 512, 400}});
    image->Allocate();
    const double centre[3] = {255.5, 255.5, 199.5};
    const double semiAxes[3] = {0.914 * 256, 0.914 * 256, 0.914 * 200};
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      double r = 0.0;
      for (unsigned int k = 0; k < 3; ++k)
      {
        const double d = (it.GetIndex()[k] - centre[k]) / semiAxes[k];
        r += d * d;
      }
      it.Set(r <= 1.0 ? inside : 0);
    }
    return image;
  }

  template <typename ImageType>
  vexo::Image::Pointer Toolkit(const ImageType *image)
  {
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image, result);
    return result;
  }

  /** Raw NRRD, so that the program's reading holds no decompression buffer. */
  void WriteUncompressed(const ShortVolume *image, const std::string &path)
  {
    auto writer = itk::ImageFileWriter<ShortVolume>::New();
    writer->SetInput(image);
    writer->SetFileName(path);
    writer->UseCompressionOff();
    writer->Update();
  }

  struct Inputs
  {
    fs::path folder = fs::temp_directory_path() / "vexo-maskprograms-benchmark";
    ShortVolume::Pointer ct = Head<ShortVolume>(100);
    DoubleVolume::Pointer ctDouble = Head<DoubleVolume>(100.0);
    DoubleVolume::Pointer secondDouble = Head<DoubleVolume>(120.0);
    vexo::Image::Pointer mask = Toolkit(Head<MaskVolume>(1).GetPointer());
    std::vector<std::string> files;
    double headFraction = 0.0;
    Inputs()
    {
      fs::create_directories(folder);
      files = {(folder / "head.nrrd").string(), (folder / "second.nrrd").string()};
      WriteUncompressed(ct.GetPointer(), files[0]);
      WriteUncompressed(Head<ShortVolume>(120).GetPointer(), files[1]);
      const auto n = ct->GetLargestPossibleRegion().GetNumberOfPixels();
      headFraction = static_cast<double>(std::count(ct->GetBufferPointer(), ct->GetBufferPointer() + n, short(100))) / n;
    }
    ~Inputs() { fs::remove_all(folder); }
  };

  Inputs &GetInputs()
  {
    static Inputs inputs;
    return inputs;
  }

  /** Times `run` and reports its largest peak memory and the head's share of the volume. */
  template <typename F>
  void RunMeasured(benchmark::State &state, F &&run)
  {
    benchsupport::RunMeasured(state, std::forward<F>(run));
    state.counters["head_fraction"] = GetInputs().headFraction;
  }

  // --- X-ray projections -------------------------------------------------------------------------

  void XRay_Computation(benchmark::State &state)
  {
    Inputs &in = GetInputs();
    const std::string prefix = (in.folder / "x_").string();
    RunMeasured(state, [&] { vexo::ComputeXRayProjections(in.ct.GetPointer(), in.mask, prefix, {false, -1024.0f}); });
  }

  void XRay_ItkSumProjection(benchmark::State &state)
  {
    Inputs &in = GetInputs();
    RunMeasured(state, [&] {
      for (unsigned int axis = 0; axis < 3; ++axis)
      {
        auto sum = itk::SumProjectionImageFilter<DoubleVolume, Projection>::New();
        sum->SetInput(in.ctDouble);
        sum->SetProjectionDimension(axis);
        sum->Update();
        benchmark::DoNotOptimize(sum->GetOutput()->GetBufferPointer());
      }
    });
  }

  // --- Skull-mask growth -------------------------------------------------------------------------

  std::vector<const DoubleVolume *> Images(int count)
  {
    Inputs &in = GetInputs();
    std::vector<const DoubleVolume *> images = {in.ctDouble.GetPointer()};
    if (count > 1)
      images.push_back(in.secondDouble.GetPointer());
    return images;
  }

  const vexo::skullmask::MaskType::IndexType Seed = {{0, 0, 0}};

  itk::Image<unsigned char, 3>::Pointer ItkGrowth(int count)
  {
    const std::vector<const DoubleVolume *> images = Images(count);
    DoubleVolume::Pointer minimum = const_cast<DoubleVolume *>(images[0]);
    if (count > 1)
    {
      auto lowest = itk::MinimumImageFilter<DoubleVolume, DoubleVolume, DoubleVolume>::New();
      lowest->SetInput1(images[0]);
      lowest->SetInput2(images[1]);
      lowest->Update();
      minimum = lowest->GetOutput();
    }
    auto grow = itk::ConnectedThresholdImageFilter<DoubleVolume, itk::Image<unsigned char, 3>>::New();
    grow->SetInput(minimum);
    grow->SetLower(std::numeric_limits<double>::lowest());
    grow->SetUpper(std::nextafter(vexo::skullmask::Threshold, 0.0));
    grow->SetConnectivity(itk::ConnectedThresholdImageFilterEnums::Connectivity::FaceConnectivity);
    grow->AddSeed(Seed);
    grow->SetReplaceValue(1);
    grow->Update();
    return grow->GetOutput();
  }

  /** Both grow the same background: the library's 0s are ITK's 1s. */
  void CheckSameGrowth(int count)
  {
    static bool checked[3] = {false, false, false};
    if (checked[count])
      return;
    checked[count] = true;
    const auto library = vexo::skullmask::HeadMask(Images(count), Seed);
    const auto itk = ItkGrowth(count);
    const auto n = itk->GetLargestPossibleRegion().GetNumberOfPixels();
    for (itk::SizeValueType k = 0; k < n; ++k)
      if ((library->GetBufferPointer()[k] == 0) != (itk->GetBufferPointer()[k] == 1))
        throw std::runtime_error("the library and ITK grow different sets at voxel " + std::to_string(k));
  }

  void SkullGrowth_Library(benchmark::State &state)
  {
    const int count = static_cast<int>(state.range(0));
    CheckSameGrowth(count);
    RunMeasured(state, [&] { benchmark::DoNotOptimize(vexo::skullmask::HeadMask(Images(count), Seed)->GetBufferPointer()); });
  }

  void SkullGrowth_Itk(benchmark::State &state)
  {
    const int count = static_cast<int>(state.range(0));
    CheckSameGrowth(count);
    RunMeasured(state, [&] { benchmark::DoNotOptimize(ItkGrowth(count)->GetBufferPointer()); });
  }

  // --- The program as a whole process --------------------------------------------------------------

  void SkullMaskProgram(benchmark::State &state)
  {
    Inputs &in = GetInputs();
    const int count = static_cast<int>(state.range(0));
    // Through /usr/bin/time: a child spawned from this process would report this process's
    // resident size as its own peak.
    const fs::path report = in.folder / "peak.txt";
    std::vector<std::string> arguments = {"/usr/bin/time", "-f", "%M", "-o", report.string(), SKULL_MASK_PROGRAM, "-i"};
    for (int k = 0; k < count; ++k)
      arguments.push_back(in.files[k]);
    arguments.push_back("-m");
    arguments.push_back((in.folder / "skull.nrrd").string());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);

    double peakMiB = 0.0;
    for (auto _ : state)
    {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      const auto start = std::chrono::steady_clock::now();
      pid_t child = 0;
      if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start the program");
      int status = 0;
      ::waitpid(child, &status, 0);
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      posix_spawn_file_actions_destroy(&actions);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the program failed");
      std::ifstream kib(report);
      double peakKiB = 0.0;
      kib >> peakKiB;
      peakMiB = std::max(peakMiB, peakKiB / 1024.0);
    }
    const double voxels = static_cast<double>(in.ct->GetLargestPossibleRegion().GetNumberOfPixels());
    const double heldMiB = voxels * (8.0 * count + 2.0) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peakMiB;
    state.counters["held_MiB"] = heldMiB;
    state.counters["peak_over_held"] = peakMiB / heldMiB;
  }

  const bool threads = [] {
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(8);
    return true;
  }();
} // namespace

BENCHMARK(XRay_Computation)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(XRay_ItkSumProjection)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SkullGrowth_Library)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SkullGrowth_Itk)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SkullMaskProgram)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
