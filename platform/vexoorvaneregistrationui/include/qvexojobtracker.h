#ifndef QVEXOJOBTRACKER_H
#define QVEXOJOBTRACKER_H

#include <condition_variable>
#include <memory>
#include <mutex>

/** What a view shares with the jobs it starts on worker threads: how many of them have not yet
 *  left their run(), and whether the view has closed, after which the jobs deliver nothing more
 *  (they read the flag before each signal). A view that closes sets the flag, then waits until no
 *  job is unfinished before it lets go of what the jobs use. Thread-safe. */
class QvexoJobTracker
{
public:
  using Pointer = std::shared_ptr<QvexoJobTracker>;

  static Pointer New() { return std::make_shared<QvexoJobTracker>(); }

  /** A job was made for this tracker (before it is started). */
  void JobCreated();
  /** A job has left its run(), or was destroyed without running. */
  void JobLeft();
  int GetUnfinishedCount() const;

  /** From now on jobs deliver nothing. */
  void Close();
  bool IsClosed() const;

  /** Waits until no job is unfinished, at most `milliseconds`; true when none is. */
  bool WaitForJobs(int milliseconds) const;

private:
  mutable std::mutex m_Mutex;
  mutable std::condition_variable m_Changed;
  int m_Unfinished = 0;
  bool m_Closed = false;
};

/** The tracker's side in a job: the job counts as unfinished from SetTracker until LeaveRun (or
 *  its destruction, for a job that never ran). Without a tracker a job always delivers. */
class QvexoTrackedJob
{
public:
  void SetTracker(const QvexoJobTracker::Pointer &tracker);
  const QvexoJobTracker::Pointer &GetTracker() const { return m_Tracker; }

protected:
  QvexoTrackedJob() = default;
  ~QvexoTrackedJob();
  QvexoTrackedJob(const QvexoTrackedJob &) = delete;
  QvexoTrackedJob &operator=(const QvexoTrackedJob &) = delete;

  /** Whether a signal may still be emitted: read right before each. */
  bool IsDeliverable() const { return m_Tracker == nullptr || !m_Tracker->IsClosed(); }
  /** The last step of run(): after it the job touches nothing that its view owns. */
  void LeaveRun();

private:
  QvexoJobTracker::Pointer m_Tracker;
  bool m_Counted = false;
};

#endif
