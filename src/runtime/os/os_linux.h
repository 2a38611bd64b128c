// SPDX-License-Identifier: MIT
#pragma once
// The Linux OS backend (window runs): a checked URL is opened by starting `xdg-open URL`
// with posix_spawnp and an argument vector, never through a shell. The child is collected
// once a frame without waiting for it; a missing xdg-open or browser is one error line
// and play goes on.

#include <memory>
#include <string>
#include <vector>

#include "runtime/os/os_services.h"

namespace quarry {

/// Starts and collects helper processes; tests put a recording one in its place.
class ProcessSpawner {
 public:
  virtual ~ProcessSpawner() = default;
  /// Starts the program `argv[0]` (looked up on PATH) with exactly `argv`.
  /// Returns the child's id, or -errno when it could not be started.
  virtual int spawn(const std::vector<std::string>& argv) = 0;
  enum class Reap { Running, Exited, Gone };
  /// Collects child `pid` if it has ended, without blocking; `status` is its exit code
  /// (128 + signal when it was killed). Gone: no such child any more.
  virtual Reap reap(int pid, int& status) = 0;
};

/// posix_spawnp with the process environment; standard input from /dev/null.
class PosixSpawner : public ProcessSpawner {
 public:
  int spawn(const std::vector<std::string>& argv) override;
  Reap reap(int pid, int& status) override;
};

class LinuxOsBackend : public OsBackend {
 public:
  explicit LinuxOsBackend(
      std::unique_ptr<ProcessSpawner> spawner = std::make_unique<PosixSpawner>());
  ~LinuxOsBackend() override;
  void openUrl(const std::string& url) override;
  void poll() override;
  /// Launchers started and not yet collected.
  std::size_t running() const { return children_.size(); }

 private:
  struct Child {
    int pid;
    std::string url;
  };
  std::unique_ptr<ProcessSpawner> spawner_;
  std::vector<Child> children_;
};

}  // namespace quarry
