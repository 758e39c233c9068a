/*
 * Checks the scoped locking of the service policies: a sentinel takes a mutex when activated and
 * releases it on leaving its scope. Whether a lock is shared or separate is shown by a second
 * thread that either gets through or has to wait.
 */
#include "orvservicepolicies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace orv::core::services;

namespace
{
  // The using-declarations make the policy's members callable from the tests.
  class Stack : public FastLockedThreadingPolicy
  {
  public:
    using FastLockedThreadingPolicy::activateSentinel;
    using FastLockedThreadingPolicy::lock;
    using FastLockedThreadingPolicy::unlock;
  };

  class StaticStack : public FastLockedThreadingStaticPolicy
  {
  public:
    using FastLockedThreadingStaticPolicy::activateSentinel;
    using FastLockedThreadingStaticPolicy::lock;
    using FastLockedThreadingStaticPolicy::unlock;
  };
} // namespace

TEST(ServicePolicies, ASentinelUnlocksWhenItsScopeEndsAlsoByAnException)
{
  { FastMutexLockSentinel unused; }
  std::mutex mutex;
  try
  {
    FastMutexLockSentinel sentinel;
    sentinel.initializeSentinel(&mutex);
    EXPECT_FALSE(mutex.try_lock());
    throw std::runtime_error("leaving");
  }
  catch (const std::runtime_error &)
  {
  }
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();

  Stack stack;
  try
  {
    FastMutexLockSentinel sentinel;
    stack.activateSentinel(sentinel);
    throw std::runtime_error("leaving");
  }
  catch (const std::runtime_error &)
  {
  }
  // Would block forever if the sentinel had kept the mutex when the exception left its scope.
  stack.lock();
  stack.unlock();
}

TEST(ServicePolicies, OwnMutexesAreIndependentAndTheStaticOneIsShared)
{
  Stack first;
  Stack second;
  {
    FastMutexLockSentinel held;
    first.activateSentinel(held);
    bool entered = false;
    std::thread other([&] {
      FastMutexLockSentinel sentinel;
      second.activateSentinel(sentinel);
      entered = true;
    });
    other.join(); // would never return if the two stacks shared a mutex
    EXPECT_TRUE(entered);
  }

  std::atomic<bool> entered{false};
  // Declared outside the block, because the thread can finish only after held is destroyed;
  // joining inside would deadlock.
  std::thread other;
  {
    FastMutexLockSentinel held;
    // Activated through an object here and through the class in the thread; both must meet the
    // same mutex.
    StaticStack().activateSentinel(held);
    other = std::thread([&] {
      FastMutexLockSentinel sentinel;
      StaticStack::activateSentinel(sentinel);
      entered = true;
    });
    // Give the other thread time to reach the lock; it must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
  }
  other.join();
  EXPECT_TRUE(entered.load());
  StaticStack::lock();
  StaticStack::unlock();
}
