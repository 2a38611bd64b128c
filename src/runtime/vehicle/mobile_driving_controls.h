// SPDX-License-Identifier: MIT
#pragma once
// The on-screen driving controls: touch buttons (left, right, accelerate, brake) or a
// steering wheel with two pedals, whichever the package's settings choose. Players'
// vehicles read them together with the keyboard and gamepad axes.
//
// The wheel is a button the player grabs and turns about its centre (mouse or finger):
// a quarter turn clockwise is full right lock. Let go, it springs back to the centre. Its
// image turns with it.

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
  /// The steering wheel: grabbed and turned; its object's image shows the turn.
  Ref<Button> steeringWheel;
  Ref<Button> gasPedal, brakePedal;
  /// Degrees the wheel turns from the centre to full lock.
  float wheelLockDegrees = 90.0f;
  /// Let go, the wheel springs back by this share of full lock a second (unscaled time).
  float wheelReturnSpeed = 3.0f;

  /// The axes the controls give now, for the scheme chosen now. Brake buttons ask for
  /// throttle -1: the vehicle brakes while rolling forward, then reverses.
  DrivingInput read() const;
  /// The wheel's turn now: -1 full left .. 1 full right.
  float wheelTurn() const { return turn_; }
  /// Turns the wheel to `turn` (clamped), as a drag would.
  void setWheelTurn(float turn);
  /// True when the steering-wheel set is the one in use.
  static bool steeringWheelChosen();
  /// The first active, enabled set of controls of the run, or nullptr.
  static MobileDrivingControls* current();

  void onEnabled() override;
  void onStarted() override { showChosenSet(); }
  /// Follows the finger on the wheel, or lets the wheel spring back.
  void onFrame() override;
  void onLateFrame() override { showChosenSet(); }

 private:
  void showChosenSet();
  void turnWheel();
  void showTurn();

  float turn_ = 0.0f;
  bool grabbed_ = false;
  float grabAngle_ = 0.0f;  ///< radians, the finger's angle about the centre last frame
};

/// The player's driving axes: keyboard / gamepad (InputState) and the on-screen
/// controls, the larger of each axis.
DrivingInput playerDrivingInput(World& world);

}  // namespace quarry
