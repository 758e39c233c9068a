// 10^6 random points through a 128^3 displacement field: the registration framework's generic vector
// field transform with its null-vector-aware interpolator (the transform a field kernel maps with),
// beside ITK's DisplacementFieldTransform with its linear interpolator on the same field. The
// counter "allocations" is the number of heap allocations per mapped point (counted by this
// program's operator new): mapping a point must allocate nothing.
//
//   ORVFieldTransformBenchmark [--benchmark_repetitions=5]

#include "itkgenericvectorfieldtransform.h"
#include "itknullvectorawarelinearinterpolateimagefunction.h"

#include <itkDisplacementFieldTransform.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace
{
  std::atomic<long long> allocations{0};
}

void *operator new(std::size_t size)
{
  ++allocations;
  if (void *memory = std::malloc(size == 0 ? 1 : size))
    return memory;
  throw std::bad_alloc();
}
void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }

namespace
{
  constexpr unsigned int Size = 128;
  constexpr std::size_t PointCount = 1000000;

  using GenericTransform = itk::GenericVectorFieldTransform<double, 3, 3>;
  using ItkTransform = itk::DisplacementFieldTransform<double, 3>;
  using Field = GenericTransform::DisplacementFieldType;
  using Point = GenericTransform::InputPointType;

  /** 128^3 vectors of up to 2 mm at spacing (1, 1, 1.5). */
  Field::Pointer RandomField()
  {
    auto field = Field::New();
    field->SetRegions(Field::SizeType{{Size, Size, Size}});
    const double spacing[3] = {1.0, 1.0, 1.5};
    field->SetSpacing(spacing);
    field->Allocate();
    std::mt19937 engine(11);
    std::uniform_real_distribution<double> component(-2.0, 2.0);
    Field::PixelType *vectors = field->GetBufferPointer();
    for (std::size_t i = 0; i < static_cast<std::size_t>(Size) * Size * Size; ++i)
      for (unsigned int d = 0; d < 3; ++d)
        vectors[i][d] = component(engine);
    return field;
  }

  const Field::Pointer &SharedField()
  {
    static const Field::Pointer field = RandomField();
    return field;
  }

  /** Points over the field's extent and a little beyond (about 3 % of them outside). */
  const std::vector<Point> &Points()
  {
    static const std::vector<Point> points = [] {
      std::mt19937 engine(5);
      std::uniform_real_distribution<double> xy(-1.0, 128.0), z(-1.5, 192.0);
      std::vector<Point> result(PointCount);
      for (Point &point : result)
      {
        point[0] = xy(engine);
        point[1] = xy(engine);
        point[2] = z(engine);
      }
      return result;
    }();
    return points;
  }

  template <class TTransform>
  void MapPoints(benchmark::State &state, const TTransform &transform)
  {
    const std::vector<Point> &points = Points();
    long long counted = 0;
    for (auto _ : state)
    {
      const long long before = allocations.load();
      double sum = 0.0;
      for (const Point &point : points)
        sum += transform.TransformPoint(point)[0];
      counted += allocations.load() - before;
      benchmark::DoNotOptimize(sum);
    }
    state.counters["allocations"] = static_cast<double>(counted) / static_cast<double>(points.size() * state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(points.size() * state.iterations()));
  }

  void GenericVectorFieldTransform(benchmark::State &state)
  {
    auto transform = GenericTransform::New();
    auto interpolator = itk::orv::NULLVectorAwareLinearInterpolateImageFunction<Field, double>::New();
    transform->SetInterpolator(interpolator);
    transform->SetDisplacementField(SharedField());
    transform->UseNullPointOn();
    MapPoints(state, *transform);
  }

  void ItkDisplacementFieldTransform(benchmark::State &state)
  {
    auto transform = ItkTransform::New();
    transform->SetDisplacementField(SharedField());
    MapPoints(state, *transform);
  }
} // namespace

BENCHMARK(GenericVectorFieldTransform)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ItkDisplacementFieldTransform)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
