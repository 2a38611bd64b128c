// SPDX-License-Identifier: MIT
// Drilling rocks and cutting large stones with real trigger volumes: the drill button,
// the progress bars, holes and cuts, debris, and the completions they lead to.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "menus/scene_helpers.h"
#include "runtime/audio/audio_state.h"
#include "state/game_constants.h"
#include "support/physics_fixture.h"
#include "tasks/drilling.h"
#include "tasks/tasks_fixture.h"

namespace quarry::test {
namespace {

// Holds one tool, one shared drill bar and a HUD that records completions. The tool pointers stay
// null until makeTool runs, so a test calls it before moveToolTo or toolOneShots.
class DrillSite : public PhysicsWorldTest {
 protected:
  static inline const AudioClip kDrillSound{"Drill", 0.5f, "drill"};

  tasks::CompletionWatch* watch = nullptr;
  Image* bar = nullptr;
  SceneObject* tool = nullptr;
  Drilling* drilling = nullptr;
  std::map<std::string, SceneObject*> coals;  // each rock's material, by rock name

  void SetUp() override {
    // Level 3 is the current level, so a completion is expected to store 4 under "Levels".
    watch = &tasks::makeHud(world, 3);
    auto& barObject = make("DrillBar");
    barObject.setActive(false);
    bar = &barObject.addComponent<Image>();
    bar->setFillAmount(0.0f);
  }

  /// The working tool with the given tag, parked far above the rocks.
  void makeTool(const std::string& tag) {
    tool = &box("Tool", {0.0f, 50.0f, 0.0f}, 0.5f, /*kinematic=*/true);
    tool->setTag(tag);
    world.declareTag(tag);
    drilling = &tool->addComponent<Drilling>();
    drilling->particles = &tasks::debrisTemplate();
    // The tool turns by this many degrees in a frame while the button is held, which the spin test
    // adds up.
    drilling->y = 25;
    tool->addComponent<AudioSource>().clip = &kDrillSound;
  }
  /// A rock with its trigger volume at `x`, its hidden material, and the reveal objects.
  SceneObject& rock(const std::string& name, float x) {
    auto& r = make(name);
    r.transform().setPosition({x, 0.0f, 0.0f});
    auto& volume = r.addComponent<Collider>();
    volume.size = Vec3(2.0f);
    volume.setTrigger(true);
    r.addComponent<MeshRenderer>();
    // The material lies beside the rock: it stays when the rock goes.
    auto& coal = make(name + " Coal");
    coal.setActive(false);
    // Kept by pointer because a drilled rock can be gone by the time a test reads its coal's
    // scale.
    coals[name] = &coal;
    auto& cam = make(name + " RevealCam");
    cam.setActive(false);
    auto& image = make(name + " RevealImage");
    image.setActive(false);
    auto& stone = r.addComponent<Stone>();
    stone.stoneMaterial = &coal.transform();
    // All rocks fill the same bar, so a finished hole has to empty it or the next rock would start
    // part full.
    stone.drillFill = bar;
    stone.cam = &cam;
    stone.imageobj = &image;
    return r;
  }
  // This is a jump, not a sweep: the next physics step reports the enter, and filling starts with
  // the first stay, one step later.
  void moveToolTo(const SceneObject& target) {
    tool->transform().setPosition(target.transform().position());
  }
  /// Ticks until `done` holds; returns the frames it took, or -1 after `limit`.
  int tickUntil(const std::function<bool()>& done, int limit) {
    // The tick comes before the check, so a condition that already holds returns 1, never 0.
    // Callers can therefore treat any result above 0 as success.
    for (int n = 1; n <= limit; ++n) {
      tick();
      if (done()) return n;
    }
    return -1;
  }
  /// Ticks until a frame has run a physics step.
  void tickOneStep() {
    // Frames run at 60 a second and physics at 50, so some frames hold no step. A plain tick()
    // could leave the contacts unchanged.
    do tick();
    while (world.physicsStepsLastTick() == 0);
  }
  int toolOneShots() {
    int n = 0;
    for (const auto& v : world.audio().voices())
      n += v.source == tool->getComponent<AudioSource>()->handle() && v.oneShot;
    return n;
  }
};

TEST_F(DrillSite, SixDrillHolesCompleteTheLevelTwoSecondsAfterTheSixth) {
  makeTool("Drill");
  std::vector<SceneObject*> rocks;
  for (int i = 0; i < 6; ++i)
    rocks.push_back(&rock("Rock" + std::to_string(i), 10.0f * static_cast<float>(i)));
  tick();
  EXPECT_TRUE(logged("HoleCount 0"));
  // The button is pressed once and stays held across all six rocks, so moving the tool is enough
  // to start the next hole.
  drilling->DrillDown();
  std::int64_t sixthHole = 0;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const std::string name = "Rock" + std::to_string(i);
    Transform& coal = coals[name]->transform();
    moveToolTo(*rocks[static_cast<std::size_t>(i)]);
    // 4 s of drilling: 200 physics steps after the enter, 240 frames.
    const int took = tickUntil([&] { return GameConstants::HoleCount == i + 1; }, 400);
    EXPECT_GE(took, 239);
    EXPECT_LE(took, 243);
    EXPECT_FALSE(bar->object().activeSelf());  // the drill bar is hidden after a hole
    EXPECT_EQ(bar->fillAmount(), 0.0f);
    EXPECT_FALSE(Stone::isTriggered);
    EXPECT_TRUE(coal.object().activeSelf());
    // The coal grows by 2 on each of about 200 steps, from 1 to 401. The tolerance of 2 allows for
    // one step more or less.
    EXPECT_NEAR(coal.localScale().x, 1.0f + 2.0f * 200.0f, 2.0f);
    EXPECT_TRUE(logged("HoleCount " + std::to_string(i + 1)));
    if (i < 5) {
      EXPECT_EQ(find(name), nullptr) << "a drilled rock vanishes";
      EXPECT_EQ(watch->count(), 0);
    } else {
      EXPECT_NE(find(name), nullptr) << "the sixth rock stays until the completion";
      sixthHole = time::frameCount();
    }
  }
  ASSERT_GT(tickUntil([&] { return watch->count() > 0; }, 200), 0);
  // Two seconds are 120 frames. Comparing the whole list also proves that no earlier hole
  // completed the level.
  EXPECT_EQ(watch->frames, std::vector<std::int64_t>{sixthHole + 120});
  EXPECT_EQ(find("Rock5"), nullptr);
  EXPECT_EQ(prefs::getInt("Levels"), 4);
  // resumeTime was left false, so the watch does not undo the stop that the completion makes.
  EXPECT_EQ(time::scale(), 0.0f);
}

TEST_F(DrillSite, ADrill2HoleRevealsAndCompletesTenSecondsLaterAndASecondHoleCallsAgain) {
  makeTool("Drill2");
  auto& r = rock("Cave", 0.0f);
  // The first completion stops game time. Without this the second hole's ten-second wait would
  // never run out.
  watch->resumeTime = true;
  tick();
  drilling->DrillDown();
  moveToolTo(r);
  ASSERT_GT(tickUntil([] { return GameConstants::HoleCount == 1; }, 400), 0);
  const std::int64_t first = time::frameCount();
  EXPECT_FALSE(r.getComponent<MeshRenderer>()->enabled());
  EXPECT_TRUE(find("Cave RevealCam"));
  EXPECT_TRUE(find("Cave RevealImage"));
  EXPECT_FALSE(bar->object().activeSelf());
  EXPECT_NE(find("Cave"), nullptr) << "a Drill2 rock only turns invisible";
  // Drilling on in the invisible rock fills the bar again.
  tick(6);
  EXPECT_TRUE(bar->object().activeSelf());
  EXPECT_GT(bar->fillAmount(), 0.0f);
  ASSERT_GT(tickUntil([] { return GameConstants::HoleCount == 2; }, 400), 0);
  const std::int64_t second = time::frameCount();
  // The ten-second wait is long enough to drill two more holes of four seconds, so the button is
  // released to keep the count at two.
  drilling->DrillUp();
  ASSERT_GT(tickUntil([&] { return watch->count() == 2; }, 1000), 0);
  EXPECT_EQ(watch->frames, (std::vector<std::int64_t>{first + 600, second + 600}));
  EXPECT_EQ(world.log().count("llk"), 2u);
}

// Pairs a tool tag with whether that tool is expected to cut a large stone; the tag also names the
// generated test.
struct CutCase {
  const char* tag;
  bool cuts;
};

// Adds large stones and their own bar to the drill site. Both TEST_P and TEST_F use this class, so
// its helpers must not call GetParam(), which is valid only in a parameterised test.
class BladeSite : public DrillSite, public ::testing::WithParamInterface<CutCase> {
 protected:
  Image* bladeBar = nullptr;

  /// A large stone with its trigger volume at `x`; its broken pieces are hidden.
  SceneObject& bigStone(const std::string& name, float x, bool withCompletion = false) {
    // Created with the first stone and reused for later ones, so two stones in a test share one
    // bar.
    if (!bladeBar) {
      auto& barObject = make("BladeBar");
      barObject.setActive(false);
      bladeBar = &barObject.addComponent<Image>();
      bladeBar->setFillAmount(0.0f);
    }
    auto& s = make(name);
    s.transform().setPosition({x, 0.0f, 0.0f});
    auto& volume = s.addComponent<Collider>();
    volume.size = Vec3(3.0f);
    volume.setTrigger(true);
    auto& pieces = make(name + " Pieces");
    pieces.setActive(false);
    // Stones built without this component are cut but leave the level open. With it on both
    // stones, the second cut leads to the completion.
    if (withCompletion) pieces.addComponent<Mics1>();
    auto& b = s.addComponent<BreakStone>();
    b.StoneMeshes = &pieces.transform();
    b.bladeFill = bladeBar;
    return s;
  }
};

TEST_P(BladeSite, TheBladeCutsAtAFifthPerSecondAndLeavesTheEmptyBarShown) {
  const CutCase c = GetParam();
  makeTool(c.tag);
  auto& s = bigStone("Boulder", 0.0f);
  tick();
  drilling->DrillDown();
  moveToolTo(s);
  tick(frames(2.5));  // 125 steps, the first of them the enter
  if (!c.cuts) {
    // Together with the 2.5 s before, the tool stays inside for 7.5 s, well past the 5 s a cutting
    // tool needs.
    tick(frames(5.0));
    EXPECT_FALSE(bladeBar->object().activeSelf());
    EXPECT_EQ(bladeBar->fillAmount(), 0.0f);
    EXPECT_EQ(GameConstants::BigStone, 0);
    EXPECT_NE(find("Boulder"), nullptr);
    EXPECT_FALSE(BreakStone::isTriggered);
    return;
  }
  // The enter adds nothing, so 124 stays at 0.004 each give 0.496.
  EXPECT_NEAR(bladeBar->fillAmount(), 124 * 0.2f * 0.02f, 1e-3f);
  EXPECT_TRUE(BreakStone::isTriggered);
  // A full bar after 5 s of cutting: 250 stays, 300 frames.
  const int more = tickUntil([] { return GameConstants::BigStone == 1; }, 400);
  EXPECT_GE(more, 148);
  EXPECT_LE(more, 152);
  EXPECT_EQ(find("Boulder"), nullptr);
  EXPECT_TRUE(find("Boulder Pieces"));
  EXPECT_TRUE(bladeBar->object().activeSelf());
  EXPECT_EQ(bladeBar->fillAmount(), 0.0f);
  EXPECT_FALSE(BreakStone::isTriggered);
  EXPECT_EQ(watch->count(), 0) << "a cut does not end the level by itself";
}

INSTANTIATE_TEST_SUITE_P(Tools, BladeSite,
                         ::testing::Values(CutCase{"Blade", true}, CutCase{"Drill", true},
                                           CutCase{"Drill2", false}),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST_F(BladeSite, TheSecondCutStoneCompletesTheLevelTwoSecondsLater) {
  makeTool("Blade");
  auto& first = bigStone("Boulder1", 0.0f, true);
  auto& second = bigStone("Boulder2", 20.0f, true);
  tick();
  drilling->DrillDown();
  moveToolTo(first);
  ASSERT_GT(tickUntil([] { return GameConstants::BigStone == 1; }, 400), 0);
  moveToolTo(second);
  ASSERT_GT(tickUntil([] { return GameConstants::BigStone == 2; }, 400), 0);
  const std::int64_t cut = time::frameCount();
  // Runs 30 frames past the expected completion, so a late or repeated one would show up in the
  // list.
  tick(150);
  EXPECT_EQ(watch->frames, std::vector<std::int64_t>{cut + 120});
}

TEST_F(DrillSite, MissingBarsAndDebrisAreReportedOncePerObject) {
  makeTool("Drill");
  drilling->particles = nullptr;
  auto& first = rock("Rock1", 0.0f);
  auto& second = rock("Rock2", 20.0f);
  first.getComponent<Stone>()->drillFill = nullptr;
  second.getComponent<Stone>()->drillFill = nullptr;
  tick();
  drilling->DrillDown();
  moveToolTo(first);
  // 120 frames hold 100 physics steps, so a report made on every step would be logged many times
  // over instead of once.
  tick(120);
  moveToolTo(second);
  tick(120);
  EXPECT_EQ(world.log().count("Stone on \"Rock1\": no drill bar set in the scene"), 1u);
  EXPECT_EQ(world.log().count("Stone on \"Rock2\": no drill bar set in the scene"), 1u);
  EXPECT_EQ(
      world.log().count("Drilling on \"Tool\": no debris template (particles) set in the scene"),
      1u);
  EXPECT_EQ(tasks::countNamed(world, "Debris"), 0);
}

TEST_F(DrillSite, HoldingTheButtonOutsideEveryRockSpinsAndSoundsButThrowsNothing) {
  makeTool("Drill");
  rock("Rock", 30.0f);
  tick();
  drilling->DrillDown();
  // The one-shot asked for on every frame sounds, one copy after another: never more
  // than two at once (the next starts in the last moment of the one before).
  const std::uint64_t before = world.audio().voicesStarted();
  for (int i = 0; i < 60; ++i) {
    tick();
    EXPECT_GE(toolOneShots(), 1);
    EXPECT_LE(toolOneShots(), 2);
  }
  // 25 degrees a frame for 60 frames: 1500 degrees, 60 past four turns.
  EXPECT_NEAR(toEulerDegrees(tool->transform().rotation()).y, 60.0f, 0.1f);
  EXPECT_EQ(world.audio().voicesStarted() - before, 3u) << "half-second copies at 0, 0.45, 0.9 s";
  EXPECT_EQ(tasks::countNamed(world, "Debris"), 0);
  EXPECT_EQ(bar->fillAmount(), 0.0f);
  EXPECT_FALSE(bar->object().activeSelf());
  drilling->DrillUp();
  tick(60);
  EXPECT_NEAR(toEulerDegrees(tool->transform().rotation()).y, 60.0f, 0.1f);
  EXPECT_EQ(toolOneShots(), 0);
}

TEST_F(DrillSite, ADrillInARockWithoutTheButtonShowsTheBarAndDebrisStartsWithThePress) {
  makeTool("Drill");
  auto& r = rock("Rock", 0.0f);
  moveToolTo(r);
  // Fifty steps of contact show the bar but add nothing to it, because filling also needs the
  // button.
  tick(60);
  EXPECT_TRUE(Stone::isTriggered);
  EXPECT_TRUE(bar->object().activeSelf());
  EXPECT_EQ(bar->fillAmount(), 0.0f);
  EXPECT_FALSE(coals["Rock"]->activeSelf());
  EXPECT_EQ(tasks::countNamed(world, "Debris"), 0);
  drilling->DrillDown();
  tick();
  EXPECT_EQ(tasks::countNamed(world, "Debris"), 1);
}

TEST_F(DrillSite, ABarJustBelowOneIsClampedToOneAndTheHoleIsFinishedInThatStep) {
  makeTool("Drill");
  auto& r = rock("Rock", 0.0f);
  // The step would reach 1.003, so finishing the hole must not depend on the sum landing exactly
  // on 1.
  bar->setFillAmount(0.998f);  // one step adds 0.005
  tick();
  drilling->DrillDown();
  moveToolTo(r);
  tickOneStep();  // the enter
  EXPECT_EQ(GameConstants::HoleCount, 0);
  tickOneStep();  // the first stay passes 1
  EXPECT_EQ(GameConstants::HoleCount, 1);
  EXPECT_EQ(find("Rock"), nullptr);
}

// The flag is static and shared by all rocks, so a wheel leaving RockB affects a drill that is
// still inside RockA.
TEST_F(DrillSite, AnyColliderLeavingAnyRockClearsTheFlagUntilTheNextStepWithTheDrillInside) {
  makeTool("Drill");
  auto& a = rock("RockA", 0.0f);
  auto& b = rock("RockB", 20.0f);
  auto& wheel = box("Wheel", b.transform().position(), 0.5f, /*kinematic=*/true);
  moveToolTo(a);
  // Ten steps let both contacts begin; the wheel must have entered RockB before it can leave it.
  tick(12);
  ASSERT_TRUE(Stone::isTriggered);
  wheel.transform().setPosition({60.0f, 0.0f, 0.0f});
  tickOneStep();  // the drill's stay sets it, the wheel's leave clears it
  EXPECT_FALSE(Stone::isTriggered);
  tickOneStep();
  EXPECT_TRUE(Stone::isTriggered);
}

TEST_F(DrillSite, DebrisStaysBoundedThroughALongDrillAndNoneIsThrownWhileTimeStandsStill) {
  makeTool("Drill2");
  auto& r = rock("Cave", 0.0f);
  tick();
  drilling->DrillDown();
  moveToolTo(r);
  int most = 0;
  // 13 s of drilling in the rock that never goes away: debris every frame.
  for (int i = 0; i < frames(13.0); ++i) {
    tick();
    most = std::max(most, tasks::countNamed(world, "Debris"));
  }
  // Each puff lives 0.75 s: 45 frames.
  EXPECT_EQ(most, 45);
  const std::size_t objects = world.objectCount();
  // The reveal completes the level and stops game time with the button still held.
  ASSERT_GT(tickUntil([&] { return watch->count() == 1; }, 200), 0);
  // The completion sets the time scale during a frame, so the zero delta is read only after
  // further ticks.
  tick(2);
  ASSERT_EQ(time::deltaTime(), 0.0f);
  const int frozen = tasks::countNamed(world, "Debris");
  tick(300);
  EXPECT_EQ(tasks::countNamed(world, "Debris"), frozen);
  // A puff consists of two objects, its root and a child, so this leaves room for one extra puff.
  EXPECT_LE(world.objectCount(), objects + 2);
  // The button goes up before time restarts, or new puffs would be thrown. The 46 frames then
  // outlast the 45 that a puff lives.
  drilling->DrillUp();
  time::setScale(1.0f);
  tick(46);
  EXPECT_EQ(tasks::countNamed(world, "Debris"), 0);
}

}  // namespace
}  // namespace quarry::test
