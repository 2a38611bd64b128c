// SPDX-License-Identifier: MIT
// The diamond formation scene: its 37-second timeline, the per-frame scaling (which goes
// on while game time stands still), and its one completion.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/world_fixture.h"
#include "tasks/cut_scene.h"
#include "tasks/tasks_fixture.h"

namespace quarry::test {
namespace {

class CutSceneTimeline : public WorldTest {
 protected:
  tasks::CompletionWatch* watch = nullptr;
  CutScene* scene = nullptr;
  SceneObject *fade = nullptr, *blast = nullptr, *emission = nullptr, *boxes = nullptr;
  SceneObject *raw = nullptr, *elsewhere = nullptr;
  Transform *material0 = nullptr, *material1 = nullptr, *diamond0 = nullptr, *diamond1 = nullptr;

  /// The scene's objects; the component starts in tick 1, so a step at t seconds runs in
  /// frame 1 + 60 t.
  void build(bool withHud = true) {
    world.beginConstruction();
    if (withHud) watch = &tasks::makeHud(world, 7);
    fade = &make("Fade");
    fade->addComponent<Image>();
    blast = &make("Blast");
    emission = &make("Emission");
    boxes = &make("DiamondBoxes");
    for (SceneObject* o : {fade, blast, emission, boxes}) o->setActive(false);
    raw = &make("RawMaterial");
    material0 = &make("Coal", raw).transform();
    material0->setLocalScale(Vec3(100.0f));
    // A material under another parent stays visible when the first's parent is hidden.
    elsewhere = &make("Elsewhere");
    material1 = &make("Ore", elsewhere).transform();
    material1->setLocalScale(Vec3(700.0f));
    diamond0 = &make("Diamond0").transform();
    diamond0->setLocalScale(Vec3(0.0f));
    diamond1 = &make("Diamond1").transform();
    diamond1->setLocalScale(Vec3(60.0f));
    scene = &make("CutScene").addComponent<CutScene>();
    scene->fade = fade->getComponent<Image>();
    scene->p_blast = blast;
    scene->p_emission = emission;
    scene->materials = {material0, material1};
    scene->diamonds = {diamond0, diamond1};
    scene->diamondBoxes = boxes;
    world.endConstruction();
    // The level starts paused behind its objective panel; its OK lets time run.
    time::setScale(1.0f);
  }
  static int frameAt(double seconds) { return 1 + frames(seconds); }
  void tickTo(int frame) {
    while (time::frameCount() < frame) tick();
  }
};

struct Step {
  double at;
  bool fade, blast, emission, scaling, raw, boxes;
};

TEST_F(CutSceneTimeline, EveryStepSwitchesItsObjectsAtItsMomentAndTheLevelCompletesOnceAt37s) {
  build();
  const std::vector<Step> steps = {
      {0, false, false, false, false, true, false},  {10, true, false, false, false, true, false},
      {12, true, true, false, false, true, false},   {13, false, true, false, false, true, false},
      {18, true, false, false, false, true, false},  {20, true, false, true, false, true, false},
      {21, false, false, true, false, true, false},  {26, true, false, true, true, true, false},
      {28, false, false, true, true, true, false},   {31, true, false, false, false, false, false},
      {32, true, false, false, false, false, true},  {34, false, false, false, false, false, true},
      {37, false, false, false, false, false, true},
  };
  auto expectState = [&](const Step& s, const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(fade->activeSelf(), s.fade);
    EXPECT_EQ(blast->activeSelf(), s.blast);
    EXPECT_EQ(emission->activeSelf(), s.emission);
    EXPECT_EQ(scene->scaling(), s.scaling);
    EXPECT_EQ(raw->activeSelf(), s.raw);
    EXPECT_EQ(boxes->activeSelf(), s.boxes);
  };
  for (std::size_t i = 1; i < steps.size(); ++i) {
    const int at = frameAt(steps[i].at);
    tickTo(at - 1);
    expectState(steps[i - 1], "just before " + std::to_string(steps[i].at) + " s");
    EXPECT_EQ(watch->count(), 0);
    tick();
    expectState(steps[i], "at " + std::to_string(steps[i].at) + " s");
  }
  EXPECT_EQ(watch->frames, std::vector<std::int64_t>{frameAt(37.0)});
  EXPECT_TRUE(elsewhere->activeSelf());
  // The timeline has ended: with game time running again nothing more happens.
  watch->resumeTime = true;
  time::setScale(1.0f);
  tick(frames(40.0));
  EXPECT_EQ(watch->count(), 1);
}

TEST_F(CutSceneTimeline, MaterialsShrinkTwoAFrameAndDiamondsGrowToJustAboveFifty) {
  build();
  tickTo(frameAt(26.0));
  ASSERT_TRUE(scene->scaling());
  EXPECT_EQ(material0->localScale(), Vec3(100.0f));  // the frame that set it has scaled nothing
  tick(50);
  EXPECT_EQ(material0->localScale(), Vec3(0.0f));
  tick(150);  // 200 frames of growth
  EXPECT_EQ(diamond0->localScale(), Vec3(50.0f));
  tick();
  EXPECT_EQ(diamond0->localScale(), Vec3(50.25f));
  tickTo(frameAt(31.0));
  EXPECT_FALSE(scene->scaling());
  // 300 frames of scaling: no lower bound on the materials.
  EXPECT_EQ(material0->localScale(), Vec3(100.0f - 600.0f));
  EXPECT_EQ(material1->localScale(), Vec3(700.0f - 600.0f));
  EXPECT_EQ(diamond0->localScale(), Vec3(50.25f));
  EXPECT_EQ(diamond1->localScale(), Vec3(60.0f)) << "a diamond above 50 never grows";
  tick(60);
  EXPECT_EQ(material1->localScale(), Vec3(100.0f));
}

TEST_F(CutSceneTimeline, WhileTimeStandsStillTheTimelineWaitsButTheScalingGoesOn) {
  build();
  tickTo(frameAt(27.0));
  const Vec3 before = material0->localScale();
  time::setScale(0.0f);
  tick(100);  // game time stands still for 100 frames
  time::setScale(1.0f);
  EXPECT_EQ(material0->localScale(), before - Vec3(2.0f * 100.0f));
  EXPECT_TRUE(fade->activeSelf()) << "the 28 s step has not come yet";
  tickTo(frameAt(28.0) + 99);
  EXPECT_TRUE(fade->activeSelf());
  tick();
  EXPECT_FALSE(fade->activeSelf());
  tickTo(frameAt(37.0) + 100);
  EXPECT_EQ(watch->frames, std::vector<std::int64_t>{frameAt(37.0) + 100});
}

TEST_F(CutSceneTimeline, DeactivatedBeforeTheEndItNeverCompletes) {
  build();
  tickTo(frameAt(20.0));
  scene->object().setActive(false);
  scene->object().setActive(true);
  // Long enough for a timeline begun anew at 20 s to have ended too.
  tick(frames(40.0));
  EXPECT_EQ(watch->count(), 0);
  EXPECT_TRUE(fade->activeSelf()) << "left as the 18 s step set it";
  EXPECT_FALSE(boxes->activeSelf());
}

TEST_F(CutSceneTimeline, WithoutAHudTheEndIsReportedAndNothingBreaks) {
  build(/*withHud=*/false);
  tickTo(frameAt(37.0));
  EXPECT_TRUE(world.log().contains("CutScene: no UIHandler manager", /*prefix=*/true));
  EXPECT_TRUE(boxes->activeSelf());
}

}  // namespace
}  // namespace quarry::test
