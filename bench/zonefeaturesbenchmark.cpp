// Time and peak memory of the dependence, size-zone and distance-zone classes on a generated
// 256x256x128 float volume inside ball masks of about 125k and 1M voxels, on two textures: noise over
// 32 levels (many small zones) and a constant (one zone of the whole ball). The dependence class runs at
// range 1 and 2. "peak_MB" is the largest resident memory above what was in use before the case.
// The "box" cases run on the image and mask cut to the ball's bounding box grown by two voxels, which
// gives the same values: they show the part of the time that follows the mask.
//
//   VexoZoneFeaturesBenchmark [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <quolog.h>

#include <itkImageRegionConstIterator.h>
#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkImageRegionIterator.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "benchpeakmemory.h"
#include "vexogifgreyleveldistancezone.h"
#include "vexogifgreylevelsizezone.h"
#include "vexogifneighbouringgreyleveldependencefeatures.h"
#include "vexoimagecast.h"

namespace
{
  constexpr unsigned int SizeX = 256, SizeY = 256, SizeZ = 128;
  using Volume = itk::Image<float, 3>;
  using MaskVolume = itk::Image<unsigned char, 3>;

  enum Texture
  {
    Noise,
    Constant
  };

  vexo::Image::Pointer MakeVolume(Texture texture)
  {
    auto volume = Volume::New();
    volume->SetRegions(itk::Size<3>{{SizeX, SizeY, SizeZ}});
    volume->Allocate();
    std::mt19937 random(1);
    std::uniform_int_distribution<int> level(0, 31);
    float *voxel = volume->GetBufferPointer();
    for (std::size_t k = 0, n = volume->GetLargestPossibleRegion().GetNumberOfPixels(); k < n; ++k)
      voxel[k] = texture == Noise ? static_cast<float>(level(random)) : 100.f;
    vexo::Image::Pointer image;
    vexo::ItkImageToVexoImage(volume.GetPointer(), image);
    return image;
  }

  /** A ball of the given radius in the middle of the volume. */
  vexo::Image::Pointer MakeBall(double radius)
  {
    auto mask = MaskVolume::New();
    mask->SetRegions(itk::Size<3>{{SizeX, SizeY, SizeZ}});
    mask->Allocate();
    unsigned char *voxel = mask->GetBufferPointer();
    for (unsigned int z = 0; z < SizeZ; ++z)
      for (unsigned int y = 0; y < SizeY; ++y)
        for (unsigned int x = 0; x < SizeX; ++x)
        {
          const double dx = x - SizeX / 2.0 + 0.5, dy = y - SizeY / 2.0 + 0.5, dz = z - SizeZ / 2.0 + 0.5;
          *voxel++ = dx * dx + dy * dy + dz * dz <= radius * radius ? 1 : 0;
        }
    vexo::Image::Pointer image;
    vexo::ItkImageToVexoImage(mask.GetPointer(), image);
    return image;
  }

  const vexo::Image::Pointer &Image(Texture texture)
  {
    static const vexo::Image::Pointer noise = MakeVolume(Noise);
    static const vexo::Image::Pointer constant = MakeVolume(Constant);
    return texture == Noise ? noise : constant;
  }

  /** Ball masks of 124,600 and 1,000,000 voxels (radius 31 and 62.035). */
  const vexo::Image::Pointer &Ball(bool large)
  {
    static const vexo::Image::Pointer small = MakeBall(31.0);
    static const vexo::Image::Pointer big = MakeBall(62.035);
    return large ? big : small;
  }

  /** `image` over `region`, as a toolkit image of its own. */
  template <class TImage>
  vexo::Image::Pointer Cut(const vexo::Image::Pointer &image, const typename TImage::RegionType &region)
  {
    const auto whole = vexo::ToItkImage<TImage>(static_cast<const vexo::Image *>(image.GetPointer()));
    auto part = TImage::New();
    part->SetRegions(region.GetSize());
    part->Allocate();
    itk::ImageRegionConstIterator<TImage> from(whole, region);
    itk::ImageRegionIterator<TImage> to(part, part->GetLargestPossibleRegion());
    for (; !from.IsAtEnd(); ++from, ++to)
      to.Set(from.Get());
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(part.GetPointer(), result);
    return result;
  }

  /** The image and mask of a case, whole or cut to the mask's bounding box grown by two voxels. */
  std::pair<vexo::Image::Pointer, vexo::Image::Pointer> Inputs(Texture texture, bool large, bool box)
  {
    if (!box)
      return {Image(texture), Ball(large)};
    static std::map<std::pair<Texture, bool>, std::pair<vexo::Image::Pointer, vexo::Image::Pointer>> cut;
    auto found = cut.find({texture, large});
    if (found != cut.end())
      return found->second;
    const auto mask = vexo::ToItkImage<MaskVolume>(static_cast<const vexo::Image *>(Ball(large).GetPointer()));
    itk::Index<3> low, high;
    low.Fill(std::numeric_limits<itk::IndexValueType>::max());
    high.Fill(std::numeric_limits<itk::IndexValueType>::min());
    for (itk::ImageRegionConstIteratorWithIndex<MaskVolume> it(mask, mask->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      if (it.Get() != 0)
        for (unsigned int axis = 0; axis < 3; ++axis)
        {
          low[axis] = std::min(low[axis], it.GetIndex()[axis] - 2);
          high[axis] = std::max(high[axis], it.GetIndex()[axis] + 2);
        }
    MaskVolume::RegionType region;
    region.SetIndex(low);
    for (unsigned int axis = 0; axis < 3; ++axis)
      region.SetSize(axis, static_cast<itk::SizeValueType>(high[axis] - low[axis] + 1));
    region.Crop(mask->GetLargestPossibleRegion());
    return cut[{texture, large}] = {Cut<Volume>(Image(texture), region), Cut<MaskVolume>(Ball(large), region)};
  }

  template <class TFeature>
  void BM_Zone(benchmark::State &state, Texture texture, bool large, bool box, double range)
  {
    const auto [image, mask] = Inputs(texture, large, box);
    auto feature = TFeature::New();
    if constexpr (std::is_same_v<TFeature, vexo::GIFNeighbouringGreyLevelDependenceFeature>)
      feature->SetRange(range);
    benchsupport::PeakMemory memory;
    memory.Start();
    for (auto _ : state)
      benchmark::DoNotOptimize(feature->CalculateFeatures(image, mask));
    memory.Stop();
    state.counters["peak_MB"] = memory.GetPeakMiB();
    const auto typedMask = vexo::ToItkImage<MaskVolume>(static_cast<const vexo::Image *>(mask.GetPointer()));
    double voxels = 0;
    for (std::size_t k = 0, n = typedMask->GetLargestPossibleRegion().GetNumberOfPixels(); k < n; ++k)
      voxels += typedMask->GetBufferPointer()[k];
    state.counters["mask_voxels"] = voxels;
  }

  template <class TFeature>
  void Register(const std::string &name, double range)
  {
    for (const bool box : {false, true})
      for (const Texture texture : {Noise, Constant})
        for (const bool large : {false, true})
          benchmark::RegisterBenchmark(
            (name + (texture == Noise ? "/noise" : "/constant") + (large ? "/1M" : "/125k") + (box ? "/box" : "")).c_str(),
            [=](benchmark::State &state) { BM_Zone<TFeature>(state, texture, large, box, range); })
            ->Unit(benchmark::kMillisecond);
  }
} // namespace

int main(int argc, char **argv)
{
  // A fixed threshold keeps large buffers in their own mappings, returned to the system when freed, so that
  // each case's peak starts from the same use.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // The classes' progress lines would fill the report.
  quolog::SetMinimumLevel(quolog::Warn);
  Register<vexo::GIFNeighbouringGreyLevelDependenceFeature>("Dependence/range1", 1);
  Register<vexo::GIFNeighbouringGreyLevelDependenceFeature>("Dependence/range2", 2);
  Register<vexo::GIFGreyLevelSizeZone>("SizeZone", 1);
  Register<vexo::GIFGreyLevelDistanceZone>("DistanceZone", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  // The volumes and masks are made before the first case, outside every measurement.
  Image(Noise);
  Image(Constant);
  for (const Texture texture : {Noise, Constant})
    for (const bool large : {false, true})
      Inputs(texture, large, true);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
