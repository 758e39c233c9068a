#ifndef VEXOPARALLELITEMS_H
#define VEXOPARALLELITEMS_H

#include <itkMultiThreaderBase.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

namespace vexo
{
  /** The number of items run at once by ParallelItems: one per thread of ITK's multithreader. */
  inline std::size_t ParallelBatchSize()
  {
    return std::max<std::size_t>(1, itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads());
  }

  /**
   * Runs `work(i)` for every i in [first, last) on ITK's multithreader and returns when all have
   * run. Items must be independent: each writes only its own results, which the caller combines
   * afterwards in item order, so that no value depends on the number of threads. An exception of an
   * item is kept and, once every item has run, the one of the lowest item is thrown again.
   * `work` must not itself use ITK's multithreader (its pool would wait on itself).
   */
  template <typename TWork>
  void ParallelItems(std::size_t first, std::size_t last, TWork work)
  {
    if (last <= first)
      return;
    std::vector<std::exception_ptr> failures(last - first);
    auto threader = itk::MultiThreaderBase::New();
    threader->ParallelizeArray(
      first,
      last,
      [&](itk::SizeValueType i) {
        try
        {
          work(static_cast<std::size_t>(i));
        }
        catch (...)
        {
          failures[i - first] = std::current_exception();
        }
      },
      nullptr);
    for (const std::exception_ptr &failure : failures)
      if (failure)
        std::rethrow_exception(failure);
  }
} // namespace vexo

#endif
