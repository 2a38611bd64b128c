// SPDX-License-Identifier: MIT
// One writer per store: a second process finds the store's lock held and by whom; the lock
// goes with its holder's process, and a process asking again for its own lock has it.

#include "runtime/prefs/store_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace quarry::test {
namespace {

/// A process of its own holding the lock of `file` until `release` ends it.
class Holder {
 public:
  explicit Holder(const std::filesystem::path& file) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only its own ends: the parent's closing of `go` is what ends it.
      ::close(ready[0]);
      ::close(go[1]);
      const char held = StoreLock::acquire(file).state == StoreLock::State::Held ? 'h' : 'x';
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
  ~Holder() { release(); }
  void release() {
    if (pid_ <= 0) return;
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }
  bool holds() const { return answer_ == 'h'; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  char answer_ = 0;
};

TEST(StoreLock, ASecondProcessFindsTheStoreHeldAndByWhom) {
  const ScratchDir dir("quarry_store_lock");
  const auto file = dir.path() / "store" / "prefs.json";  // the folder is made for it
  Holder first(file);
  ASSERT_TRUE(first.holds());
  const StoreLock second = StoreLock::acquire(file);
  EXPECT_EQ(second.state, StoreLock::State::InUse);
  EXPECT_EQ(second.holder, first.pid());
  // The holder's process ends (however it ends): the store is free.
  first.release();
  EXPECT_EQ(StoreLock::acquire(file).state, StoreLock::State::Held);
  // Asked again in the holding process: still ours.
  EXPECT_EQ(StoreLock::acquire(file).state, StoreLock::State::Held);
  // Another store beside it is a lock of its own.
  EXPECT_EQ(StoreLock::acquire(dir.path() / "store" / "other.json").state, StoreLock::State::Held);
}

TEST(StoreLock, AFolderThatCannotHoldALockGuardsNothing) {
  const ScratchDir dir("quarry_store_lock_none");
  std::ofstream(dir.path() / "blocker") << "x";
  const StoreLock lock = StoreLock::acquire(dir.path() / "blocker" / "prefs.json");
  EXPECT_EQ(lock.state, StoreLock::State::Unavailable);
  EXPECT_NE(lock.reason.find("blocker"), std::string::npos) << lock.reason;
}

}  // namespace
}  // namespace quarry::test
