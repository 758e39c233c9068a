#ifndef ORVSERVICEPOLICIES_H
#define ORVSERVICEPOLICIES_H

#include <mutex>

namespace orv
{
  namespace core
  {
    namespace services
    {
      /** Holds one mutex locked from initializeSentinel until it is destroyed, also when an
       *  exception leaves the scope. Initialised at most once, never copied. */
      class FastMutexLockSentinel
      {
      public:
        FastMutexLockSentinel() = default;
        FastMutexLockSentinel(const FastMutexLockSentinel &) = delete;
        FastMutexLockSentinel &operator=(const FastMutexLockSentinel &) = delete;
        ~FastMutexLockSentinel();

        void initializeSentinel(std::mutex *mutex);

      private:
        std::mutex *m_Mutex = nullptr;
      };

      /** Every stack with this policy has its own mutex. */
      class FastLockedThreadingPolicy
      {
      protected:
        FastLockedThreadingPolicy();
        ~FastLockedThreadingPolicy();

        void lock() const;
        void unlock() const;
        void activateSentinel(FastMutexLockSentinel &sentinel) const;

      private:
        mutable std::mutex m_Mutex;
      };

      /** All users of this policy share one mutex. */
      class FastLockedThreadingStaticPolicy
      {
      protected:
        FastLockedThreadingStaticPolicy();
        ~FastLockedThreadingStaticPolicy();

        static void lock();
        static void unlock();
        static void activateSentinel(FastMutexLockSentinel &sentinel);

      private:
        static std::mutex _mutex;
      };
    } // namespace services
  } // namespace core
} // namespace orv

#endif
