/*
 * Spreads work over ITK's threads in two ways: a fixed share of trees worked out from the thread's
 * index, and row blocks drawn from a shared atomic counter. RunOnForestThreads passes a body to
 * every work unit through RunThread, which keeps the first exception in a ThreadRun on the
 * caller's stack until all units have ended. The body receives its index and the unit count, which
 * is what ShareOfTrees needs, so threads agree on their shares without talking to each other.
 */
#include "vexoforestthreads.h"

#include <itkPlatformMultiThreader.h>

#include <algorithm>
#include <exception>
#include <mutex>

namespace vexo
{
  namespace detail
  {
    // With 10 trees on 4 threads, each is 2 and the remainder 2: thread 0 gets trees 0 to 3, then
    // threads 1, 2 and 3 start at 4, 6 and 8 with two trees each. With 3 trees on 8 threads,
    // thread 0 grows all three and the others get a count of 0.
    TreeShare ShareOfTrees(int treeCount, unsigned thread, unsigned threads)
    {
      TreeShare share;
      if (treeCount <= 0 || threads == 0)
        return share;
      const unsigned total = static_cast<unsigned>(treeCount);
      const unsigned each = total / threads;
      const unsigned remainder = total % threads;
      share.count = static_cast<int>(each + (thread == 0 ? remainder : 0));
      share.first = static_cast<int>(thread == 0 ? 0 : remainder + thread * each);
      return share;
    }

    // A block size of at least 1 keeps the counter moving; with 0, Take would return the same
    // empty block for ever.
    RowBlockQueue::RowBlockQueue(Eigen::Index rows, Eigen::Index blockRows)
      : m_Rows(std::max<Eigen::Index>(rows, 0)), m_BlockRows(std::max<Eigen::Index>(blockRows, 1))
    {
    }

    // The atomic add returns the old value, so no two callers get the same begin. Relaxed order is
    // enough because the counter publishes no other data. 2500 rows in blocks of 1024 give 0-1024,
    // 1024-2048, 2048-2500, then empty blocks.
    RowBlock RowBlockQueue::Take()
    {
      RowBlock block;
      // Once past the end, m_Next only grows by one block per late caller: no overflow for any
      // realistic thread count.
      const Eigen::Index begin = m_Next.fetch_add(m_BlockRows, std::memory_order_relaxed);
      if (begin >= m_Rows)
      {
        block.begin = block.end = m_Rows;
        return block;
      }
      block.begin = begin;
      block.end = std::min(m_Rows, begin + m_BlockRows);
      return block;
    }

    Eigen::Index PredictionBlockRows(Eigen::Index rows, unsigned threads)
    {
      constexpr Eigen::Index BlocksPerThread = 2;
      constexpr Eigen::Index Smallest = 1024;
      constexpr Eigen::Index Largest = 32768;
      const Eigen::Index blocks = BlocksPerThread * std::max<Eigen::Index>(threads, 1);
      // The division rounds up: 100000 rows on 4 threads give 8 blocks of 12500. For 3000 rows the
      // quotient 375 is raised to 1024, so there are three blocks and one thread may get none.
      return std::clamp<Eigen::Index>((rows + blocks - 1) / blocks, Smallest, Largest);
    }

    namespace
    {
      struct ThreadRun
      {
        const std::function<void(unsigned, unsigned)> *body;
        std::mutex lock;
        std::exception_ptr error;
      };

      ITK_THREAD_RETURN_FUNCTION_CALL_CONVENTION RunThread(void *argument)
      {
        auto *info = static_cast<itk::MultiThreaderBase::WorkUnitInfo *>(argument);
        auto *run = static_cast<ThreadRun *>(info->UserData);
        // An exception must not leave a thread's entry function, so it is stored here and rethrown
        // on the calling thread.
        try
        {
          (*run->body)(info->WorkUnitID, info->NumberOfWorkUnits);
        }
        catch (...)
        {
          std::lock_guard<std::mutex> guard(run->lock);
          if (!run->error)
            run->error = std::current_exception();
        }
        return ITK_THREAD_RETURN_DEFAULT_VALUE;
      }
    } // namespace

    unsigned ForestThreadCount() { return itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads(); }

    void RunOnForestThreads(const std::function<void(unsigned, unsigned)> &body)
    {
      ThreadRun run;
      run.body = &body;
      auto threader = itk::PlatformMultiThreader::New();
      threader->SetNumberOfWorkUnits(ForestThreadCount());
      threader->SetSingleMethod(&RunThread, &run);
      threader->SingleMethodExecute();
      // No lock is needed here, since SingleMethodExecute returns only after the threads have
      // finished.
      if (run.error)
        std::rethrow_exception(run.error);
    }
  } // namespace detail
} // namespace vexo
