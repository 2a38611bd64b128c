// SPDX-License-Identifier: MIT
#pragma once
// Another game holding a store: a process of its own that takes the store's lock and keeps
// it until release() (or the end of the test) ends it.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "runtime/prefs/store_lock.h"

namespace quarry::test {

class StoreHolder {
 public:
  explicit StoreHolder(const std::filesystem::path& prefsFile) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only its own ends: the parent's closing of `go` is what ends it.
      ::close(ready[0]);
      ::close(go[1]);
      const char held = StoreLock::acquire(prefsFile).state == StoreLock::State::Held ? 'h' : 'x';
      char c = 0;
      if (::write(ready[1], &held, 1) == 1 && ::read(go[0], &c, 1) >= 0) ::_exit(0);
      ::_exit(1);
    }
    ::close(ready[1]);
    ::close(go[0]);
    release_ = go[1];
    if (::read(ready[0], &answer_, 1) != 1) answer_ = 0;
    ::close(ready[0]);
  }
  ~StoreHolder() { release(); }
  StoreHolder(const StoreHolder&) = delete;
  StoreHolder& operator=(const StoreHolder&) = delete;

  /// Ends the holding process (its lock goes with it).
  void release() {
    if (pid_ <= 0) return;
    ::close(release_);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }
  /// The process took the lock (false: another held it already).
  bool holds() const { return answer_ == 'h'; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  char answer_ = 0;
};

}  // namespace quarry::test
