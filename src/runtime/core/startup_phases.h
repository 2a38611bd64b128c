// SPDX-License-Identifier: MIT
#pragma once
// Wall-clock phases of a start-up, from the process's start to the first frame shown:
// each mark ends the phase that began at the previous one. `--verbose` prints them.

#include <chrono>
#include <string>
#include <vector>

namespace quarry {

class StartupPhases {
 public:
  using Clock = std::chrono::steady_clock;
  struct Phase {
    std::string name;
    double ms = 0.0;
  };

  /// Starts counting now; the time before (exec, the dynamic loader, static set-up) is
  /// the first phase, "process start", read from the kernel's start time of the process.
  StartupPhases();
  /// Ends the phase `name` now.
  void mark(std::string name);
  const std::vector<Phase>& phases() const { return phases_; }
  /// Milliseconds from the process's start to now.
  double sinceProcessStartMs() const;
  /// "148 ms to the first frame: process start 9, window and context 40, ..."
  std::string report(const std::string& what) const;

 private:
  Clock::time_point last_;
  double beforeMainMs_ = 0.0;
  std::vector<Phase> phases_;
};

}  // namespace quarry
