// SPDX-License-Identifier: MIT
#pragma once
// The physics world on Bullet: Rigidbody and Collider components become Bullet bodies
// and collision objects; every physics step pushes kinematic and static poses in,
// simulates, writes dynamic poses back and derives trigger and collision events.
//
// Only the runtime sees this header (the vehicle package uses the Bullet world for its
// raycast vehicles); game code sees platform/engine/physics.h.

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "runtime/core/world.h"

namespace quarry {

class BulletPhysics final : public PhysicsBackend {
 public:
  BulletPhysics();
  ~BulletPhysics() override;
  BulletPhysics(const BulletPhysics&) = delete;
  BulletPhysics& operator=(const BulletPhysics&) = delete;

  /// The Bullet physics of `world`, or nullptr when another backend (or none) is installed.
  static BulletPhysics* of(World& world) { return dynamic_cast<BulletPhysics*>(world.physics()); }

  void componentAdded(Component& c) override;
  void componentRemoved(Component& c) override;
  void step(float h, std::vector<ContactEvent>& events) override;

  /// World gravity, m/s^2 (default 9.81 downwards).
  void setGravity(Vec3 g);
  Vec3 gravity() const;

  btDiscreteDynamicsWorld& dynamicsWorld();
  /// The Bullet body behind `rb` while it is in the world (its object active), else
  /// nullptr. It lives until `rb` is removed; keep it only within a call.
  btRigidBody* bodyInWorld(const Rigidbody& rb) const;
  /// Bullet action run at every step, before the simulation, while `rb`'s body is in
  /// the world (a vehicle's wheels). Forgotten with the body; the caller owns `action`.
  void addBodyAction(Rigidbody& rb, btActionInterface* action);
  void removeBodyAction(btActionInterface* action);
  /// Closest hit of a ray against solid (non-trigger) colliders, ignoring `ignore`'s
  /// own solid colliders. Returns false when nothing is hit.
  struct RayHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float fraction = 1.0f;
    const btCollisionObject* object = nullptr;
  };
  bool rayTest(Vec3 from, Vec3 to, RayHit& hit, const btCollisionObject* ignore = nullptr) const;

  /// The scene object of a collision object's first collider (a body's own object for a
  /// compound), or nullptr; for messages and tests.
  SceneObject* objectOf(const btCollisionObject* o) const;

  /// Bullet collision objects in the world (bodies, static and trigger colliders).
  int collisionObjectCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Installs a Bullet physics world into `world` (once, before or after the boot) and
/// returns it. Objects already in the world are picked up.
BulletPhysics& installPhysics(World& world);

}  // namespace quarry
