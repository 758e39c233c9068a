#include "vexoforestthreads.h"

#include <itkPlatformMultiThreader.h>

#include <exception>
#include <mutex>

namespace vexo
{
  namespace detail
  {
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

    RowBlock BlockOfRows(Eigen::Index rows, unsigned thread, unsigned threads)
    {
      RowBlock block;
      if (rows <= 0 || threads == 0)
        return block;
      const Eigen::Index each = rows / threads;
      block.begin = thread * each;
      block.end = thread + 1 == threads ? rows : block.begin + each;
      return block;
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

    void RunOnForestThreads(const std::function<void(unsigned, unsigned)> &body)
    {
      ThreadRun run;
      run.body = &body;
      auto threader = itk::PlatformMultiThreader::New();
      threader->SetNumberOfWorkUnits(itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads());
      threader->SetSingleMethod(&RunThread, &run);
      threader->SingleMethodExecute();
      if (run.error)
        std::rethrow_exception(run.error);
    }
  } // namespace detail
} // namespace vexo
