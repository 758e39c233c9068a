#ifndef VEXOFORESTTHREADS_H
#define VEXOFORESTTHREADS_H

#include <atomic>
#include <functional>

#include <Eigen/Dense>

namespace vexo
{
  namespace detail
  {
    /** The trees one thread grows: trees first .. first + count - 1 of the forest. */
    struct TreeShare
    {
      int first = 0;
      int count = 0;
    };
    /** Thread t of T grows treeCount / T trees; thread 0 also the remaining treeCount mod T, and its
     *  trees come first. A negative tree count gives no trees. */
    TreeShare ShareOfTrees(int treeCount, unsigned thread, unsigned threads);

    /** Rows begin .. end - 1, predicted together. */
    struct RowBlock
    {
      Eigen::Index begin = 0;
      Eigen::Index end = 0;
    };

    /** The rows 0 .. rows - 1 cut into consecutive blocks of `blockRows` (the last one shorter),
     *  handed out in order to whichever thread asks next, so that a thread slowed down by deep
     *  trees or a busy core takes fewer blocks instead of holding the others up. */
    class RowBlockQueue
    {
    public:
      RowBlockQueue(Eigen::Index rows, Eigen::Index blockRows);
      /** The next block no thread has taken; an empty block once every row is handed out. Safe to
       *  call from several threads at once. */
      RowBlock Take();

    private:
      const Eigen::Index m_Rows;
      const Eigen::Index m_BlockRows;
      std::atomic<Eigen::Index> m_Next{0};
    };

    /** The block size of a prediction of `rows` rows on `threads` threads: two blocks per thread,
     *  so that a thread held up takes one block less, but between 1024 and 32768 rows. A block
     *  passes through the trees one after the other, and each pass loads the tree into the
     *  thread's cache: fewer, longer blocks predict faster (about 1.3x from 6250 to 50000 rows),
     *  so no more blocks than balance needs. */
    Eigen::Index PredictionBlockRows(Eigen::Index rows, unsigned threads);

    /** The number of threads training and prediction run on: ITK's global default. */
    unsigned ForestThreadCount();

    /** Runs body(thread, threads) once on every thread of one single-method execution of ITK's
     *  multithreader with ForestThreadCount() threads, and returns when all have ended.
     *  The first exception a body throws is rethrown then. */
    void RunOnForestThreads(const std::function<void(unsigned thread, unsigned threads)> &body);
  } // namespace detail
} // namespace vexo

#endif
