// SPDX-License-Identifier: MIT
#pragma once
// A 6 m worker truck for tests and benchmarks: chassis body, box collider, a body mesh
// child that shows dents, and a driving controller tuned as the templates do it.

#include <string>

#include "platform/vehicle.h"
#include "runtime/core/world.h"

namespace quarry::test {

inline SceneObject& buildTruck(World& world, std::string name, Vec3 position,
                               Quat rotation = Quat(1, 0, 0, 0)) {
  auto& truck = world.createObject(std::move(name));
  truck.setTag("Player");
  truck.transform().setPosition(position);
  truck.transform().setRotation(rotation);
  auto& rb = truck.addComponent<Rigidbody>();
  rb.mass = 3000.0f;
  rb.angularDamping = 0.1f;
  auto& chassis = truck.addComponent<Collider>();
  chassis.size = {2.3f, 1.6f, 6.0f};
  chassis.center = {0.0f, 0.9f, 0.0f};
  auto& mesh = world.createObject("Body", &truck);
  mesh.transform().setLocalPosition({0.0f, 0.9f, 0.0f});
  mesh.addComponent<MeshRenderer>().size = {2.3f, 1.6f, 6.0f};
  auto& vc = truck.addComponent<VehicleController>();
  vc.engineForce = 5000.0f;
  vc.brakeForce = 7000.0f;
  vc.topSpeed = 18.0f;
  vc.frontAxle = 2.0f;
  vc.rearAxle = -2.0f;
  vc.track = 2.0f;
  vc.wheelHeight = 0.0f;
  vc.wheelRadius = 0.5f;
  vc.suspensionRestLength = 0.4f;
  vc.bodyMesh = &mesh.transform();
  return truck;
}

}  // namespace quarry::test
