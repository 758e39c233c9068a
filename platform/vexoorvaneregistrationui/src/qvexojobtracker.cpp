/*
 * Counts the jobs that have not ended yet and lets a thread wait, with a time limit, until none is
 * left. A tracked job is counted when it gets its tracker and leaves once, at the end of its run
 * or in its destructor. One mutex guards the count and the closed flag.
 */
#include "qvexojobtracker.h"

#include <chrono>

void QvexoJobTracker::JobCreated()
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  ++m_Unfinished;
}

void QvexoJobTracker::JobLeft()
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    --m_Unfinished;
  }
  m_Changed.notify_all();
}

int QvexoJobTracker::GetUnfinishedCount() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Unfinished;
}

void QvexoJobTracker::Close()
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Closed = true;
}

bool QvexoJobTracker::IsClosed() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Closed;
}

bool QvexoJobTracker::WaitForJobs(int milliseconds) const
{
  std::unique_lock<std::mutex> lock(m_Mutex);
  return m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_Unfinished <= 0; });
}

void QvexoTrackedJob::SetTracker(const QvexoJobTracker::Pointer &tracker)
{
  if (m_Counted)
    m_Tracker->JobLeft();
  m_Tracker = tracker;
  m_Counted = m_Tracker != nullptr;
  if (m_Counted)
    m_Tracker->JobCreated();
}

QvexoTrackedJob::~QvexoTrackedJob() { this->LeaveRun(); }

void QvexoTrackedJob::LeaveRun()
{
  if (m_Counted)
  {
    // Cleared first, so the destructor's call after a finished run does not lower the count again.
    m_Counted = false;
    m_Tracker->JobLeft();
  }
}
