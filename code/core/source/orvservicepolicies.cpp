/*
 * Locks a std::mutex for as long as a sentinel object lives: activateSentinel hands the policy's
 * mutex to the sentinel, which locks it at once and unlocks it in its destructor.
 * FastLockedThreadingPolicy uses its m_Mutex, FastLockedThreadingStaticPolicy a static mutex that
 * its objects share. The mutexes are not recursive, so a thread holding one must not lock it
 * again.
 */
#include "orvservicepolicies.h"

namespace orv
{
  namespace core
  {
    namespace services
    {
      FastMutexLockSentinel::~FastMutexLockSentinel()
      {
        // A sentinel initialized with null locked nothing, so there is nothing to release.
        if (m_Mutex != nullptr)
          m_Mutex->unlock();
      }

      void FastMutexLockSentinel::initializeSentinel(std::mutex *mutex)
      {
        m_Mutex = mutex;
        if (m_Mutex != nullptr)
          m_Mutex->lock();
      }

      FastLockedThreadingPolicy::FastLockedThreadingPolicy() = default;
      FastLockedThreadingPolicy::~FastLockedThreadingPolicy() = default;
      void FastLockedThreadingPolicy::lock() const { m_Mutex.lock(); }
      void FastLockedThreadingPolicy::unlock() const { m_Mutex.unlock(); }
      void FastLockedThreadingPolicy::activateSentinel(FastMutexLockSentinel &sentinel) const
      {
        sentinel.initializeSentinel(&m_Mutex);
      }

      std::mutex FastLockedThreadingStaticPolicy::_mutex;

      FastLockedThreadingStaticPolicy::FastLockedThreadingStaticPolicy() = default;
      FastLockedThreadingStaticPolicy::~FastLockedThreadingStaticPolicy() = default;
      void FastLockedThreadingStaticPolicy::lock() { _mutex.lock(); }
      void FastLockedThreadingStaticPolicy::unlock() { _mutex.unlock(); }
      void FastLockedThreadingStaticPolicy::activateSentinel(FastMutexLockSentinel &sentinel)
      {
        sentinel.initializeSentinel(&_mutex);
      }
    } // namespace services
  } // namespace core
} // namespace orv
