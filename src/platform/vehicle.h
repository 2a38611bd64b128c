#pragma once
// The vehicle package: driving controllers on raycast vehicles, the AI driver, the
// follow camera and the shared settings object with the mobile controller type.

#include <vector>

#include "platform/engine.h"

namespace quarry {

/// The package's shared settings; one per run, alive for the whole run.
class VehicleSettings {
 public:
  static VehicleSettings* instance();
  /// On-screen driving controls: 0 touch-screen buttons, 2 steering wheel. The input
  /// mapping obeys a change at once.
  int mobileControllerType = 0;
};

/// Axes a driver produces: throttle -1..1 (negative reverses), steering -1..1 (right
/// positive), brake 0..1.
struct DrivingInput {
  float throttle = 0.0f;
  float steering = 0.0f;
  float brake = 0.0f;
};

/// A drivable vehicle on the object that carries its rigid body. Disabled: takes no
/// input and holds the brakes.
class VehicleController : public Component {
  QUARRY_COMPONENT(VehicleController)
 public:
  /// One pass of the damage routine: restores a dented body only while a repair
  /// request of the package is pending.
  void runDamageRoutine();
  /// The package's own repair request, served by the next damage routine pass.
  void requestRepair() { repairRequested_ = true; }
  bool repairPending() const { return repairRequested_; }
  /// Dents taken by the body, 0 (as new) upwards.
  float damage() const { return damage_; }
  /// Forward speed, m/s (negative when reversing).
  float speed() const { return speed_; }

 protected:
  friend struct detail::Access;
  bool repairRequested_ = false;
  float damage_ = 0.0f;
  float speed_ = 0.0f;
};

/// Drives its vehicle along waypoints while enabled.
class AIDrivingController : public Component {
  QUARRY_COMPONENT(AIDrivingController)
 public:
  std::vector<Ref<Transform>> waypoints;
  float targetSpeed = 8.0f;  ///< m/s
  bool loop = true;
};

/// The camera that follows the vehicle in use.
class FollowCamera : public Component {
  QUARRY_COMPONENT(FollowCamera)
 public:
  void setTarget(SceneObject* target) { target_ = target; }
  SceneObject* target() const { return target_.get(); }
  float distance = 10.0f;
  float height = 4.0f;

 private:
  Ref<SceneObject> target_;
};

}  // namespace quarry
