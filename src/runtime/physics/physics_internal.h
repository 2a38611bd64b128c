// SPDX-License-Identifier: MIT
#pragma once
// Private to the Bullet physics world (physics_world.cpp and its parts): the entries that
// stand for Rigidbody and Collider components in Bullet, the conversions and shapes
// (physics_shapes.cpp), and BulletPhysics::Impl, whose step runs membership and poses in
// (physics_sync.cpp), the simulation, the write-back and the contact events
// (physics_contacts.cpp).
//
// Layout of the Bullet world:
//   - every active Rigidbody is one btRigidBody whose compound shape holds the solid
//     (non-trigger) colliders of its object and of the descendants that have no body
//     of their own (the nearest body above owns a collider);
//   - every other collider (no body above, or a trigger) is a collision object of its
//     own that follows its transform; triggers never respond to contacts;
//   - collision filters keep static colliders from pairing with each other.
// One step: sync (membership, shapes, poses in) -> body actions -> simulate h -> write
// dynamic poses back -> collision detection at the new poses -> trigger and contact events.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "runtime/physics/physics_world.h"

namespace quarry {

namespace detail {
/// The physics world's door into the private state of bodies and colliders.
struct PhysicsAccess {
  static std::uint64_t offCount(const Collider& c) { return c.offCount_; }
  static Vec3 takeForce(Rigidbody& r) {
    const Vec3 f = r.force_;
    r.force_ = Vec3(0.0f);
    return f;
  }
  static Vec3 takeImpulse(Rigidbody& r) {
    const Vec3 i = r.impulse_;
    r.impulse_ = Vec3(0.0f);
    return i;
  }
  static void setVelocities(Rigidbody& r, Vec3 v, Vec3 w) {
    r.velocity_ = v;
    r.angularVelocity_ = w;
  }
  static bool takeVelocitySet(Rigidbody& r) {
    const bool v = r.velocitySet_;
    r.velocitySet_ = false;
    return v;
  }
};
}  // namespace detail

namespace bullet {

using detail::PhysicsAccess;

inline constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
inline constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
inline constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
inline constexpr int kMaskAll = btBroadphaseProxy::AllFilter;
inline constexpr int kMaskNotStatic =
    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

/// A solid pair counts as touching from this distance (m) on; it stays touching while
/// Bullet keeps any contact point for it (the contact breaking threshold).
inline constexpr float kTouchDistance = 0.005f;

inline btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform toBt(Vec3 p, Quat q) {
  return btTransform(toBt(glm::normalize(q)), toBt(p));
}

/// The scale of a transform in the world (the product of its chain's local scales).
Vec3 lossyScale(const Transform& t);
/// Changes whenever the transform or any ancestor changes or the chain is re-parented.
std::uint64_t chainHash(const Transform& t);

/// What a collider's Bullet shape is built from; a change rebuilds the shape.
struct ShapeKey {
  Collider::Shape shape = Collider::Shape::Box;
  Vec3 center{0.0f};  // not part of the shape, but a change must re-place the object
  Vec3 size{0.0f};
  float radius = 0.0f;
  float height = 0.0f;
  std::vector<Vec3> points;
  Vec3 scale{0.0f};
  bool operator==(const ShapeKey&) const = default;
};

ShapeKey keyOf(const Collider& c, Vec3 scale);
/// keyOf(c, scale) == k, without making a key (checked every step for every collider).
bool sameKey(const ShapeKey& k, const Collider& c, Vec3 scale);
/// The Bullet shape of a key (its size scaled, never thinner than 5 mm).
std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& k);

struct ColliderEntry;
struct BodyEntry;

/// What a Bullet collision object stands for (its user pointer).
struct Proxy {
  BodyEntry* body = nullptr;              // for a body's compound
  std::vector<ColliderEntry*> colliders;  // compound children in order, or the one collider
  ColliderEntry* at(int index) const {
    if (colliders.empty()) return nullptr;
    if (colliders.size() == 1 || index < 0) return colliders.front();
    return colliders[std::min<std::size_t>(static_cast<std::size_t>(index), colliders.size() - 1)];
  }
};

struct ColliderEntry {
  Collider* collider = nullptr;
  std::uint64_t serial = 0;  // deterministic identity for pair keys
  std::uint64_t seenOffCount = 0;
  bool inWorld = false;
  BodyEntry* body = nullptr;  // the body whose compound or owner this collider is
  // Cached attachment lookup.
  std::uint64_t attachHash = 0;
  std::uint64_t attachEpoch = ~0ull;
  Rigidbody* attached = nullptr;
  BodyEntry* attachedBody = nullptr;  // its entry in bodies (nullptr: none)
  // A collision object of its own (no body above, or a trigger).
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btCollisionShape> shape;
  ShapeKey key;
  bool objectAdded = false;
  int group = 0, mask = 0;
  bool trigger = false;
  std::uint64_t poseHash = 0;
  Proxy proxy;
};

struct BodyEntry {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // a body without solid colliders
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::vector<std::uint64_t> childSerials;
  std::vector<ShapeKey> childKeys;
  Proxy proxy;
  std::vector<ColliderEntry*> gathered;  // this step's solid colliders
  bool inWorld = false;
  bool kinematic = false;
  int group = 0, mask = 0;
  std::uint64_t version = ~0ull;
  bool hasPose = false;  // pose written back last step, to see moves by game code
  Vec3 lastPos{0.0f};
  Quat lastRot{1.0f, 0.0f, 0.0f, 0.0f};
  btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0}, preCenter{0, 0, 0};
  std::vector<btActionInterface*> actions;
  // The nearest body above this one (a stone carried in a bucket): the two never push
  // each other, as parts of one machine.
  BodyEntry* carrier = nullptr;
  std::uint64_t carrierHash = 0;
  std::uint64_t carrierEpoch = ~0ull;
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;
struct PairInfo {
  ColliderEntry* a = nullptr;
  ColliderEntry* b = nullptr;
};
/// A pair of colliders by their serials, kept in vectors sorted by key.
struct Pair {
  PairKey key;
  PairInfo info;
};
/// A solid pair's nearest point of a step.
struct Solid {
  PairKey key;
  ColliderEntry* a;
  ColliderEntry* b;
  float minDist;
  btVector3 point, normal;
  float speed;
};

}  // namespace bullet

using namespace bullet;

/// Bullet's pools sized for our worlds: a few hundred touching pairs at most (past that it
/// allocates from the heap); its defaults hold 4096 of each, 4 MiB before the first step.
inline btDefaultCollisionConstructionInfo collisionPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

struct BulletPhysics::Impl {
  btDefaultCollisionConfiguration config{collisionPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::unordered_map<const Component*, std::unique_ptr<ColliderEntry>> colliders;
  std::unordered_map<const Component*, std::unique_ptr<BodyEntry>> bodies;
  std::vector<ColliderEntry*> colliderOrder;  // by serial
  std::vector<BodyEntry*> bodyOrder;
  std::uint64_t nextSerial = 1;
  std::uint64_t bodyEpoch = 0;  // bumped when a Rigidbody comes or goes

  std::vector<Pair> overlaps;  // trigger pairs overlapping after the last step, by key
  std::vector<Pair> touching;  // solid pairs in contact after the last step, by key
  // The step's own lists, kept from step to step (no allocation once they have grown).
  std::vector<Pair> nowOverlapping, nowTouching;
  std::vector<Solid> solids;

  Impl();
  ~Impl();

  // --- Entries (physics_world.cpp) -------------------------------------------------------
  void addBody(Rigidbody& rb);
  void removeBody(const Rigidbody& rb);
  void addCollider(Collider& c);
  void removeCollider(const Collider& c);
  void dropObject(ColliderEntry& e);
  /// The pairs of a collider that left the world vanish without a leave event.
  void forgetPairs(const ColliderEntry& e);
  /// Bodies' actions (vehicles' wheels), before the simulation.
  void runActions(float h);

  // --- Sync: what is in the world, shapes, poses in (physics_sync.cpp) --------------------
  void sync();
  void syncCollider(ColliderEntry& e);
  /// `poseHash`: chainHash of the collider's transform this step.
  void syncOwnObject(ColliderEntry& e, std::uint64_t poseHash);
  void placeOwnObject(ColliderEntry& e, std::uint64_t hash);
  void syncBody(BodyEntry& b);
  /// The body's solid colliders in serial order; their compound rebuilt when they or their
  /// shapes changed (true then).
  bool gatherCompound(BodyEntry& b);
  /// The compound's children follow their transforms relative to the body.
  void placeChildren(BodyEntry& b);
  /// Kinematic flag, mass, gravity, constraints and filters, when they (or the shape) changed.
  void applySettings(BodyEntry& b, bool rebuilt);
  /// The pose in (kinematic always, dynamic when moved by game code), then forces and
  /// impulses; notes the velocities before the step.
  void poseIn(BodyEntry& b);
  static void setCarrier(BodyEntry& b, BodyEntry* carrier);
  void updateCarrier(BodyEntry& b);
  /// The entry of the body the collider is attached to (nullptr: none, or not known).
  BodyEntry* attachedOf(ColliderEntry& e, std::uint64_t poseHash);
  /// Dynamic poses and velocities back to the components; carried triggers follow.
  void writeBack();

  // --- Events (physics_contacts.cpp) -------------------------------------------------
  /// Collision detection at the new poses; trigger enter / stay / leave and collision
  /// begin events of this step.
  void collide(std::vector<ContactEvent>& events);
};

}  // namespace quarry
