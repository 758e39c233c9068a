// Inverting a 128^3 displacement field, 20 iterations and stop value 0 as every inversion of the
// registration framework: field by field (ITK's IterativeInverseDisplacementFieldImageFilter behind
// the field-by-field functor, the yardstick) and by model (the framework's iterative source behind
// the field-by-model functor, with the field's transform as the model), each on one thread and on
// all of ITK's threads. The counter "voxels_per_s" is the throughput.
//
//   ORVFieldInversionBenchmark [--benchmark_repetitions=3]

#include "orvfieldbyfieldinversionfunctor.h"
#include "orvfieldbymodelinversionfunctor.h"
#include "orvprecachedregistrationkernel.h"

#include <itkMultiThreaderBase.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
  constexpr unsigned int Size = 128;

  using Transform = itk::GenericVectorFieldTransform<double, 3, 3>;
  using Field = Transform::DisplacementFieldType;
  using Kernel = orv::core::PreCachedRegistrationKernel<3, 3>;
  using Descriptor = orv::core::FieldRepresentationDescriptor<3>;

  /** A smooth field of up to about 2.5 mm at spacing 1, whose inverse exists everywhere. */
  Field::Pointer SmoothField()
  {
    auto field = Field::New();
    Field::SizeType size;
    size.Fill(Size);
    field->SetRegions(size);
    field->Allocate();
    for (itk::ImageRegionIteratorWithIndex<Field> it(field, field->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      const auto &index = it.GetIndex();
      Field::PixelType u;
      u[0] = 1.5 * std::sin(index[1] / 17.0) + 0.4 * std::cos(index[2] / 11.0);
      u[1] = 1.2 * std::cos(index[0] / 13.0) * std::sin(index[2] / 23.0);
      u[2] = 0.9 * std::sin((index[0] + index[1]) / 19.0);
      it.Set(u);
    }
    return field;
  }

  const Kernel::Pointer &SharedKernel()
  {
    static const Kernel::Pointer kernel = [] {
      auto transform = Transform::New();
      transform->SetDisplacementField(SmoothField());
      auto k = Kernel::New();
      k->setTransformModel(transform);
      return k;
    }();
    return kernel;
  }

  /** ITK's filters take their work units from the global default when they are created. The
   *  thread pool takes its size from it when it is first used, so it is made here with all threads
   *  before any benchmark lowers the default. */
  class ThreadCount
  {
  public:
    explicit ThreadCount(bool all) : m_Saved(itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads())
    {
      static const auto pool = itk::MultiThreaderBase::New();
      (void)pool;
      if (!all)
        itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(1);
    }
    ~ThreadCount() { itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(m_Saved); }

  private:
    const itk::ThreadIdType m_Saved;
  };

  template <class TFunctor>
  void Invert(benchmark::State &state, const TFunctor &functor)
  {
    const ThreadCount threads(state.range(0) != 0);
    state.counters["threads"] = static_cast<double>(itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads());
    for (auto _ : state)
    {
      const auto inverse = functor.generateTransform();
      benchmark::DoNotOptimize(inverse->GetDisplacementField()->GetBufferPointer());
    }
    state.counters["voxels_per_s"] =
      benchmark::Counter(static_cast<double>(Size) * Size * Size * state.iterations(), benchmark::Counter::kIsRate);
  }

  void FieldByField(benchmark::State &state)
  {
    const Kernel::Pointer &kernel = SharedKernel();
    auto functor = orv::core::functors::FieldByFieldInversionFunctor<3, 3>::New(kernel, kernel->getLargestPossibleRepresentation());
    Invert(state, *functor);
  }

  void FieldByModel(benchmark::State &state)
  {
    const Kernel::Pointer &kernel = SharedKernel();
    auto functor = orv::core::functors::FieldByModelInversionFunctor<3, 3>::New(kernel->getTransformModel(),
                                                                              kernel->getLargestPossibleRepresentation());
    Invert(state, *functor);
  }
} // namespace

// Argument 0: one thread; 1: all threads.
BENCHMARK(FieldByField)->ArgName("all_threads")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(FieldByModel)->ArgName("all_threads")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
