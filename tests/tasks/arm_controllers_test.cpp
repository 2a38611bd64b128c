// SPDX-License-Identifier: MIT
// The arm controllers: the slider poses the part and creeps forward at the clip's speed.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "state/game_constants.h"
#include "support/world_fixture.h"
#include "tasks/arm_controllers.h"

namespace quarry::test {
namespace {

struct Member {
  const char* type;
  const char* state;
};

const Member kMembers[] = {
    {"DumpBaseController", "DumperBase"},  {"DumpMainController", "DumperMain"},
    {"ExcavDrillerController", "Driller"}, {"ExcavMainContoller", "ExcavMain"},
    {"ExcavPanjaController", "Panja"},     {"RadLoaderBaseController", "Base"},
    {"RadLoaderController", "Collector"},
};

class ArmControllers : public WorldTest {
 protected:
  AnimatorController controller;
  SceneObject* part = nullptr;
  Slider* slider = nullptr;
  ArmController* arm = nullptr;

  /// Layer 0 starts in "Rest" (a clip of `restLength` s, or none) and has `state`, whose
  /// 2-second clip turns the part from 0 to 90 degrees about y.
  void build(const std::string& type, const std::string& state, bool restHasClip = true,
             float restLength = 2.0f) {
    AnimationClip swing{
        "Swing", 2.0f, false, {{"", false, true, {{0.0f, {}, {0, 0, 0}}, {2.0f, {}, {0, 90, 0}}}}}};
    AnimationClip rest{"Rest", restLength, false, {}};
    controller.clips = {swing, rest};
    controller.layers = {{"Base", {{"Rest", restHasClip ? 1 : -1}, {state, 0}}, 0}};

    world.beginConstruction();
    // The panel that holds the slider is hidden: a hidden slider still creeps.
    auto& panel = make("Panel");
    panel.setActive(false);
    slider = &make("Slider", &panel).addComponent<Slider>();
    part = &make("Part");
    part->addComponent<Animator>().controller = &controller;
    const ComponentType* t = ComponentRegistry::instance().find(type);
    ASSERT_NE(t, nullptr) << type;
    arm = dynamic_cast<ArmController*>(&part->attach(t->create()));
    ASSERT_NE(arm, nullptr);
    arm->slider = slider;
    world.endConstruction();
  }
  float yaw() const { return toEulerDegrees(part->transform().localRotation()).y; }
  /// Frames until the slider reads 1 (or `limit`).
  int framesToTheEnd(int limit = 400) {
    int n = 0;
    while (slider->value() < 1.0f && n < limit) {
      tick();
      ++n;
    }
    return n;
  }
};

TEST_F(ArmControllers, EveryMemberPlaysItsStateAndCreepsThroughATwoSecondClipInAbout120Frames) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.type);
    GameConstants::StoneCount = 5;
    build(m.type, m.state);
    // A component type of its own name, with the slider as its scene field.
    const ComponentType* t = ComponentRegistry::instance().find(m.type);
    ASSERT_NE(t->field("slider"), nullptr);
    EXPECT_EQ(t->fields.size(), 1u);
    EXPECT_EQ(arm->stateName(), m.state);

    tick();  // started, then the first frame: pose at 0, one step of 1/120
    EXPECT_TRUE(logged(std::string(m.type) + " clip length 2"));
    EXPECT_FLOAT_EQ(slider->value(), 1.0f / 120.0f);
    EXPECT_EQ(part->getComponent<Animator>()->currentStateName(0), m.state);
    // Only the claw clears the stone counter when it starts.
    EXPECT_EQ(GameConstants::StoneCount, std::string(m.type) == "ExcavPanjaController" ? 0 : 5);

    tick(59);
    EXPECT_NEAR(slider->value(), 0.5f, 1e-4f);
    EXPECT_NEAR(yaw(), 44.25f, 0.01f);  // posed at the value read before the last step
    const int more = framesToTheEnd();
    EXPECT_GE(more, 59);
    EXPECT_LE(more, 61);
    // Held at 1: the part keeps the clip's last pose.
    tick(120);
    EXPECT_EQ(slider->value(), 1.0f);
    EXPECT_NEAR(yaw(), 90.0f, 0.01f);
    destroy(*part);
    tick();
  }
}

TEST_F(ArmControllers, APulledBackSliderRunsForwardAgainFromTheStartOfTheClip) {
  build("ExcavMainContoller", "ExcavMain");
  tick(frames(3.0));
  ASSERT_EQ(slider->value(), 1.0f);
  slider->setValue(0.0f);  // the player drags it back and lets go
  tick();
  EXPECT_NEAR(yaw(), 0.0f, 0.01f);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f / 120.0f);
  const int n = framesToTheEnd();
  EXPECT_GE(n, 118);
  EXPECT_LE(n, 120);
  tick();
  EXPECT_NEAR(yaw(), 90.0f, 0.01f);
}

TEST_F(ArmControllers, TheCreepFollowsTheClipLayerZeroPlaysWhenStarted) {
  // The creep comes from the starting clip (4 s), not from the state's own clip (2 s).
  build("RadLoaderController", "Collector", true, 4.0f);
  const int n = framesToTheEnd(400);
  EXPECT_GE(n, 239);
  EXPECT_LE(n, 241);
}

TEST_F(ArmControllers, WithoutAClipOnLayerZeroTheSliderPosesButNeverCreeps) {
  build("DumpMainController", "DumperMain", /*restHasClip=*/false);
  slider->setValue(0.5f);
  tick(200);
  EXPECT_EQ(slider->value(), 0.5f);
  EXPECT_NEAR(yaw(), 45.0f, 0.01f);
  EXPECT_FALSE(world.log().contains("DumpMainController clip length", /*prefix=*/true));
  slider->setValue(1.0f);
  tick();
  EXPECT_NEAR(yaw(), 90.0f, 0.01f);
}

TEST_F(ArmControllers, AClipOfNoLengthNeverCreepsEither) {
  build("DumpBaseController", "DumperBase", true, 0.0f);
  slider->setValue(0.25f);
  tick(100);
  EXPECT_EQ(slider->value(), 0.25f);
  EXPECT_TRUE(logged("DumpBaseController clip length 0"));
}

TEST_F(ArmControllers, AMissingAnimatorIsReportedAndNothingMoves) {
  world.beginConstruction();
  slider = &make("Slider").addComponent<Slider>();
  auto& bare = make("Bare").addComponent<ExcavDrillerController>();
  bare.slider = slider;
  world.endConstruction();
  tick(30);
  EXPECT_TRUE(world.log().contains("ExcavDrillerController on \"Bare\": no animator", true));
  EXPECT_EQ(slider->value(), 0.0f);
}

}  // namespace
}  // namespace quarry::test
