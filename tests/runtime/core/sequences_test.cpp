// SPDX-License-Identifier: MIT
// Timed sequences and delayed calls by name on the fixed clock.

#include <gmock/gmock.h>

#include "support/probe.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

// Runs coroutines and delayed calls on one probe and counts in frames when they proceed. SetUp
// boots the owner and finishes frame 1, so a sequence started directly in a test begins at frame
// count 1. The sequence bodies push the current frame into marks, where a missing mark shows that
// a sequence was refused or stopped. Delayed calls name an operation of the probe and are counted
// in its pings.
class Sequences : public WorldTest {
 protected:
  Probe* p = nullptr;
  std::vector<std::int64_t> marks;  // frames at which the sequence passed a point

  void SetUp() override {
    bootScene([&](World& w) { p = &w.createObject("Owner").addComponent<Probe>(); });
    tick();  // frame 1 done
  }

  Sequence waitsOneSecond() {
    marks.push_back(time::frameCount());
    co_await waitSeconds(1.0);
    marks.push_back(time::frameCount());
  }
  // Leaves n + 1 marks when it runs to its end: with n = 2, started in frame 1, they are 1, 2 and
  // 3.
  Sequence waitsFrames(int n) {
    for (int i = 0; i < n; ++i) {
      marks.push_back(time::frameCount());
      co_await nextFrame();
    }
    marks.push_back(time::frameCount());
  }
  // Sets no mark at its start, unlike the others, so it adds a single entry once its wait is met.
  Sequence waitsUnscaled() {
    co_await waitUnscaled(0.5);
    marks.push_back(time::frameCount());
  }
};

TEST_F(Sequences, RunSynchronouslyUntilTheFirstWait) {
  p->startSequence(waitsOneSecond());
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0], 1);
}

TEST_F(Sequences, OneSecondIsSixtyFramesExactly) {
  p->frame = [&](Probe& self) {
    if (time::frameCount() == 2) self.startSequence(waitsOneSecond());
  };
  // Frame 1 is already done, so 61 ticks end in frame 62, exactly 60 after the start in frame 2.
  tick(61);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1] - marks[0], 60);
}

TEST_F(Sequences, NextFrameResumesInTheFollowingFrame) {
  p->startSequence(waitsFrames(2));
  tick(3);
  EXPECT_THAT(marks, ::testing::ElementsAre(1, 2, 3));
}

TEST_F(Sequences, ScaledWaitStandsStillAtTimeScaleZeroButUnscaledRuns) {
  p->startSequence(waitsOneSecond());
  p->startSequence(waitsUnscaled());
  time::setScale(0.0f);
  tick(120);
  ASSERT_EQ(marks.size(), 2u);  // the start mark and the unscaled one
  // Half a second is 30 frames, counted from frame 1.
  EXPECT_EQ(marks[1], 31);
  time::setScale(1.0f);
  // The scaled wait lost nothing while time stood still, so it needs its full 60 frames now.
  tick(60);
  EXPECT_EQ(marks.size(), 3u);
}

TEST_F(Sequences, EndForGoodWhenTheObjectIsDeactivated) {
  p->startSequence(waitsOneSecond());
  p->object().setActive(false);
  // Checked before any tick: deactivation ends the sequence at once, and activating the object
  // again does not bring it back.
  EXPECT_EQ(world.liveSequenceCount(), 0);
  p->object().setActive(true);
  tick(90);
  EXPECT_EQ(marks.size(), 1u);
}

TEST_F(Sequences, KeepRunningWhileTheComponentIsDisabled) {
  p->startSequence(waitsOneSecond());
  p->setEnabled(false);
  tick(60);
  EXPECT_EQ(marks.size(), 2u);
}

TEST_F(Sequences, EndWithTheDestroyedObject) {
  p->startSequence(waitsOneSecond());
  destroy(p->object());
  tick();
  EXPECT_EQ(world.liveSequenceCount(), 0);
}

TEST_F(Sequences, ASequenceThatDeactivatesItsOwnObjectFinishesItsStepThenStops) {
  SceneObject& other = make("Other");
  // The coroutine reaches its captures through this closure, so the closure must stay alive while
  // the sequence can run; a temporary lambda would leave them dangling.
  auto body = [&]() -> Sequence {
    co_await waitSeconds(0.1);
    p->object().setActive(false);
    other.setActive(false);  // still runs: the step goes on to its next wait
    co_await waitSeconds(0.1);
    marks.push_back(-1);
  };
  p->startSequence(body());
  // Both waits together take about 12 frames, so -1 would have been pushed by now had the sequence
  // gone on.
  tick(30);
  EXPECT_FALSE(other.activeSelf());
  EXPECT_TRUE(marks.empty());
  EXPECT_EQ(world.liveSequenceCount(), 0);
}

TEST_F(Sequences, RefusedOnAnInactiveObject) {
  p->object().setActive(false);
  p->startSequence(waitsOneSecond());
  // Calling the coroutine only creates it; its body first runs when startSequence accepts it, so a
  // refusal leaves not even the start mark.
  EXPECT_TRUE(marks.empty());
}

TEST_F(Sequences, StopAllEndsTheComponentsSequences) {
  p->startSequence(waitsOneSecond());
  p->startSequence(waitsFrames(5));
  p->stopAllSequences();
  tick(70);
  EXPECT_EQ(marks.size(), 2u);  // only the two start marks
}

TEST_F(Sequences, DelayedCallByNameRunsAfterItsGameTime) {
  p->callLater("Ping", 2.0f);
  EXPECT_TRUE(p->isCallPending("Ping"));
  // Two seconds are 120 frames, so the call must still be waiting after 119.
  tick(119);
  EXPECT_EQ(p->pings, 0);
  tick();
  EXPECT_EQ(p->pings, 1);
  EXPECT_FALSE(p->isCallPending());
}

TEST_F(Sequences, DelayedCallsKeepFiringWhileInactiveAndStopOnCancelOrDestroy) {
  p->callLater("Ping", 0.5f);
  p->object().setActive(false);
  tick(30);
  EXPECT_EQ(p->pings, 1);
  p->callLater("Ping", 0.5f);
  p->callLater("Ping", 0.6f);
  // One cancel removes both pending calls of that name, and the 60 ticks run past both due times.
  p->cancelCalls("Ping");
  tick(60);
  EXPECT_EQ(p->pings, 1);
  p->callLater("Ping", 0.1f);
  destroy(p->object());
  tick(30);
  // The probe is gone with its object, so its pings can't be read any more; the object count is
  // checked instead.
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(Sequences, RepeatingDelayedCallDoesNotDrift) {
  p->callLater("Ping", 0.5f, 0.5f);
  // Due every 30 frames: 30, 60, 90, 120 and 150. A single frame of drift would lose the fifth
  // call.
  tick(150);
  EXPECT_EQ(p->pings, 5);
}

TEST_F(Sequences, UnknownOrArgumentTakingNamesScheduleNothing) {
  p->callLater("NoSuchThing", 0.0f);
  p->callLater("PingWith", 0.0f);
  // Both names are turned down when the call is made, with a warning each, so no tick is needed.
  EXPECT_FALSE(p->isCallPending());
  EXPECT_EQ(world.log().warningCount(), 2u);
}

TEST_F(Sequences, DelayedCallsFreezeAtTimeScaleZero) {
  p->callLater("Ping", 0.1f);
  time::setScale(0.0f);
  tick(60);
  EXPECT_EQ(p->pings, 0);
}

}  // namespace
}  // namespace quarry::test
