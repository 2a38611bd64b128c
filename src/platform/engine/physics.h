// SPDX-License-Identifier: MIT
#pragma once
// Rigid bodies and colliders. Setters only record the change; the physics world picks
// it up at its next step.

#include <cstdint>
#include <vector>

#include "platform/engine/object.h"

namespace quarry {

namespace detail {
struct PhysicsAccess;  // the physics world's door into bodies and colliders
}

class Rigidbody : public Component {
  QUARRY_COMPONENT(Rigidbody)
 public:
  enum Constraint : std::uint32_t {
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  };

  float mass = 1.0f;
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;

  /// Kinematic: frozen in place, ignores forces, moved only by its transform.
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool on) {
    kinematic_ = on;
    ++version_;
  }
  bool useGravity() const { return gravity_; }
  void setUseGravity(bool on) {
    gravity_ = on;
    ++version_;
  }
  std::uint32_t constraints() const { return constraints_; }
  void setConstraints(std::uint32_t c) {
    constraints_ = c;
    ++version_;
  }
  void clearAllConstraints() { setConstraints(0); }

  /// World-space velocity, m/s, as of the last physics step (or as set).
  Vec3 velocity() const { return velocity_; }
  void setVelocity(Vec3 v) {
    velocity_ = v;
    velocitySet_ = true;
  }
  Vec3 angularVelocity() const { return angularVelocity_; }
  /// A world-space force in newtons, applied during the next physics step only.
  void addForce(Vec3 newtons) { force_ += newtons; }
  /// A world-space impulse in newton-seconds, applied at the next physics step.
  void addImpulse(Vec3 newtonSeconds) { impulse_ += newtonSeconds; }

  /// Bumped by the flag setters (runtime use).
  std::uint64_t version() const { return version_; }

 private:
  friend struct detail::Access;
  friend struct detail::PhysicsAccess;
  bool kinematic_ = false;
  bool gravity_ = true;
  std::uint32_t constraints_ = 0;
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
  bool velocitySet_ = false;
  Vec3 force_{0.0f};
  Vec3 impulse_{0.0f};
  std::uint64_t version_ = 0;
};

class Collider : public Component {
  QUARRY_COMPONENT(Collider)
 public:
  enum class Shape { Box = 0, Sphere = 1, Capsule = 2, ConvexMesh = 3 };

  Shape shape = Shape::Box;
  Vec3 center{0.0f};
  Vec3 size{1.0f};           ///< box extents; also the hull's box when `points` is empty
  float radius = 0.5f;       ///< sphere, capsule
  float height = 2.0f;       ///< capsule, along its local y axis
  std::vector<Vec3> points;  ///< convex mesh hull points (local)
  float friction = 0.6f;
  float restitution = 0.0f;

  /// A trigger reports overlaps (enter / stay / leave) and never pushes anything.
  /// May change at run time; the physics world picks it up at its next step.
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool on) {
    trigger_ = on;
    ++version_;
  }
  /// The rigid body this collider belongs to: on its own object or the nearest above.
  class Rigidbody* attachedRigidbody() const;
  std::uint64_t version() const { return version_; }

  /// Going out of the world (object deactivated, collider disabled) drops its overlaps
  /// without a leave; the physics world notices through this count.
  void onDisabled() override { ++offCount_; }

 private:
  friend struct detail::Access;
  friend struct detail::PhysicsAccess;
  bool trigger_ = false;
  std::uint64_t version_ = 0;
  std::uint64_t offCount_ = 0;
};

/// What a collision-begin callback receives: the other collider and the contact.
struct Collision {
  Collider* collider = nullptr;  ///< the other collider
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float relativeSpeed = 0.0f;  ///< m/s along the normal at first contact
  SceneObject& otherObject() const { return collider->object(); }
};

}  // namespace quarry
