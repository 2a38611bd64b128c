// The vehicle package's components and its shared settings object: the driving
// controller (input choice and the damage routine), the AI driver and the follow camera.

#include <algorithm>
#include <cmath>

#include "platform/vehicle.h"
#include "runtime/core/world.h"
#include "runtime/vehicle/mobile_driving_controls.h"
#include "runtime/vehicle/vehicle_rig.h"

namespace quarry {

VehicleSettings* VehicleSettings::instance() {
  World* w = World::current();
  return w ? &w->service<VehicleSettings>() : nullptr;
}

// --- VehicleController -----------------------------------------------------------

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

void VehicleController::ensureRig() {
  Rigidbody* rb = object().getComponent<Rigidbody>();
  if (rig_ && rig_->boundTo(rb)) return;
  rig_.reset();
  if (!rb) {
    if (reportedNoBody_) return;
    reportedNoBody_ = true;
    log::error("VehicleController on \"" + object().name() +
               "\": no Rigidbody on its object; it will not drive");
    return;
  }
  // Without the Bullet world (tests that script their contacts) there are no wheels.
  BulletPhysics* physics = BulletPhysics::of(object().world());
  if (!physics) return;
  rig_ = std::make_unique<detail::VehicleRig>(*this, *physics, *rb);
}

// The rig must exist while the controller is disabled too: a disabled vehicle still
// stands on its wheels and holds its brakes.
void VehicleController::onCreated() {
  ensureRig();
}
void VehicleController::onEnabled() {
  ensureRig();
}

DrivingInput VehicleController::chooseInput() const {
  if (hasExternal_) return external_;
  if (const auto* ai = object().getComponent<AIDrivingController>())
    return ai->isActiveAndEnabled() ? ai->input() : DrivingInput{};
  return playerDrivingInput(object().world());
}

void VehicleController::onCollisionBegin(const Collision& collision) {
  if (collision.relativeSpeed < impactSpeed) return;
  const float severity = std::min(collision.relativeSpeed / (2.0f * impactSpeed), 2.0f);
  damage_ += severity;
  Transform* mesh = bodyMesh.get();
  if (!mesh) return;
  if (!meshSaved_) {
    meshScale_ = mesh->localScale();
    meshPosition_ = mesh->localPosition();
    meshSaved_ = true;
  }
  // Squash the mesh along the hit's direction in the mesh's own frame.
  const Vec3 local = glm::abs(glm::inverse(mesh->rotation()) * collision.normal);
  const Vec3 squash =
      (local / std::max({local.x, local.y, local.z, 1e-6f})) * dentPerImpact * severity;
  const Vec3 floor = meshScale_ * (1.0f - maxDent);
  Vec3 s = mesh->localScale() - meshScale_ * squash;
  s = glm::max(s, glm::min(floor, meshScale_));
  mesh->setLocalScale(s);
}

void VehicleController::runDamageRoutine() {
  if (!repairRequested_) return;
  repairRequested_ = false;
  damage_ = 0.0f;
  if (Transform* mesh = bodyMesh.get(); mesh && meshSaved_) {
    mesh->setLocalScale(meshScale_);
    mesh->setLocalPosition(meshPosition_);
  }
}

QUARRY_DESCRIBE(VehicleController) {
  d.field("engineForce", &VehicleController::engineForce);
  d.field("brakeForce", &VehicleController::brakeForce);
  d.field("maxSteerAngle", &VehicleController::maxSteerAngle);
  d.field("steerSpeed", &VehicleController::steerSpeed);
  d.field("topSpeed", &VehicleController::topSpeed);
  d.field("reverseSpeed", &VehicleController::reverseSpeed);
  d.field("allWheelDrive", &VehicleController::allWheelDrive);
  d.field("frontAxle", &VehicleController::frontAxle);
  d.field("rearAxle", &VehicleController::rearAxle);
  d.field("track", &VehicleController::track);
  d.field("wheelHeight", &VehicleController::wheelHeight);
  d.field("wheelRadius", &VehicleController::wheelRadius);
  d.field("suspensionRestLength", &VehicleController::suspensionRestLength);
  d.field("suspensionTravel", &VehicleController::suspensionTravel);
  d.field("suspensionStiffness", &VehicleController::suspensionStiffness);
  d.field("suspensionCompression", &VehicleController::suspensionCompression);
  d.field("suspensionRelaxation", &VehicleController::suspensionRelaxation);
  d.field("wheelFriction", &VehicleController::wheelFriction);
  d.field("rollInfluence", &VehicleController::rollInfluence);
  d.field("impactSpeed", &VehicleController::impactSpeed);
  d.field("dentPerImpact", &VehicleController::dentPerImpact);
  d.field("maxDent", &VehicleController::maxDent);
  d.field("bodyMesh", &VehicleController::bodyMesh);
  d.operation("runDamageRoutine", &VehicleController::runDamageRoutine);
  d.operation("requestRepair", &VehicleController::requestRepair);
}

// --- AIDrivingController -----------------------------------------------------------

void AIDrivingController::onPhysicsStep() {
  input_ = {};
  const int n = static_cast<int>(waypoints.size());
  if (finished_ || n == 0) {
    input_.brake = 1.0f;
    return;
  }
  const Transform& me = transform();
  const Vec3 pos = me.position();
  // Skip waypoints that are gone or already reached.
  for (int tries = 0; tries < n; ++tries) {
    const Transform* wp = waypoints[static_cast<std::size_t>(current_)].get();
    if (wp) {
      Vec3 to = wp->position() - pos;
      to.y = 0.0f;
      if (glm::length(to) > arriveRadius) break;
      ++passed_;
    }
    if (current_ + 1 >= n && !loop) {
      finished_ = true;
      input_.brake = 1.0f;
      return;
    }
    current_ = (current_ + 1) % n;
  }
  const Transform* wp = waypoints[static_cast<std::size_t>(current_)].get();
  if (!wp) return;
  Vec3 to = wp->position() - pos;
  to.y = 0.0f;
  const Quat rot = me.rotation();
  const Vec3 forward = rot * Vec3(0, 0, 1), right = rot * Vec3(-1, 0, 0);
  const float angle = std::atan2(glm::dot(to, right), glm::dot(to, forward));
  const auto* vc = object().getComponent<VehicleController>();
  const float lock = glm::radians(vc ? std::max(vc->maxSteerAngle, 1.0f) : 30.0f);
  input_.steering = std::clamp(angle / lock, -1.0f, 1.0f);
  // Slow down for sharp turns; hold the speed with a simple proportional throttle.
  const float wanted = targetSpeed * (std::abs(angle) > 0.8f ? 0.5f : 1.0f);
  const float speed = vc ? vc->speed() : 0.0f;
  input_.throttle = std::clamp((wanted - speed) * 0.5f, -1.0f, 1.0f);
}

QUARRY_DESCRIBE(AIDrivingController) {
  d.field("waypoints", &AIDrivingController::waypoints);
  d.field("targetSpeed", &AIDrivingController::targetSpeed);
  d.field("loop", &AIDrivingController::loop);
  d.field("arriveRadius", &AIDrivingController::arriveRadius);
}

// --- FollowCamera ------------------------------------------------------------------

namespace {
/// A rotation whose +z axis points along `dir`, +y as close to up as it can be.
Quat lookAlong(Vec3 dir) {
  const float len = glm::length(dir);
  if (len < 1e-5f) return Quat(1, 0, 0, 0);
  const Vec3 z = dir / len;
  Vec3 x = glm::cross(Vec3(0, 1, 0), z);
  if (glm::length(x) < 1e-5f) x = Vec3(1, 0, 0);
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::quat_cast(glm::mat3(x, y, z));
}
}  // namespace

void FollowCamera::onLateFrame() {
  SceneObject* t = target();
  if (!t) return;
  const Transform& tt = t->transform();
  Vec3 back = tt.rotation() * Vec3(0, 0, 1);
  back.y = 0.0f;
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : Vec3(0, 0, 1);
  const Vec3 wanted = tt.position() - back * distance + Vec3(0, height, 0);
  Transform& me = transform();
  Vec3 pos = wanted;
  if (placed_) {
    const float a = 1.0f - std::exp(-std::max(smoothing, 0.0f) * time::deltaTime());
    pos = glm::mix(me.position(), wanted, a);
  }
  placed_ = true;
  me.setPosition(pos);
  me.setRotation(lookAlong(tt.position() + Vec3(0, lookHeight, 0) - pos));
}

QUARRY_DESCRIBE(FollowCamera) {
  d.field("distance", &FollowCamera::distance);
  d.field("height", &FollowCamera::height);
  d.field("lookHeight", &FollowCamera::lookHeight);
  d.field("smoothing", &FollowCamera::smoothing);
  d.field("target", &FollowCamera::target_);
}

}  // namespace quarry
