// SPDX-License-Identifier: MIT
#pragma once
// The wheels and suspension of one vehicle: a Bullet raycast vehicle on the chassis
// body, run by the physics world before every simulation step.

#include <memory>

#include "platform/vehicle.h"
#include "runtime/physics/physics_world.h"

namespace quarry::detail {

struct VehicleRig final : btActionInterface {
  VehicleRig(VehicleController& owner, BulletPhysics& physics, Rigidbody& rb);
  ~VehicleRig() override;
  VehicleRig(const VehicleRig&) = delete;
  VehicleRig& operator=(const VehicleRig&) = delete;

  /// Still on the body it was built for (the Rigidbody was not replaced).
  bool boundTo(const Rigidbody* rb) const { return rb && rigidbody.get() == rb; }

  // btActionInterface: one physics step of driving.
  void updateAction(btCollisionWorld* world, btScalar h) override;
  void debugDraw(btIDebugDraw*) override {}

 private:
  struct Raycaster;
  void applyLayout(btRigidBody& chassis);
  void drive(const DrivingInput& in, bool eligible, float h);

  VehicleController& owner;
  BulletPhysics& physics;
  Ref<Rigidbody> rigidbody;
  btRigidBody* chassis = nullptr;
  std::unique_ptr<Raycaster> raycaster;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

}  // namespace quarry::detail
