// SPDX-License-Identifier: MIT
#pragma once
// One writer per store: a game that keeps its progress in a preference file holds an
// advisory lock on `<file>.lock` beside it for the rest of its process, so that a second
// game on the same files (a second window, a window and a headless run) learns of the
// first instead of saving over its progress. The lock file holds the holder's process id.
// The lock goes with the process: killed or ended, the system releases it.

#include <filesystem>
#include <string>

namespace quarry {

struct StoreLock {
  enum class State {
    Held,         ///< this process holds the lock (now, or since an earlier call)
    InUse,        ///< another process holds it: this one must not write the store
    Unavailable,  ///< no lock can be taken there (a read-only folder): nothing to guard
  };
  State state = State::Unavailable;
  /// InUse: the holder's process id as its lock file says it (0 when unreadable).
  long holder = 0;
  /// InUse, Unavailable: why, for the log.
  std::string reason;

  /// Takes the lock of the store kept in `file` for this process's life (a second call for
  /// the same file answers Held at once). Creates the folder when missing.
  static StoreLock acquire(const std::filesystem::path& file);
  /// `<file>.lock`.
  static std::filesystem::path lockFileOf(const std::filesystem::path& file);
};

}  // namespace quarry
