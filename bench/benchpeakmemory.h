#ifndef BENCHPEAKMEMORY_H
#define BENCHPEAKMEMORY_H

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace benchsupport
{
  /** A value of /proc/self/status in KiB ("VmRSS", "VmHWM"). */
  inline double StatusKiB(const std::string &key)
  {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
      if (word == key + ":")
      {
        double kib = 0;
        status >> kib;
        return kib;
      }
    return 0;
  }

  /** Peak memory of runs: Start() hands free heap back to the system and resets the process's
   *  resident peak to what is resident now; Stop() keeps the largest growth over it seen so far. */
  class PeakMemory
  {
  public:
    void Start()
    {
      malloc_trim(0);
      std::ofstream("/proc/self/clear_refs") << "5";
      m_Baseline = StatusKiB("VmRSS");
    }
    void Stop() { m_PeakMiB = std::max(m_PeakMiB, (StatusKiB("VmHWM") - m_Baseline) / 1024.0); }
    double GetPeakMiB() const { return m_PeakMiB; }

  private:
    double m_Baseline = 0;
    double m_PeakMiB = 0;
  };

  /** Times `run` in a Google Benchmark loop (the benchmark's own timing) and reports its largest
   *  peak memory as the counter "peak_MiB". */
  template <typename State, typename F>
  void RunMeasured(State &state, F &&run)
  {
    PeakMemory memory;
    for (auto _ : state)
    {
      memory.Start();
      run();
      memory.Stop();
    }
    state.counters["peak_MiB"] = memory.GetPeakMiB();
  }
} // namespace benchsupport

#endif
