#pragma once
// The on-screen driving controls: touch buttons (left, right, accelerate, brake) or a
// steering wheel with two pedals, whichever the package's settings choose. Players'
// vehicles read them together with the keyboard and gamepad axes.

#include "platform/vehicle.h"

namespace quarry {

class MobileDrivingControls : public Component {
  QUARRY_COMPONENT(MobileDrivingControls)
 public:
  /// Root of the touch-button set, shown while the mobile controller type is 0 (or
  /// anything but 2).
  Ref<SceneObject> touchControls;
  Ref<Button> left, right, accelerate, brake;
  /// Root of the steering-wheel set, shown while the mobile controller type is 2.
  Ref<SceneObject> steeringControls;
  /// Steering wheel: its whole range maps to -1 (full left) .. 1 (full right).
  Ref<Slider> steeringWheel;
  Ref<Button> gasPedal, brakePedal;
  /// Optional: a button over the wheel. While it is not held the wheel springs back
  /// to its centre at `wheelReturnSpeed` (share of the half range per second).
  Ref<Button> wheelGrip;
  float wheelReturnSpeed = 3.0f;

  /// The axes the controls give now, for the scheme chosen now. Brake buttons ask for
  /// throttle -1: the vehicle brakes while rolling forward, then reverses.
  DrivingInput read() const;
  /// True when the steering-wheel set is the one in use.
  static bool steeringWheelChosen();
  /// The first active, enabled set of controls of the run, or nullptr.
  static MobileDrivingControls* current();

  void onEnabled() override;
  void onStarted() override { showChosenSet(); }
  void onFrame() override;
  void onLateFrame() override { showChosenSet(); }

 private:
  void showChosenSet();
  void recentreWheel();
};

/// The player's driving axes: keyboard / gamepad (InputState) and the on-screen
/// controls, the larger of each axis.
DrivingInput playerDrivingInput(World& world);

}  // namespace quarry
