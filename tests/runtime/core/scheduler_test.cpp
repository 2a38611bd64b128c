// SPDX-License-Identifier: MIT
// The scheduler on its own: clocks moved by hand, owners that are real components. When
// a wait is met, in which order the due ones resume, what stopping frees, and how delayed
// calls run, repeat, catch up and end with their owner.

#include "runtime/core/scheduler.h"

#include <gmock/gmock.h>

#include "support/probe.h"
#include "support/world_fixture.h"

namespace quarry::test {

/// Schedules itself again from inside its own delayed call.
class Rescheduler : public Component {
  QUARRY_COMPONENT(Rescheduler)
 public:
  Scheduler* scheduler = nullptr;
  int runs = 0;
  void Again() {
    ++runs;
    scheduler->callLater(handle(), &object(), *staticType().operation("Again"), 0, 0);
  }
};

QUARRY_DESCRIBE(Rescheduler) {
  d.operation("Again", &Rescheduler::Again);
}

namespace {

using ::testing::ElementsAre;

constexpr TimeUnits kFrame = kUnitsPerSecond / 60;
constexpr TimeUnits kStep = kUnitsPerSecond / 50;

class SchedulerTest : public WorldTest {
 protected:
  Clocks clocks;
  Scheduler scheduler{clocks};
  Probe& owner = make("Owner").addComponent<Probe>();
  Probe& other = make("Other").addComponent<Probe>();
  std::vector<std::string> log;

  SchedulerTest() { clocks.physicsStep = kStep; }

  /// One frame of game time (`scale` of it scaled) and the sequence pass.
  void frame(double scale = 1.0) {
    ++clocks.frame;
    clocks.unscaledTime += kFrame;
    clocks.gameTime += static_cast<TimeUnits>(kFrame * scale);
    scheduler.resumeDue();
  }

  Sequence waits(std::string name, WaitAwaiter wait) {
    log.push_back(name + " begins");
    co_await wait;
    log.push_back(name + " resumes at frame " + std::to_string(clocks.frame));
  }

  SequenceId start(Probe& p, Sequence s, std::string_view name = {}) {
    return scheduler.start(p.handle(), &p.object(), std::move(s), name);
  }
};

TEST_F(SchedulerTest, EachWaitIsMetOnItsOwnClockNeverInTheFrameItBegan) {
  start(owner, waits("next", nextFrame()));
  start(owner, waits("scaled", waitSeconds(0.05)));  // three frames
  start(owner, waits("unscaled", waitUnscaled(0.05)));
  EXPECT_THAT(log, ElementsAre("next begins", "scaled begins", "unscaled begins"));
  scheduler.resumeDue();  // the same frame: nothing is due yet
  EXPECT_EQ(log.size(), 3u);
  frame(0.0);  // game time stands still
  frame(0.0);
  frame(0.0);
  frame();
  frame();
  frame();
  EXPECT_THAT(
      log, ElementsAre("next begins", "scaled begins", "unscaled begins", "next resumes at frame 1",
                       "unscaled resumes at frame 3", "scaled resumes at frame 6"));
  EXPECT_EQ(scheduler.liveSequences(), 0);
}

TEST_F(SchedulerTest, DueSequencesResumeInTheOrderTheirWaitsBegan) {
  auto twice = [this](std::string name, double first) -> Sequence {
    co_await waitSeconds(first);
    log.push_back(name);
    co_await nextFrame();
    log.push_back(name + " again");
  };
  start(owner, twice("a", 2.0 / 60));
  start(other, twice("b", 1.0 / 60));
  frame();  // b's wait is met; its next wait begins now
  frame();  // a's wait and b's next frame are both met: a began waiting first
  EXPECT_THAT(log, ElementsAre("b", "a", "b again"));
}

TEST_F(SchedulerTest, APhysicsStepWaitIsMetAfterTheNextStepOnly) {
  start(owner, waits("step", nextPhysicsStep()));
  frame();
  scheduler.resumeAfterPhysicsStep();  // no step was simulated since the wait began
  EXPECT_EQ(log.size(), 1u);
  clocks.fixedTime += kStep;
  scheduler.resumeAfterPhysicsStep();
  EXPECT_THAT(log, ElementsAre("step begins", "step resumes at frame 1"));
}

TEST_F(SchedulerTest, StoppingEndsASequenceAndFreesItsFrame) {
  struct Flag {
    bool* freed;
    ~Flag() { *freed = true; }
  };
  bool freedA = false, freedB = false, freedC = false;
  auto holds = [this](bool* freed) -> Sequence {
    Flag f{freed};
    co_await waitSeconds(10);
    log.push_back("never");
  };
  start(owner, holds(&freedA), "fade");
  start(owner, holds(&freedB), "fade");
  start(other, holds(&freedC));
  scheduler.stop(owner.handle(), "fade");  // the first-started of that name
  EXPECT_TRUE(freedA);
  EXPECT_FALSE(freedB);
  scheduler.stopOwnedBy({&other.object()});
  EXPECT_TRUE(freedC);
  EXPECT_EQ(scheduler.liveSequences(), 1);
  scheduler.clear();  // the run ends: freed without resuming
  EXPECT_TRUE(freedB);
  EXPECT_THAT(log, ElementsAre());
}

TEST_F(SchedulerTest, ASequenceStoppedWhileItRunsIsFreedWhenItSuspends) {
  SequenceId self;
  auto stopsItself = [&]() -> Sequence {
    co_await nextFrame();
    scheduler.stop(owner.handle(), self);
    log.push_back("runs on to its wait");
    co_await nextFrame();
    log.push_back("never");
  };
  self = start(owner, stopsItself());
  frame();
  EXPECT_EQ(scheduler.liveSequences(), 0);
  frame();
  EXPECT_THAT(log, ElementsAre("runs on to its wait"));
}

TEST_F(SchedulerTest, DelayedCallsRunEarliestFirstRepeatAndCatchUpOnce) {
  const OperationDesc& ping = *Probe::staticType().operation("Ping");
  Probe::journal().clear();
  scheduler.callLater(other.handle(), &other.object(), ping, 2 * kFrame, 0);
  scheduler.callLater(owner.handle(), &owner.object(), ping, kFrame, 0);
  scheduler.callLater(owner.handle(), &owner.object(), ping, 0, 3 * kFrame);  // repeating
  EXPECT_TRUE(scheduler.pending(owner.handle(), "Ping"));
  scheduler.runDueCalls();  // the repeating one is due at once
  EXPECT_EQ(owner.pings, 1);
  clocks.gameTime += kFrame;
  scheduler.runDueCalls();
  EXPECT_EQ(owner.pings, 2);
  clocks.gameTime += kFrame;
  scheduler.runDueCalls();
  EXPECT_EQ(other.pings, 1);
  // Ten periods behind: it runs once, next due a whole period after now.
  clocks.gameTime += 30 * kFrame;
  scheduler.runDueCalls();
  EXPECT_EQ(owner.pings, 3);
  scheduler.runDueCalls();
  EXPECT_EQ(owner.pings, 3);
  scheduler.cancel(owner.handle(), "Ping");
  EXPECT_FALSE(scheduler.pending(owner.handle(), {}));
}

TEST_F(SchedulerTest, ACallMadeDuringThePassWaitsForTheNextAndOneWhoseOwnerIsGoneEnds) {
  Rescheduler& r = make("Again").addComponent<Rescheduler>();
  r.scheduler = &scheduler;
  scheduler.callLater(r.handle(), &r.object(), *Rescheduler::staticType().operation("Again"), 0, 0);
  scheduler.runDueCalls();
  EXPECT_EQ(r.runs, 1) << "the call it made at once is due, but waits for the next pass";
  scheduler.runDueCalls();
  EXPECT_EQ(r.runs, 2);

  const OperationDesc& ping = *Probe::staticType().operation("Ping");
  const Handle gone = other.handle();
  scheduler.callLater(gone, &other.object(), ping, 0, kFrame);
  world.destroy(other.object());
  tick();  // the destroy flush frees it: its handle no longer resolves
  scheduler.runDueCalls();
  EXPECT_FALSE(scheduler.pending(gone, {})) << "ended quietly with its owner";
}

}  // namespace
}  // namespace quarry::test
