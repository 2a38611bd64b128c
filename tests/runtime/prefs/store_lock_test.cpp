// SPDX-License-Identifier: MIT
// One writer per store: a second process finds the store's lock held and by whom; the lock
// goes with its holder's process, and a process asking again for its own lock has it.

#include "runtime/prefs/store_lock.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/store_holder.h"

namespace quarry::test {
namespace {

TEST(StoreLock, ASecondProcessFindsTheStoreHeldAndByWhom) {
  const ScratchDir dir("quarry_store_lock");
  const auto file = dir.path() / "store" / "prefs.json";  // the folder is made for it
  StoreHolder first(file);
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
