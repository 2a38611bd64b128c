// SPDX-License-Identifier: MIT
#pragma once
// A fixed-clock world with the Bullet physics installed, and builders for the shapes
// physics tests need (ground, boxes, trigger zones).

#include <string>

#include "runtime/physics/physics_world.h"
#include "support/world_fixture.h"

namespace quarry::test {

class PhysicsWorldTest : public WorldTest {
 protected:
  PhysicsWorldTest() : physics(installPhysics(world)) {}

  BulletPhysics& physics;

  /// A static box collider whose top face is at y = 0, `half` metres each way in x and z.
  SceneObject& ground(float half = 200.0f) {
    auto& g = make("Ground");
    g.transform().setPosition({0.0f, -0.5f, 0.0f});
    auto& c = g.addComponent<Collider>();
    c.size = {2.0f * half, 1.0f, 2.0f * half};
    return g;
  }
  /// A body with a box collider of edge `size` at `position`.
  SceneObject& box(std::string name, Vec3 position, float size = 1.0f, bool kinematic = false) {
    auto& o = make(std::move(name));
    o.transform().setPosition(position);
    auto& rb = o.addComponent<Rigidbody>();
    rb.setKinematic(kinematic);
    o.addComponent<Collider>().size = Vec3(size);
    return o;
  }
  /// A static trigger box tagged `tag`.
  SceneObject& zone(std::string name, std::string tag, Vec3 position, Vec3 size) {
    auto& o = make(std::move(name));
    o.setTag(tag);
    world.declareTag(tag);
    o.transform().setPosition(position);
    auto& c = o.addComponent<Collider>();
    c.size = size;
    c.setTrigger(true);
    return o;
  }
};

}  // namespace quarry::test
