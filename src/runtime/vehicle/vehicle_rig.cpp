// SPDX-License-Identifier: MIT
// A vehicle's wheels on Bullet's raycast vehicle: layout and suspension from the
// controller's fields, engine, brakes and steering from its chosen input.

#include "runtime/vehicle/vehicle_rig.h"

#include <algorithm>
#include <cmath>

namespace quarry::detail {

namespace {
constexpr float kGravity = 9.81f;
/// Without throttle or brake the wheels roll against this share of the brake force.
constexpr float kIdleBrake = 0.05f;
/// Below this speed (m/s) throttle against the travel direction reverses instead of braking.
constexpr float kReverseBelow = 0.5f;
}  // namespace

/// Wheel rays hit solid colliders only, never triggers or the vehicle's own chassis.
struct VehicleRig::Raycaster : btVehicleRaycaster {
  Raycaster(BulletPhysics& p, const btCollisionObject* self) : physics(p), chassis(self) {}
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    BulletPhysics::RayHit hit;
    if (!physics.rayTest({from.x(), from.y(), from.z()}, {to.x(), to.y(), to.z()}, hit, chassis))
      return nullptr;
    result.m_hitPointInWorld = btVector3(hit.point.x, hit.point.y, hit.point.z);
    result.m_hitNormalInWorld = btVector3(hit.normal.x, hit.normal.y, hit.normal.z);
    result.m_distFraction = hit.fraction;
    return const_cast<btCollisionObject*>(hit.object);
  }
  BulletPhysics& physics;
  const btCollisionObject* chassis;
};

VehicleRig::VehicleRig(VehicleController& o, BulletPhysics& p, Rigidbody& rb)
    : owner(o), physics(p), rigidbody(rb) {
  physics.addBodyAction(rb, this);
}

VehicleRig::~VehicleRig() {
  physics.removeBodyAction(this);
}

void VehicleRig::applyLayout(btRigidBody& body) {
  if (chassis != &body || !vehicle) {
    chassis = &body;
    raycaster = std::make_unique<Raycaster>(physics, chassis);
    vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);  // axle along x, up y, forward z
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (int i = 0; i < 4; ++i)
      vehicle->addWheel(btVector3(0, 0, 0), down, axle, owner.suspensionRestLength,
                        owner.wheelRadius, tuning, i < 2);
  }
  // Fields may change between steps (scene values, tests); the wheels follow them.
  const VehicleController& c = owner;
  const float half = 0.5f * c.track;
  const btVector3 points[4] = {{half, c.wheelHeight, c.frontAxle},
                               {-half, c.wheelHeight, c.frontAxle},
                               {half, c.wheelHeight, c.rearAxle},
                               {-half, c.wheelHeight, c.rearAxle}};
  const float mass = body.getInvMass() > 0.0f ? 1.0f / body.getInvMass() : 1.0f;
  for (int i = 0; i < 4; ++i) {
    btWheelInfo& w = vehicle->getWheelInfo(i);
    w.m_chassisConnectionPointCS = points[i];
    w.m_wheelsRadius = c.wheelRadius;
    w.m_suspensionRestLength1 = c.suspensionRestLength;
    w.m_maxSuspensionTravelCm = c.suspensionTravel * 100.0f;
    w.m_suspensionStiffness = c.suspensionStiffness;
    w.m_wheelsDampingCompression = c.suspensionCompression;
    w.m_wheelsDampingRelaxation = c.suspensionRelaxation;
    w.m_frictionSlip = c.wheelFriction;
    w.m_rollInfluence = c.rollInfluence;
    // Each wheel may carry the whole vehicle on a bump.
    w.m_maxSuspensionForce = mass * kGravity * 4.0f;
  }
}

void VehicleRig::updateAction(btCollisionWorld* world, btScalar h) {
  Rigidbody* rb = rigidbody.get();
  btRigidBody* body = rb ? physics.bodyInWorld(*rb) : nullptr;
  if (!body) return;
  applyLayout(*body);
  const bool eligible = owner.isActiveAndEnabled();
  const DrivingInput in = eligible ? owner.chooseInput() : DrivingInput{0.0f, 0.0f, 1.0f};
  owner.lastInput_ = in;
  if (rb->isKinematic()) {
    // Frozen in place: nothing to drive; wheels stay as they are.
    owner.speed_ = 0.0f;
    return;
  }
  const btVector3 forward = body->getWorldTransform().getBasis().getColumn(2);
  owner.speed_ = static_cast<float>(body->getLinearVelocity().dot(forward));
  drive(in, eligible, static_cast<float>(h));
  vehicle->updateAction(world, h);
  int onGround = 0;
  for (int i = 0; i < 4; ++i) {
    const btWheelInfo& w = vehicle->getWheelInfo(i);
    onGround += w.m_raycastInfo.m_isInContact ? 1 : 0;
    owner.wheelLift_[i] = w.m_raycastInfo.m_isInContact
                              ? owner.suspensionRestLength - w.m_raycastInfo.m_suspensionLength
                              : 0.0f;
  }
  owner.wheelsOnGround_ = onGround;
}

void VehicleRig::drive(const DrivingInput& in, bool eligible, float h) {
  const VehicleController& c = owner;
  const float v = owner.speed_;
  const float throttle = std::clamp(in.throttle, -1.0f, 1.0f);
  const float brakeAxis = std::clamp(in.brake, 0.0f, 1.0f);
  float engine = 0.0f;
  float brake = 0.0f;
  if (!eligible) {
    brake = c.brakeForce;
  } else {
    if (throttle > 0.0f && v < -kReverseBelow)
      brake = throttle * c.brakeForce;
    else if (throttle < 0.0f && v > kReverseBelow)
      brake = -throttle * c.brakeForce;
    else if (throttle > 0.0f)
      engine = v < c.topSpeed ? throttle * c.engineForce : 0.0f;
    else if (throttle < 0.0f)
      engine = v > -c.reverseSpeed ? throttle * c.engineForce : 0.0f;
    brake = std::max(brake, brakeAxis * c.brakeForce);
    if (brakeAxis > 0.0f) engine = 0.0f;
    if (throttle == 0.0f && brakeAxis == 0.0f) brake = kIdleBrake * c.brakeForce;
  }
  // Steering creeps towards the request (a disabled vehicle keeps its wheels' angle).
  if (eligible) {
    const float target = std::clamp(in.steering, -1.0f, 1.0f) * c.maxSteerAngle;
    const float stepDeg = c.steerSpeed * h;
    owner.steeringDeg_ += std::clamp(target - owner.steeringDeg_, -stepDeg, stepDeg);
  }
  // Bullet turns a positive steering value towards +x; our right is -x.
  const float steer = -owner.steeringDeg_ * 3.14159265f / 180.0f;
  for (int i = 0; i < 4; ++i) {
    const bool front = i < 2;
    vehicle->setSteeringValue(front ? steer : 0.0f, i);
    const bool driven = c.allWheelDrive || !front;
    // Bullet's brake is an impulse per step; a wheel that drives does not brake.
    vehicle->applyEngineForce(driven && brake == 0.0f ? engine : 0.0f, i);
    vehicle->setBrake(brake * h, i);
  }
}

}  // namespace quarry::detail
