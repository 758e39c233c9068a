#ifndef ORVTESTLATCH_H
#define ORVTESTLATCH_H

// The latch between a test and the iterative test algorithm (orvtestiterativealgorithm.cpp): the
// algorithm waits before each iteration until the test lets it pass (or it is asked to stop), and
// it records its construction and destruction here. A shared library of its own, linked by the
// algorithm library and by the test, so that both see one state.

#include <functional>

namespace orv
{
  namespace testlatch
  {
    constexpr const char *AlgorithmName = "Test: iterative, two levels, stoppable (3-D)";
    constexpr unsigned long IterationsPerLevel = 3;
    constexpr unsigned long ResolutionLevels = 2;

    /** Lets `count` more iterations pass. */
    void Release(unsigned int count = 1);
    /** Lets every iteration pass until Reset. */
    void Open();
    /** Closes the latch and clears its permits and the records below. */
    void Reset();

    /** For the algorithm: waits until an iteration may pass (true) or `stopRequested` holds
     *  (false). `stopRequested` is checked on every wake-up; a stop request calls Wake. */
    bool WaitForIteration(const std::function<bool()> &stopRequested);
    /** Wakes the waiting algorithms so that they check their stop request. */
    void Wake();
    /** Waits up to `milliseconds` until `count` algorithms wait in WaitForIteration; true when so. */
    bool WaitUntilWaiting(unsigned int count, int milliseconds);
    /** The number of iterations that have passed since Reset. */
    unsigned int PassedIterations();
    /** For the algorithm: its run is over (it returns its registration next). */
    void RecordReturn();
    /** The runs that have returned since Reset. */
    unsigned int Returned();

    /** For the algorithm's constructor and destructor. `observed`: the algorithm still had
     *  observers when it was destroyed. The probe, when set, runs inside the destructor. */
    void RecordConstruction();
    void RecordDestruction(bool observed);
    void SetDestructionProbe(std::function<void()> probe);
    unsigned int Constructed();
    unsigned int Destroyed();
    /** Destructions of an algorithm that still had observers (a job still attached). */
    unsigned int DestroyedWhileObserved();
  } // namespace testlatch
} // namespace orv

#endif
