#ifndef VEXOFORESTTHREADS_H
#define VEXOFORESTTHREADS_H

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

    /** The rows one thread predicts: begin .. end - 1. */
    struct RowBlock
    {
      Eigen::Index begin = 0;
      Eigen::Index end = 0;
    };
    /** Thread t of T takes rows / T rows from t x (rows / T); the last thread also the remainder. */
    RowBlock BlockOfRows(Eigen::Index rows, unsigned thread, unsigned threads);

    /** Runs body(thread, threads) once on every thread of one single-method execution of ITK's
     *  multithreader with ITK's global default number of threads, and returns when all have ended.
     *  The first exception a body throws is rethrown then. */
    void RunOnForestThreads(const std::function<void(unsigned thread, unsigned threads)> &body);
  } // namespace detail
} // namespace vexo

#endif
