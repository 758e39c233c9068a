/*
 * Holds algorithm threads at a gate that a test thread opens, either by a number of permits or
 * altogether, and counts what passes. All functions work on one process-wide state under one
 * mutex. A single condition variable serves both directions: algorithms wait on it for a permit or
 * a stop, and the test waits on it until enough algorithms are held. Each change that can end a
 * wait is therefore followed by a notification to all waiters.
 */
#include "orvtestlatch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orv
{
  namespace testlatch
  {
    namespace
    {
      struct State
      {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned int permits = 0;
        bool open = false;
        // Algorithms inside WaitForIteration now. Reset leaves it alone, because each of them
        // still takes itself off the count.
        unsigned int waiting = 0;
        unsigned int passed = 0;
        unsigned int returned = 0;
        unsigned int constructed = 0;
        unsigned int destroyed = 0;
        unsigned int destroyedWhileObserved = 0;
        std::function<void()> probe;
      };

      State &TheState()
      {
        // A function-local static is initialised once, even when two threads arrive together.
        static State state;
        return state;
      }
    } // namespace

    void Release(unsigned int count)
    {
      State &state = TheState();
      {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.permits += count;
      }
      state.changed.notify_all();
    }

    void Open()
    {
      State &state = TheState();
      {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.open = true;
      }
      state.changed.notify_all();
    }

    void Reset()
    {
      State &state = TheState();
      // Nothing is notified, since closing the latch makes no waiter's condition true.
      std::lock_guard<std::mutex> lock(state.mutex);
      state.permits = 0;
      state.open = false;
      state.passed = 0;
      state.returned = 0;
      state.constructed = 0;
      state.destroyed = 0;
      state.destroyedWhileObserved = 0;
      state.probe = nullptr;
    }

    bool WaitForIteration(const std::function<bool()> &stopRequested)
    {
      State &state = TheState();
      std::unique_lock<std::mutex> lock(state.mutex);
      ++state.waiting;
      // Tells WaitUntilWaiting about the raised count before this thread goes to sleep.
      state.changed.notify_all();
      // The predicate runs with the mutex held, so stopRequested must not call back into the
      // latch.
      state.changed.wait(lock, [&] { return state.open || state.permits > 0 || stopRequested(); });
      --state.waiting;
      // A stop wins over a permit and uses none up.
      if (stopRequested())
        return false;
      // An open latch consumes no permits. When closed, Release(2) lets two iterations pass and
      // the third waits.
      if (!state.open)
        --state.permits;
      ++state.passed;
      state.changed.notify_all();
      return true;
    }

    void Wake()
    {
      State &state = TheState();
      // Taking the mutex orders the stop request before the waiter's next check.
      {
        std::lock_guard<std::mutex> lock(state.mutex);
      }
      state.changed.notify_all();
    }

    bool WaitUntilWaiting(unsigned int count, int milliseconds)
    {
      State &state = TheState();
      std::unique_lock<std::mutex> lock(state.mutex);
      // Gives the predicate's value at the end, so a timeout with too few waiters returns false.
      return state.changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return state.waiting >= count; });
    }

    unsigned int PassedIterations()
    {
      State &state = TheState();
      std::lock_guard<std::mutex> lock(state.mutex);
      return state.passed;
    }

    void RecordReturn()
    {
      State &state = TheState();
      std::lock_guard<std::mutex> lock(state.mutex);
      ++state.returned;
    }

    unsigned int Returned()
    {
      State &state = TheState();
      std::lock_guard<std::mutex> lock(state.mutex);
      return state.returned;
    }

    void RecordConstruction()
    {
      State &state = TheState();
      std::lock_guard<std::mutex> lock(state.mutex);
      ++state.constructed;
    }

    void RecordDestruction(bool observed)
    {
      State &state = TheState();
      std::function<void()> probe;
      {
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.destroyed;
        if (observed)
          ++state.destroyedWhileObserved;
        // Copied so that it runs after the mutex is released; a probe that calls Destroyed() under
        // the lock would deadlock on the non-recursive mutex.
        probe = state.probe;
      }
      if (probe)
        probe();
    }

    void SetDestructionProbe(std::function<void()> probe)
    {
      State &state = TheState();
      std::lock_guard<std::mutex> lock(state.mutex);
      state.probe = std::move(probe);
    }

    unsigned int Constructed()
    {
      State &state = TheState();
      std::lock_guard<std::mutex> lock(state.mutex);
      return state.constructed;
    }

    unsigned int Destroyed()
    {
      State &state = TheState();
      std::lock_guard<std::mutex> lock(state.mutex);
      return state.destroyed;
    }

    unsigned int DestroyedWhileObserved()
    {
      State &state = TheState();
      std::lock_guard<std::mutex> lock(state.mutex);
      return state.destroyedWhileObserved;
    }
  } // namespace testlatch
} // namespace orv
