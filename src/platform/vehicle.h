// SPDX-License-Identifier: MIT
#pragma once
// The vehicle package: driving controllers on raycast vehicles, the AI driver, the
// follow camera and the shared settings object with the mobile controller type.
//
// Axes of a vehicle: its object's +z is forward, +y is up, and right is forward x up,
// which is -x (the world is right-handed; the renderer shows -x on the right of a
// camera looking along +z). The object that carries the Rigidbody is the chassis; its
// origin is the centre of mass.

#include <memory>
#include <vector>

#include "platform/engine.h"

namespace quarry {

namespace detail {
struct VehicleRig;  // the runtime's wheels and suspension of one vehicle
}

/// The package's shared settings; one per run, alive for the whole run.
class VehicleSettings {
 public:
  static VehicleSettings* instance();
  /// On-screen driving controls: 0 touch-screen buttons, 2 steering wheel. The input
  /// mapping obeys a change at once.
  int mobileControllerType = 0;
};

/// Axes a driver produces: throttle -1..1 (negative reverses), steering -1..1 (right,
/// towards the vehicle's -x, positive), brake 0..1.
struct DrivingInput {
  float throttle = 0.0f;
  float steering = 0.0f;
  float brake = 0.0f;
  bool operator==(const DrivingInput&) const = default;
};

/// A drivable vehicle on the object that carries its rigid body. Disabled: takes no
/// input and holds the brakes.
///
/// Input, first that applies: the external input (autopilot) while one is set; else
/// the AIDrivingController on the same object, if there is one (no input while it is
/// disabled); else the player (keyboard / gamepad axes and the on-screen controls).
/// Throttle against the direction of travel brakes first, then reverses.
class VehicleController : public Component {
  QUARRY_COMPONENT(VehicleController)
 public:
  VehicleController();
  ~VehicleController() override;

  // --- Tuning, set in the scene ------------------------------------------------
  float engineForce = 4000.0f;  ///< N per driven wheel at full throttle
  float brakeForce = 6000.0f;   ///< N per wheel at full brake (disabled: full brake)
  float maxSteerAngle = 30.0f;  ///< degrees of the front wheels at full lock
  float steerSpeed = 90.0f;     ///< degrees per second the front wheels turn
  float topSpeed = 18.0f;       ///< m/s; no drive beyond it
  float reverseSpeed = 5.0f;    ///< m/s backwards
  bool allWheelDrive = false;   ///< drive all four wheels, else the rear pair
  // Wheel layout, in the chassis object's frame (metres).
  float frontAxle = 2.0f;    ///< z of the front wheels' attachment points
  float rearAxle = -2.0f;    ///< z of the rear wheels' attachment points
  float track = 2.0f;        ///< distance between left and right wheels (along x)
  float wheelHeight = 0.0f;  ///< y of the attachment points
  float wheelRadius = 0.5f;
  // Suspension.
  float suspensionRestLength = 0.4f;   ///< m from the attachment point to the wheel centre
  float suspensionTravel = 0.3f;       ///< m of compression at most
  float suspensionStiffness = 30.0f;   ///< per unit of chassis mass, 1/s^2
  float suspensionCompression = 4.4f;  ///< damping while compressing, per unit of mass
  float suspensionRelaxation = 2.3f;   ///< damping while extending, per unit of mass
  float wheelFriction = 1.5f;          ///< grip: sideways / driving force per normal force
  float rollInfluence = 0.1f;          ///< 0 no body roll from cornering forces .. 1 full
  // Damage.
  float impactSpeed = 4.0f;     ///< m/s of a collision from which the body dents
  float dentPerImpact = 0.04f;  ///< share of the body mesh's scale one hard hit squashes
  float maxDent = 0.2f;         ///< the most the body mesh is squashed along any axis
  Ref<Transform> bodyMesh;      ///< the mesh that shows the dents (optional)

  /// One pass of the damage routine: restores a dented body only while a repair
  /// request of the package is pending.
  void runDamageRoutine();
  /// The package's own repair request, served by the next damage routine pass.
  void requestRepair() { repairRequested_ = true; }
  bool repairPending() const { return repairRequested_; }
  /// Dents taken by the body, 0 (as new) upwards (one per hit at twice the impact speed).
  float damage() const { return damage_; }
  /// Forward speed, m/s (negative when reversing).
  float speed() const { return speed_; }

  /// Drives with `input` instead of the player or the AI until cleared (the autopilot).
  /// Ignored while the controller is disabled (it brakes).
  void setExternalInput(DrivingInput input) {
    external_ = input;
    hasExternal_ = true;
  }
  void clearExternalInput() { hasExternal_ = false; }
  bool hasExternalInput() const { return hasExternal_; }
  /// The input the vehicle drove with at the last physics step.
  DrivingInput lastInput() const { return lastInput_; }
  /// Current angle of the front wheels, degrees (right positive).
  float steeringAngle() const { return steeringDeg_; }
  /// Wheels touching the ground at the last physics step (0..4).
  int wheelsOnGround() const { return wheelsOnGround_; }
  /// How far wheel `i` (0 front left, 1 front right, 2 rear left, 3 rear right; left is
  /// +x) stands above its rest position, m: the suspension's compression at the last step.
  float wheelLift(int i) const { return i >= 0 && i < 4 ? wheelLift_[i] : 0.0f; }

  void onCreated() override;
  void onEnabled() override;
  void onCollisionBegin(const Collision& collision) override;

 protected:
  friend struct detail::Access;
  friend struct detail::VehicleRig;
  bool repairRequested_ = false;
  float damage_ = 0.0f;
  float speed_ = 0.0f;

 private:
  void ensureRig();
  DrivingInput chooseInput() const;

  std::unique_ptr<detail::VehicleRig> rig_;
  DrivingInput external_;
  bool hasExternal_ = false;
  DrivingInput lastInput_;
  float steeringDeg_ = 0.0f;
  int wheelsOnGround_ = 0;
  float wheelLift_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool reportedNoBody_ = false;
  bool meshSaved_ = false;
  Vec3 meshScale_{1.0f};
  Vec3 meshPosition_{0.0f};
};

/// The mesh of one wheel (or track roller) of the vehicle above it: rolls with the
/// vehicle's speed, turns with the steering when it `steers`, and rides on the suspension
/// of the rig's wheel `suspension`. Its object's pose in the scene is the wheel at rest.
class VehicleWheel : public Component {
  QUARRY_COMPONENT(VehicleWheel)
 public:
  float radius = 0.5f;  ///< m: the rolling radius
  bool steers = false;  ///< a front wheel: turns with the vehicle's steering angle
  int suspension = -1;  ///< the rig's wheel it rides on (see VehicleController::wheelLift), -1 none

  /// Degrees it has rolled about its axle since it started (forward is negative).
  float rolled() const { return rolled_; }
  void onStarted() override;
  void onFrame() override;

 private:
  Ref<VehicleController> vehicle_;
  Quat rest_{1, 0, 0, 0};
  Vec3 restPosition_{0.0f};
  float rolled_ = 0.0f;
  float lift_ = 0.0f;
};

/// The tread of a crawler track on the vehicle above it: its children (the tread bars) run
/// round a loop of two straights and two half circles in the object's y-z plane, over the
/// top forwards and under the bottom backwards as the vehicle drives, each side at its own
/// speed when the vehicle turns.
class TrackTread : public Component {
  QUARRY_COMPONENT(TrackTread)
 public:
  float length = 3.7f;   ///< m between the centres of the loop's two half circles (along z)
  float radius = 0.42f;  ///< m of the half circles: half the loop's height

  /// Metres the tread has run since it started (forward positive).
  float travelled() const { return travelled_; }
  void onStarted() override;
  void onFrame() override;

 private:
  void placeBars();

  Ref<VehicleController> vehicle_;
  float travelled_ = 0.0f;
};

/// One half of a hydraulic ram (its barrel or its rod), for the eye only: at every late
/// step, after the arm's animation, it turns its object about its own origin (the ram's pin
/// on the part that carries it) so that the object's +y points at `target`'s origin (the
/// other half's pin). The two halves aim at each other, so the rod slides in the barrel as
/// the part moves. Nothing in the game reads it.
class RamAim : public Component {
  QUARRY_COMPONENT(RamAim)
 public:
  Ref<Transform> target;  ///< the ram's other half

  void onLateFrame() override;
};

/// A HUD button's handler: switches the view of the follow camera that is in play.
class CameraSwitch : public Component {
  QUARRY_COMPONENT(CameraSwitch)
 public:
  /// NextView of the first active, enabled FollowCamera (a scene operation).
  void NextView();
};

/// Drives its vehicle along waypoints while enabled.
class AIDrivingController : public Component {
  QUARRY_COMPONENT(AIDrivingController)
 public:
  std::vector<Ref<Transform>> waypoints;
  float targetSpeed = 8.0f;  ///< m/s
  bool loop = true;
  float arriveRadius = 4.0f;  ///< m: a waypoint this close (on the ground plane) is passed

  /// What the driver asks of the vehicle at this physics step.
  DrivingInput input() const { return input_; }
  /// Index of the waypoint it heads for.
  int currentWaypoint() const { return current_; }
  /// Waypoints passed since it started.
  int waypointsPassed() const { return passed_; }
  /// Without loop: every waypoint passed; it brakes.
  bool finished() const { return finished_; }

  void onPhysicsStep() override;
  void onDisabled() override { input_ = {}; }

 private:
  DrivingInput input_;
  int current_ = 0;
  int passed_ = 0;
  bool finished_ = false;
};

/// Marks the working end of a machine (its tool, scoop or tub): what the work view looks at.
class WorkPoint : public Component {
  QUARRY_COMPONENT(WorkPoint)
 public:
  float radius = 1.5f;  ///< m: how much around the point to keep in the picture
};

/// Marks material a machine works on (a rock, a large stone, a pile, a truck's tub, a stone
/// on the ground, a heap): the work view keeps the one the tool is about to work in the
/// picture beside the tool.
class WorkSite : public Component {
  QUARRY_COMPONENT(WorkSite)
 public:
  float radius = 1.5f;  ///< m: how much around it to keep in the picture
  float reach = 18.0f;  ///< m: from how far off the tool the work view turns to it

  void onEnabled() override;
};

/// The camera that follows the vehicle in use, in the late step. Three views, switched by
/// NextView (the HUD's view button, the C key):
///   - follow: glides to a point `distance` behind and `height` above its target and looks
///     at it; while one of `workPanels` is shown it rises, moves out to the cab's side and
///     looks further ahead, so that the machine's arm and tool stay in the picture;
///   - work: beside and above the target's WorkPoint, framing the tool and the WorkSite it
///     is about to work (or the way ahead of it, where none is in reach); chosen by itself
///     when an arm panel comes up in the follow view;
///   - orbit: around the target at the player's yaw and pitch (mouse drag on the 3D view,
///     the gamepad's right stick while no arm panel is shown); while a panel is shown,
///     around the machine and its tool together.
/// The mouse wheel zooms every view. The camera never ends inside a solid collider: it is
/// cast from the point it looks at towards where it wants to be and stops short of a hit
/// (and, framing the tool, from the tool too, so that no wall or roof stands between).
/// While a work panel covers the right of the screen, every view turns a little to the
/// right, so that what it frames sits in the middle of the part left uncovered.
class FollowCamera : public Component {
  QUARRY_COMPONENT(FollowCamera)
 public:
  enum class View { Follow = 0, Work = 1, Orbit = 2 };

  void setTarget(SceneObject* target) { target_ = target; }
  SceneObject* target() const { return target_.get(); }
  float distance = 10.0f;
  float height = 4.0f;
  float lookHeight = 1.5f;  ///< m above the target's origin that the camera looks at
  float smoothing = 4.0f;   ///< 1/s: how fast it closes the gap (larger is stiffer)
  float clearance = 0.5f;   ///< m kept between the camera and a collider in its way
  /// The machine panels; while any of them is shown, the camera frames the work.
  std::vector<Ref<SceneObject>> workPanels;

  View view() const { return view_; }
  void setView(View v);
  /// Follow, work, orbit, follow, ... (a scene operation: the HUD's view button).
  void NextView();
  /// One of `workPanels` is shown.
  bool framingWork() const;
  /// Turns the orbit by degrees (yaw about the vertical, pitch up) and zooms by `zoom`
  /// steps (positive nearer); what the mouse, the wheel and the right stick do.
  void orbit(float yawDeg, float pitchDeg, float zoom = 0.0f);
  /// The point the camera looks at this frame (world).
  Vec3 lookPoint() const { return look_; }
  /// Share of the screen's width the shown work panels cover on its right (0 none).
  float coveredRight() const;

  void onLateFrame() override;

 private:
  Vec3 wanted(const Transform& t, Vec3& look) const;
  Vec3 castFrom(Vec3 from, Vec3 to) const;

  Ref<SceneObject> target_;
  bool placed_ = false;
  View view_ = View::Follow;
  bool autoWork_ = false;  // the work view was chosen by an arm panel, not the player
  bool wasFraming_ = false;
  float yaw_ = 0.0f;     // orbit, degrees from behind the target
  float pitch_ = 25.0f;  // orbit, degrees above the horizon
  float zoom_ = 1.0f;    // distance factor of every view
  float turn_ = 0.0f;    // radians to the right, towards what the panels leave uncovered
  Vec3 look_{0.0f};
};

}  // namespace quarry
