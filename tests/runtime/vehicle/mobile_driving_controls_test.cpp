// The on-screen driving controls: both schemes give the same axes, the chosen set is
// shown, a change of scheme applies at once, and a truck drives from them.

#include <gmock/gmock.h>

#include "runtime/core/access.h"
#include "runtime/core/input_state.h"
#include "runtime/vehicle/mobile_driving_controls.h"
#include "support/physics_fixture.h"
#include "support/vehicle_builder.h"

namespace quarry::test {
namespace {

class OnScreenControls : public PhysicsWorldTest {
 protected:
  OnScreenControls() {
    auto& hud = make("HUD");
    controls = &hud.addComponent<MobileDrivingControls>();
    touch = &make("Touch", &hud);
    wheelSet = &make("Wheel", &hud);
    auto button = [&](const char* name, SceneObject* parent) {
      return &make(name, parent).addComponent<Button>();
    };
    left = button("Left", touch);
    right = button("Right", touch);
    accelerate = button("Accelerate", touch);
    brake = button("Brake", touch);
    wheel = &make("SteeringWheel", wheelSet).addComponent<Slider>();
    wheel->setRange(-1.0f, 1.0f);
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

  MobileDrivingControls* controls;
  SceneObject *touch, *wheelSet;
  Button *left, *right, *accelerate, *brake, *gas, *brakePedal;
  Slider* wheel;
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
    wheel->setValue(c.steer);
    hold(gas, c.throttle > 0);
    hold(brakePedal, c.throttle < 0);
    const DrivingInput byWheel = controls->read();
    hold(gas, false), hold(brakePedal, false);
    wheel->setValue(0.0f);
    EXPECT_EQ(byTouch, byWheel);
    EXPECT_EQ(byTouch, (DrivingInput{c.throttle, c.steer, 0.0f}));
  }
}

TEST_F(OnScreenControls, OnlyTheChosenSchemeCountsAndIsShown) {
  setType(0);
  tick();
  EXPECT_TRUE(touch->activeSelf());
  EXPECT_FALSE(wheelSet->activeSelf());
  wheel->setValue(1.0f);
  hold(gas);
  EXPECT_EQ(controls->read(), DrivingInput{});  // the wheel set is not in use
  setType(2);                                   // applies at once, before any frame
  EXPECT_EQ(controls->read(), (DrivingInput{1.0f, 1.0f, 0.0f}));
  tick();
  EXPECT_FALSE(touch->activeSelf());
  EXPECT_TRUE(wheelSet->activeSelf());
  hold(gas, false);
  hold(right);
  EXPECT_EQ(controls->read().steering, 1.0f);  // the wheel, not the hidden right button
}

TEST_F(OnScreenControls, ALetGoWheelSpringsBackToTheCentre) {
  setType(2);
  auto* grip = &make("Grip", wheelSet).addComponent<Button>();
  controls->wheelGrip = grip;
  hold(grip);
  wheel->setValue(1.0f);
  tick(30);
  EXPECT_EQ(wheel->value(), 1.0f);  // held: stays turned
  hold(grip, false);
  tick(10);  // 3 half ranges a second: a third of the way back
  EXPECT_NEAR(wheel->value(), 0.5f, 0.02f);
  tick(30);
  EXPECT_EQ(wheel->value(), 0.0f);
  EXPECT_EQ(controls->read().steering, 0.0f);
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
  controls->setEnabled(false);  // no on-screen controls: the keys alone
  EXPECT_EQ(playerDrivingInput(world).steering, -0.4f);
}

TEST_F(OnScreenControls, ATruckDrivesOnTheGasPedal) {
  ground();
  auto& t = buildTruck(world, "Truck", {0.0f, 1.0f, 0.0f});
  setType(2);
  tick(frames(1.0));
  hold(gas);
  wheel->setValue(0.0f);
  tick(frames(3.0));
  EXPECT_GT(t.getComponent<VehicleController>()->speed(), 5.0f);
  EXPECT_GT(t.transform().position().z, 5.0f);
}

}  // namespace
}  // namespace quarry::test
