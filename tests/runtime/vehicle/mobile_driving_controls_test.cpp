// SPDX-License-Identifier: MIT
// The on-screen driving controls: both schemes give the same axes, the chosen set is
// shown, a change of scheme applies at once, the wheel turns under a dragging finger and
// springs back, and a truck drives from them.

#include <gmock/gmock.h>

#include <cmath>

#include "runtime/core/access.h"
#include "runtime/core/input_state.h"
#include "runtime/ui/ui_system.h"
#include "runtime/vehicle/mobile_driving_controls.h"
#include "support/physics_fixture.h"
#include "support/vehicle_builder.h"

namespace quarry::test {
namespace {

class OnScreenControls : public PhysicsWorldTest {
 protected:
  OnScreenControls() {
    auto& hud = make("HUD");
    hud.addComponent<Canvas>();
    controls = &hud.addComponent<MobileDrivingControls>();
    touch = &make("Touch", &hud);
    wheelSet = &make("Wheel", &hud);
    // Buttons in a row along the bottom right, clear of the wheel.
    auto button = [&](const char* name, SceneObject* parent) {
      auto& o = make(name, parent);
      auto& rect = o.addComponent<UIRect>();
      rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
      rect.position = {500.0f + 110.0f * static_cast<float>(made++), 20.0f};
      return &o.addComponent<Button>();
    };
    left = button("Left", touch);
    right = button("Right", touch);
    accelerate = button("Accelerate", touch);
    brake = button("Brake", touch);
    // A wheel 200 px across, centred at (200, 200) on the canvas.
    auto& w = make("SteeringWheel", wheelSet);
    auto& rect = w.addComponent<UIRect>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
    rect.position = {100.0f, 100.0f};
    rect.size = {200.0f, 200.0f};
    wheelImage = &w.addComponent<Image>();
    wheel = &w.addComponent<Button>();
    gas = button("Gas", wheelSet);
    brakePedal = button("BrakePedal", wheelSet);
    controls->touchControls = touch;
    controls->left = left;
    controls->right = right;
    controls->accelerate = accelerate;
    controls->brake = brake;
    controls->steeringControls = wheelSet;
    controls->steeringWheel = wheel;
    controls->gasPedal = gas;
    controls->brakePedal = brakePedal;
  }
  void setType(int t) { VehicleSettings::instance()->mobileControllerType = t; }
  static void hold(Button* b, bool on = true) { detail::Access::setHeld(*b, on); }

  int made = 0;
  MobileDrivingControls* controls;
  SceneObject *touch, *wheelSet;
  Button *left, *right, *accelerate, *brake, *gas, *brakePedal, *wheel;
  Image* wheelImage;
  /// A finger on the wheel's rim at `degrees` clockwise from twelve o'clock.
  static Vec2 rim(float degrees) {
    const float a = glm::radians(degrees);
    return {200.0f + 80.0f * std::sin(a), 200.0f + 80.0f * std::cos(a)};
  }
};

TEST_F(OnScreenControls, BothSchemesGiveTheSameAxes) {
  struct Case {
    const char* what;
    float steer, throttle;
  };
  for (const Case& c : {Case{"right and forward", 1.0f, 1.0f}, Case{"left and brake", -1.0f, -1.0f},
                        Case{"nothing", 0.0f, 0.0f}, Case{"forward only", 0.0f, 1.0f}}) {
    SCOPED_TRACE(c.what);
    setType(0);
    hold(right, c.steer > 0);
    hold(left, c.steer < 0);
    hold(accelerate, c.throttle > 0);
    hold(brake, c.throttle < 0);
    const DrivingInput byTouch = controls->read();
    hold(right, false), hold(left, false), hold(accelerate, false), hold(brake, false);
    setType(2);
    controls->setWheelTurn(c.steer);
    hold(gas, c.throttle > 0);
    hold(brakePedal, c.throttle < 0);
    const DrivingInput byWheel = controls->read();
    hold(gas, false), hold(brakePedal, false);
    controls->setWheelTurn(0.0f);
    EXPECT_EQ(byTouch, byWheel);
    EXPECT_EQ(byTouch, (DrivingInput{c.throttle, c.steer, 0.0f}));
  }
}

TEST_F(OnScreenControls, OnlyTheChosenSchemeCountsAndIsShown) {
  setType(0);
  tick();
  EXPECT_TRUE(touch->activeSelf());
  EXPECT_FALSE(wheelSet->activeSelf());
  controls->setWheelTurn(1.0f);
  hold(gas);
  EXPECT_EQ(controls->read(), DrivingInput{});  // the wheel set is not in use
  setType(2);                                   // applies at once, before any frame
  EXPECT_EQ(controls->read(), (DrivingInput{1.0f, 1.0f, 0.0f}));
  tick();
  EXPECT_FALSE(touch->activeSelf());
  EXPECT_TRUE(wheelSet->activeSelf());
  hold(gas, false);
  hold(right);
  controls->setWheelTurn(1.0f);                // let go, it had begun to spring back
  EXPECT_EQ(controls->read().steering, 1.0f);  // the wheel, not the hidden right button
}

TEST_F(OnScreenControls, TheWheelTurnsUnderTheFingerAndSpringsBackWhenLetGo) {
  setType(2);
  tick();
  auto& ui = UiSystem::current();
  ui.pointerDown(7, rim(0.0f));  // grabbed at twelve o'clock
  tick();
  EXPECT_TRUE(wheel->isHeld());
  EXPECT_EQ(controls->wheelTurn(), 0.0f) << "grabbing does not turn it";
  for (float deg = 5.0f; deg <= 45.0f; deg += 5.0f) {
    ui.pointerMove(7, rim(deg));
    tick();
  }
  EXPECT_NEAR(controls->wheelTurn(), 0.5f, 1e-3f) << "an eighth of a turn clockwise: half right";
  EXPECT_NEAR(controls->read().steering, 0.5f, 1e-3f);
  EXPECT_NEAR(wheelImage->rotation, 45.0f, 0.1f) << "the wheel is drawn turned";
  for (float deg = 50.0f; deg <= 160.0f; deg += 10.0f) {
    ui.pointerMove(7, rim(deg));
    tick();
  }
  EXPECT_EQ(controls->wheelTurn(), 1.0f) << "full lock stops it";
  // Back the other way past the top: the turn follows, also across the angle's wrap.
  for (float deg = 150.0f; deg >= -90.0f; deg -= 10.0f) {
    ui.pointerMove(7, rim(deg));
    tick();
  }
  EXPECT_NEAR(controls->wheelTurn(), -1.0f, 1e-3f);
  tick(30);
  EXPECT_NEAR(controls->wheelTurn(), -1.0f, 1e-3f) << "held: it stays turned";
  ui.pointerUp(7, rim(-90.0f));
  tick(10);  // three times full lock a second: half of it back in a sixth of a second
  EXPECT_NEAR(controls->wheelTurn(), -0.5f, 0.02f);
  tick(30);
  EXPECT_EQ(controls->wheelTurn(), 0.0f);
  EXPECT_EQ(controls->read().steering, 0.0f);
  EXPECT_EQ(wheelImage->rotation, 0.0f);
}

TEST_F(OnScreenControls, KeyboardAndScreenCombineTakingTheLargerOfEachAxis) {
  setType(0);
  tick();
  auto& keys = world.service<InputState>();
  keys.steering = -0.4f;
  keys.throttle = 0.5f;
  hold(right);
  const DrivingInput in = playerDrivingInput(world);
  EXPECT_EQ(in.steering, 1.0f);
  EXPECT_EQ(in.throttle, 0.5f);
  hold(right, false);
  // A panel the player must answer over the controls: as no finger could, no key drives.
  auto& page = make("Page", world.find("HUD"));
  page.addComponent<UIRect>().modal = true;
  EXPECT_EQ(playerDrivingInput(world), DrivingInput{});
  page.setActive(false);
  EXPECT_EQ(playerDrivingInput(world).throttle, 0.5f);
  controls->setEnabled(false);  // no on-screen controls: the keys alone
  EXPECT_EQ(playerDrivingInput(world).steering, -0.4f);
}

TEST_F(OnScreenControls, ATruckDrivesOnTheGasPedal) {
  ground();
  auto& t = buildTruck(world, "Truck", {0.0f, 1.0f, 0.0f});
  setType(2);
  tick(frames(1.0));
  hold(gas);
  tick(frames(3.0));
  EXPECT_GT(t.getComponent<VehicleController>()->speed(), 5.0f);
  EXPECT_GT(t.transform().position().z, 5.0f);
}

}  // namespace
}  // namespace quarry::test
