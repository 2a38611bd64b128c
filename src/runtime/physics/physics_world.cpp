// The Bullet physics world behind Rigidbody and Collider.
//
// [SECTION] layout of the Bullet world
//   - every active Rigidbody is one btRigidBody whose compound shape holds the solid
//     (non-trigger) colliders of its object and of the descendants that have no body
//     of their own (the nearest body above owns a collider);
//   - every other collider (no body above, or a trigger) is a collision object of its
//     own that follows its transform; triggers never respond to contacts;
//   - collision filters keep static colliders from pairing with each other.
// [SECTION] one step
//   sync (membership, shapes, poses in) -> body actions -> simulate h -> write dynamic
//   poses back -> collision detection at the new poses -> trigger and contact events.

#include "runtime/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "platform/engine.h"

namespace quarry {

namespace detail {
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

namespace {

using detail::PhysicsAccess;

constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kMaskAll = btBroadphaseProxy::AllFilter;
constexpr int kMaskNotStatic = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

/// A solid pair counts as touching from this distance (m) on; it stays touching while
/// Bullet keeps any contact point for it (the contact breaking threshold).
constexpr float kTouchDistance = 0.005f;

btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Quat fromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
btTransform toBt(Vec3 p, Quat q) {
  return btTransform(toBt(glm::normalize(q)), toBt(p));
}

Vec3 lossyScale(const Transform& t) {
  Vec3 s = t.localScale();
  for (const Transform* p = t.parent(); p; p = p->parent()) s *= p->localScale();
  return s;
}

/// Changes whenever the transform or any ancestor changes or the chain is re-parented.
std::uint64_t chainHash(const Transform& t) {
  std::uint64_t h = 1469598103934665603ull;
  for (const Transform* p = &t; p; p = p->parent()) {
    h ^= reinterpret_cast<std::uintptr_t>(p) + p->poseVersion() * 0x9E3779B97F4A7C15ull;
    h *= 1099511628211ull;
    h ^= h >> 29;
  }
  return h;
}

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

ShapeKey keyOf(const Collider& c, Vec3 scale) {
  ShapeKey k;
  k.shape = c.shape;
  k.center = c.center;
  k.size = c.size;
  k.radius = c.radius;
  k.height = c.height;
  if (c.shape == Collider::Shape::ConvexMesh) k.points = c.points;
  k.scale = scale;
  return k;
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& k) {
  const Vec3 s = glm::abs(k.scale);
  const float maxXZ = std::max(s.x, s.z);
  auto box = [](Vec3 extents) {
    const Vec3 half = glm::max(extents * 0.5f, Vec3(0.005f));
    auto b = std::make_unique<btBoxShape>(toBt(half));
    // The margin lies inside a box; keep it smaller than a thin side.
    b->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    return b;
  };
  switch (k.shape) {
    case Collider::Shape::Box:
      return box(k.size * s);
    case Collider::Shape::Sphere:
      return std::make_unique<btSphereShape>(std::max(0.005f, k.radius * std::max(maxXZ, s.y)));
    case Collider::Shape::Capsule: {
      const float r = std::max(0.005f, k.radius * maxXZ);
      const float cylinder = std::max(0.0f, k.height * s.y - 2.0f * r);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case Collider::Shape::ConvexMesh: {
      if (k.points.empty()) return box(k.size * s);
      auto hull = std::make_unique<btConvexHullShape>();
      for (const Vec3& p : k.points) hull->addPoint(toBt(p * k.scale), false);
      hull->recalcLocalAabb();
      hull->setMargin(0.01f);
      return hull;
    }
  }
  return box(k.size * s);
}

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

}  // namespace

struct BulletPhysics::Impl {
  btDefaultCollisionConfiguration config;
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

  std::map<PairKey, PairInfo> overlaps;  // trigger pairs overlapping after the last step
  std::map<PairKey, PairInfo> touching;  // solid pairs in contact after the last step

  Impl() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(true);
  }

  ~Impl() {
    for (auto& [c, e] : colliders)
      if (e->objectAdded) world.removeCollisionObject(e->object.get());
    for (auto& [c, b] : bodies)
      if (b->inWorld) world.removeRigidBody(b->body.get());
  }

  // --- Entries ---------------------------------------------------------------------

  void addBody(Rigidbody& rb) {
    auto e = std::make_unique<BodyEntry>();
    e->rb = &rb;
    e->placeholder = std::make_unique<btSphereShape>(0.05f);
    e->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, e->placeholder.get());
    e->body = std::make_unique<btRigidBody>(info);
    e->proxy.body = e.get();
    e->body->setUserPointer(&e->proxy);
    bodyOrder.push_back(e.get());
    bodies.emplace(&rb, std::move(e));
    ++bodyEpoch;
  }

  void removeBody(const Rigidbody& rb) {
    auto it = bodies.find(&rb);
    if (it == bodies.end()) return;
    BodyEntry* b = it->second.get();
    if (b->inWorld) world.removeRigidBody(b->body.get());
    for (auto& [c, e] : colliders)
      if (e->body == b) e->body = nullptr;
    setCarrier(*b, nullptr);
    for (BodyEntry* other : bodyOrder)
      if (other->carrier == b) setCarrier(*other, nullptr);
    bodyOrder.erase(std::remove(bodyOrder.begin(), bodyOrder.end(), b), bodyOrder.end());
    bodies.erase(it);
    ++bodyEpoch;
  }

  void addCollider(Collider& c) {
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->serial = nextSerial++;
    e->seenOffCount = PhysicsAccess::offCount(c);
    e->proxy.colliders = {e.get()};
    colliderOrder.push_back(e.get());
    colliders.emplace(&c, std::move(e));
  }

  void removeCollider(const Collider& c) {
    auto it = colliders.find(&c);
    if (it == colliders.end()) return;
    ColliderEntry* e = it->second.get();
    dropObject(*e);
    forgetPairs(*e);
    // A compound that held it is rebuilt at the next step; until then no one reads it.
    for (BodyEntry* b : bodyOrder) {
      auto& list = b->proxy.colliders;
      if (std::find(list.begin(), list.end(), e) != list.end()) {
        std::replace(list.begin(), list.end(), e, static_cast<ColliderEntry*>(nullptr));
        b->childSerials.clear();  // force the rebuild
      }
    }
    colliderOrder.erase(std::remove(colliderOrder.begin(), colliderOrder.end(), e),
                        colliderOrder.end());
    colliders.erase(it);
  }

  void dropObject(ColliderEntry& e) {
    if (e.objectAdded) world.removeCollisionObject(e.object.get());
    e.objectAdded = false;
  }

  /// The pairs of a collider that left the world vanish without a leave event.
  void forgetPairs(const ColliderEntry& e) {
    for (auto* map : {&overlaps, &touching})
      for (auto it = map->begin(); it != map->end();)
        it = (it->first.first == e.serial || it->first.second == e.serial) ? map->erase(it)
                                                                           : std::next(it);
  }

  static void setCarrier(BodyEntry& b, BodyEntry* carrier) {
    if (b.carrier == carrier) return;
    if (b.carrier) {
      b.body->setIgnoreCollisionCheck(b.carrier->body.get(), false);
      b.carrier->body->setIgnoreCollisionCheck(b.body.get(), false);
    }
    b.carrier = carrier;
    if (carrier) {
      b.body->setIgnoreCollisionCheck(carrier->body.get(), true);
      carrier->body->setIgnoreCollisionCheck(b.body.get(), true);
    }
  }

  void updateCarrier(BodyEntry& b) {
    const Transform& t = b.rb->transform();
    const std::uint64_t h = chainHash(t);
    if (h == b.carrierHash && b.carrierEpoch == bodyEpoch) return;
    b.carrierHash = h;
    b.carrierEpoch = bodyEpoch;
    BodyEntry* found = nullptr;
    for (const Transform* p = t.parent(); p && !found; p = p->parent())
      if (Rigidbody* r = p->object().getComponent<Rigidbody>()) {
        auto it = bodies.find(r);
        if (it != bodies.end()) found = it->second.get();
      }
    setCarrier(b, found);
  }

  Rigidbody* attachedOf(ColliderEntry& e) {
    const std::uint64_t h = chainHash(e.collider->transform());
    if (h != e.attachHash || e.attachEpoch != bodyEpoch) {
      e.attached = e.collider->attachedRigidbody();
      e.attachHash = h;
      e.attachEpoch = bodyEpoch;
    }
    return e.attached;
  }

  // --- Sync: what is in the world, shapes, poses in ------------------------------

  void sync() {
    for (BodyEntry* b : bodyOrder) {
      b->gathered.clear();
      if (b->inWorld && !b->rb->object().activeInHierarchy()) {
        world.removeRigidBody(b->body.get());
        b->inWorld = false;
        b->hasPose = false;
      }
    }
    for (ColliderEntry* e : colliderOrder) syncCollider(*e);
    for (BodyEntry* b : bodyOrder)
      if (b->rb->object().activeInHierarchy()) {
        updateCarrier(*b);
        syncBody(*b);
      }
  }

  void syncCollider(ColliderEntry& e) {
    Collider& c = *e.collider;
    const std::uint64_t off = PhysicsAccess::offCount(c);
    if (off != e.seenOffCount) {
      e.seenOffCount = off;
      forgetPairs(e);
    }
    if (!c.isActiveAndEnabled()) {
      if (e.inWorld) {
        dropObject(e);
        forgetPairs(e);
      }
      e.inWorld = false;
      e.body = nullptr;
      return;
    }
    e.inWorld = true;
    Rigidbody* rb = attachedOf(e);
    auto found = rb ? bodies.find(rb) : bodies.end();
    e.body = found != bodies.end() ? found->second.get() : nullptr;
    if (e.body && !c.isTrigger()) {
      dropObject(e);
      e.body->gathered.push_back(&e);
      return;
    }
    syncOwnObject(e);
  }

  void syncOwnObject(ColliderEntry& e) {
    Collider& c = *e.collider;
    const Transform& t = c.transform();
    const std::uint64_t ph = chainHash(t);
    const bool poseDirty = ph != e.poseHash || !e.objectAdded;
    Vec3 scale = e.key.scale;
    if (poseDirty) scale = lossyScale(t);
    ShapeKey key = keyOf(c, scale);
    const bool trigger = c.isTrigger();
    const int group = e.body ? kGroupKinematic : kGroupStatic;
    const int mask = e.body ? kMaskAll : kMaskNotStatic;
    const bool rebuild = !e.shape || !(key == e.key);
    if (rebuild || trigger != e.trigger || group != e.group || mask != e.mask) {
      dropObject(e);
      if (rebuild) {
        e.shape = makeShape(key);
        e.key = std::move(key);
      }
      if (!e.object) {
        e.object = std::make_unique<btCollisionObject>();
        e.object->setUserPointer(&e.proxy);
      }
      e.object->setCollisionShape(e.shape.get());
      int flags = e.object->getCollisionFlags() &
                  ~(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                    btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
      flags |= trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
      flags |=
          e.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
      e.object->setCollisionFlags(flags);
      e.object->setFriction(c.friction);
      e.object->setRestitution(c.restitution);
      e.trigger = trigger;
      e.group = group;
      e.mask = mask;
    }
    if (poseDirty || !e.objectAdded) placeOwnObject(e, ph);
    if (!e.objectAdded) {
      world.addCollisionObject(e.object.get(), e.group, e.mask);
      e.objectAdded = true;
    }
  }

  void placeOwnObject(ColliderEntry& e, std::uint64_t hash) {
    const Transform& t = e.collider->transform();
    const Vec3 p = Vec3(t.localToWorld() * glm::vec4(e.collider->center, 1.0f));
    e.object->setWorldTransform(toBt(p, t.rotation()));
    e.poseHash = hash;
  }

  void syncBody(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    const Transform& bt = rb.transform();
    const Vec3 bodyPos = bt.position();
    const Quat bodyRot = bt.rotation();
    const Quat invRot = glm::inverse(bodyRot);

    // Solid colliders in a deterministic order, and their shapes.
    auto& list = b.gathered;
    std::sort(list.begin(), list.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->serial < y->serial; });
    std::vector<std::uint64_t> serials;
    std::vector<ShapeKey> keys;
    serials.reserve(list.size());
    keys.reserve(list.size());
    for (ColliderEntry* e : list) {
      serials.push_back(e->serial);
      keys.push_back(keyOf(*e->collider, lossyScale(e->collider->transform())));
    }
    bool rebuilt = false;
    if (serials != b.childSerials || keys != b.childKeys) {
      if (b.inWorld) {
        world.removeRigidBody(&body);
        b.inWorld = false;
      }
      b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(list.size()));
      b.childShapes.clear();
      for (std::size_t i = 0; i < list.size(); ++i) {
        b.childShapes.push_back(makeShape(keys[i]));
        b.compound->addChildShape(btTransform::getIdentity(), b.childShapes.back().get());
      }
      b.childSerials = std::move(serials);
      b.childKeys = std::move(keys);
      b.proxy.colliders = list;
      body.setCollisionShape(list.empty() ? static_cast<btCollisionShape*>(b.placeholder.get())
                                          : b.compound.get());
      rebuilt = true;
    }
    // Children follow their transforms relative to the body (animated arms, tools).
    if (!list.empty()) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        const Collider& c = *list[i]->collider;
        const Transform& ct = c.transform();
        const Vec3 wp = Vec3(ct.localToWorld() * glm::vec4(c.center, 1.0f));
        const btTransform rel = toBt(invRot * (wp - bodyPos), invRot * ct.rotation());
        b.compound->updateChildTransform(static_cast<int>(i), rel, false);
      }
      b.compound->recalculateLocalAabb();
      body.setFriction(list.front()->collider->friction);
      body.setRestitution(list.front()->collider->restitution);
    }

    // Flags, mass and filters.
    const bool kinematic = rb.isKinematic();
    const bool flagsChanged = rb.version() != b.version || rebuilt || !b.inWorld;
    if (flagsChanged) {
      const bool kinematicChanged = kinematic != b.kinematic;
      int cf = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
      if (kinematic) cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
      body.setCollisionFlags(cf);
      if (kinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
      } else {
        const float mass = std::max(rb.mass, 0.001f);
        btVector3 inertia(1, 1, 1);
        if (!list.empty())
          b.compound->calculateLocalInertia(mass, inertia);
        else
          inertia *= mass * 0.01f;
        body.setMassProps(mass, inertia);
      }
      body.updateInertiaTensor();
      if (rb.useGravity())
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      else
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(rb.useGravity() && !kinematic ? world.getGravity() : btVector3(0, 0, 0));
      const std::uint32_t k = rb.constraints();
      body.setLinearFactor(btVector3(k & Rigidbody::FreezePositionX ? 0.0f : 1.0f,
                                     k & Rigidbody::FreezePositionY ? 0.0f : 1.0f,
                                     k & Rigidbody::FreezePositionZ ? 0.0f : 1.0f));
      body.setAngularFactor(btVector3(k & Rigidbody::FreezeRotationX ? 0.0f : 1.0f,
                                      k & Rigidbody::FreezeRotationY ? 0.0f : 1.0f,
                                      k & Rigidbody::FreezeRotationZ ? 0.0f : 1.0f));
      if (kinematicChanged || !b.inWorld) {
        // Frozen or released: either way it starts from rest.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
      }
      const int group =
          list.empty() ? kGroupDynamic : (kinematic ? kGroupKinematic : kGroupDynamic);
      const int mask = list.empty() ? 0 : kMaskAll;
      if (b.inWorld && (kinematicChanged || group != b.group || mask != b.mask)) {
        world.removeRigidBody(&body);
        b.inWorld = false;
      }
      b.kinematic = kinematic;
      b.group = group;
      b.mask = mask;
      b.version = rb.version();
    }
    body.setDamping(rb.linearDamping, rb.angularDamping);

    // Pose in: kinematic bodies always follow their transforms; dynamic ones only when
    // game code (or a moving parent) moved them since the last write-back.
    const btTransform pose = toBt(bodyPos, bodyRot);
    if (!b.inWorld) {
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      world.addRigidBody(&body, b.group, b.mask);
      body.forceActivationState(DISABLE_DEACTIVATION);
      b.inWorld = true;
      b.hasPose = false;
    } else if (kinematic) {
      body.setWorldTransform(pose);  // Bullet derives the kinematic velocity from the move
    } else if (!b.hasPose || glm::any(glm::notEqual(bodyPos, b.lastPos)) ||
               glm::any(
                   glm::notEqual(glm::vec4(bodyRot.x, bodyRot.y, bodyRot.z, bodyRot.w),
                                 glm::vec4(b.lastRot.x, b.lastRot.y, b.lastRot.z, b.lastRot.w)))) {
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
    }
    if (!kinematic) {
      if (PhysicsAccess::takeVelocitySet(rb)) body.setLinearVelocity(toBt(rb.velocity()));
      const Vec3 f = PhysicsAccess::takeForce(rb);
      if (f != Vec3(0.0f)) body.applyCentralForce(toBt(f));
      const Vec3 j = PhysicsAccess::takeImpulse(rb);
      if (j != Vec3(0.0f)) body.applyCentralImpulse(toBt(j));
    } else {
      PhysicsAccess::takeVelocitySet(rb);
      PhysicsAccess::takeForce(rb);
      PhysicsAccess::takeImpulse(rb);
    }
    b.preLinear = body.getLinearVelocity();
    b.preAngular = body.getAngularVelocity();
    b.preCenter = pose.getOrigin();
  }

  // --- Write-back and events ---------------------------------------------------------

  void writeBack() {
    for (BodyEntry* b : bodyOrder) {
      if (!b->inWorld) continue;
      Rigidbody& rb = *b->rb;
      btRigidBody& body = *b->body;
      if (!b->kinematic) {
        const btTransform& t = body.getWorldTransform();
        Transform& tr = rb.transform();
        tr.setPosition(fromBt(t.getOrigin()));
        tr.setRotation(fromBt(t.getRotation()));
        b->lastPos = tr.position();
        b->lastRot = tr.rotation();
        b->hasPose = true;
      }
      PhysicsAccess::setVelocities(rb, fromBt(body.getLinearVelocity()),
                                   fromBt(body.getAngularVelocity()));
    }
    // Triggers carried by bodies follow them to their new poses.
    for (ColliderEntry* e : colliderOrder)
      if (e->objectAdded && e->body) {
        const std::uint64_t h = chainHash(e->collider->transform());
        if (h != e->poseHash) placeOwnObject(*e, h);
      }
  }

  static btVector3 pointVelocity(const BodyEntry* b, const btVector3& p) {
    if (!b || b->kinematic) return b ? b->body->getLinearVelocity() : btVector3(0, 0, 0);
    return b->preLinear + b->preAngular.cross(p - b->preCenter);
  }

  void collide(std::vector<ContactEvent>& events) {
    world.performDiscreteCollisionDetection();
    struct Solid {
      ColliderEntry* a;
      ColliderEntry* b;
      float minDist;
      btVector3 point, normal;
      float speed;
    };
    std::map<PairKey, PairInfo> nowOverlapping;
    std::map<PairKey, Solid> solids;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int points = m->getNumContacts();
      if (points == 0) continue;
      const auto* p0 = static_cast<const Proxy*>(m->getBody0()->getUserPointer());
      const auto* p1 = static_cast<const Proxy*>(m->getBody1()->getUserPointer());
      if (!p0 || !p1) continue;
      for (int j = 0; j < points; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        ColliderEntry* e0 = p0->at(pt.m_index0);
        ColliderEntry* e1 = p1->at(pt.m_index1);
        if (!e0 || !e1 || e0 == e1) continue;
        if (e0->body && e0->body == e1->body) continue;  // parts of one body
        const bool swap = e0->serial > e1->serial;
        const PairKey key =
            swap ? PairKey{e1->serial, e0->serial} : PairKey{e0->serial, e1->serial};
        const float dist = pt.getDistance();
        const bool t0 = e0->collider->isTrigger(), t1 = e1->collider->isTrigger();
        if (t0 || t1) {
          if ((e0->body || e1->body) && dist <= 0.0f)
            nowOverlapping.emplace(key, swap ? PairInfo{e1, e0} : PairInfo{e0, e1});
          continue;
        }
        const bool dyn0 = e0->body && !e0->body->kinematic;
        const bool dyn1 = e1->body && !e1->body->kinematic;
        if (!dyn0 && !dyn1) continue;
        auto [it, fresh] = solids.try_emplace(key);
        Solid& s = it->second;
        if (fresh || dist < s.minDist) {
          // Normal on B towards A; keep a = body0 side so the normal stays "from b to a".
          const btVector3 pa = pt.getPositionWorldOnA(), pb = pt.getPositionWorldOnB();
          const btVector3 rel = pointVelocity(e0->body, pa) - pointVelocity(e1->body, pb);
          s = Solid{e0, e1, dist, pb, pt.m_normalWorldOnB, std::abs(rel.dot(pt.m_normalWorldOnB))};
        }
      }
    }

    // Trigger pairs: enter when new, stay when they were overlapping, leave when gone.
    for (const auto& [key, info] : nowOverlapping)
      if (!overlaps.count(key))
        events.push_back({ContactEvent::Kind::Enter, info.a->collider, info.b->collider});
    for (const auto& [key, info] : nowOverlapping)
      if (overlaps.count(key))
        events.push_back({ContactEvent::Kind::Stay, info.a->collider, info.b->collider});
    for (const auto& [key, info] : overlaps)
      if (!nowOverlapping.count(key))
        events.push_back({ContactEvent::Kind::Leave, info.a->collider, info.b->collider});
    overlaps = std::move(nowOverlapping);

    // Solid pairs: a begin once per new contact; held while Bullet keeps a point.
    std::map<PairKey, PairInfo> nowTouching;
    for (const auto& [key, s] : solids) {
      if (touching.count(key)) {
        nowTouching.emplace(key, PairInfo{s.a, s.b});
      } else if (s.minDist <= kTouchDistance) {
        nowTouching.emplace(key, PairInfo{s.a, s.b});
        ContactEvent ev;
        ev.kind = ContactEvent::Kind::CollisionBegin;
        ev.a = s.a->collider;
        ev.b = s.b->collider;
        ev.point = fromBt(s.point);
        ev.normal = fromBt(s.normal);
        ev.relativeSpeed = s.speed;
        events.push_back(ev);
      }
    }
    touching = std::move(nowTouching);
  }

  void runActions(float h) {
    bool any = false;
    for (BodyEntry* b : bodyOrder) any = any || (b->inWorld && !b->actions.empty());
    if (!any) return;
    world.updateAabbs();
    for (BodyEntry* b : bodyOrder)
      if (b->inWorld)
        for (btActionInterface* a : std::vector<btActionInterface*>(b->actions))
          a->updateAction(&world, h);
  }
};

// --- BulletPhysics -------------------------------------------------------------------

BulletPhysics::BulletPhysics() : impl_(std::make_unique<Impl>()) {}
BulletPhysics::~BulletPhysics() = default;

void BulletPhysics::componentAdded(Component& c) {
  if (auto* rb = dynamic_cast<Rigidbody*>(&c))
    impl_->addBody(*rb);
  else if (auto* col = dynamic_cast<Collider*>(&c))
    impl_->addCollider(*col);
}

void BulletPhysics::componentRemoved(Component& c) {
  if (auto* rb = dynamic_cast<Rigidbody*>(&c))
    impl_->removeBody(*rb);
  else if (auto* col = dynamic_cast<Collider*>(&c))
    impl_->removeCollider(*col);
}

void BulletPhysics::step(float h, std::vector<ContactEvent>& events) {
  Impl& m = *impl_;
  m.sync();
  m.runActions(h);
  m.world.stepSimulation(h, 0, h);
  m.writeBack();
  m.collide(events);
}

void BulletPhysics::setGravity(Vec3 g) {
  impl_->world.setGravity(toBt(g));
  for (BodyEntry* b : impl_->bodyOrder) b->version = ~0ull;  // re-applied at the next sync
}

Vec3 BulletPhysics::gravity() const {
  return fromBt(impl_->world.getGravity());
}

btDiscreteDynamicsWorld& BulletPhysics::dynamicsWorld() {
  return impl_->world;
}

btRigidBody* BulletPhysics::bodyInWorld(const Rigidbody& rb) const {
  auto it = impl_->bodies.find(&rb);
  if (it == impl_->bodies.end() || !it->second->inWorld) return nullptr;
  return it->second->body.get();
}

void BulletPhysics::addBodyAction(Rigidbody& rb, btActionInterface* action) {
  auto it = impl_->bodies.find(&rb);
  if (it == impl_->bodies.end()) return;
  auto& list = it->second->actions;
  if (std::find(list.begin(), list.end(), action) == list.end()) list.push_back(action);
}

void BulletPhysics::removeBodyAction(btActionInterface* action) {
  for (BodyEntry* b : impl_->bodyOrder)
    b->actions.erase(std::remove(b->actions.begin(), b->actions.end(), action), b->actions.end());
}

namespace {

/// Bullet's ray test against a convex shape is approximate: against the wide ground box it
/// strays by tenths of a metre from one hit to the next, and the wheels standing on it
/// chatter. Boxes (the ground, the props, the machines' parts) are hit exactly here, by
/// the slab test in the box's own frame; other shapes go through Bullet's test.
struct ExactRayCallback : btBroadphaseRayCallback {
  ExactRayCallback(const btCollisionWorld& w, const btVector3& from, const btVector3& to,
                   const btCollisionObject* ignore)
      : world(w), from(from), to(to), ignore(ignore) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == ignore || !o->hasContactResponse()) return true;
    test(o, o->getCollisionShape(), o->getWorldTransform());
    return true;
  }

  void test(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& at) {
    if (const auto* compound = dynamic_cast<const btCompoundShape*>(shape)) {
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        test(o, compound->getChildShape(i), at * compound->getChildTransform(i));
      return;
    }
    if (const auto* box = dynamic_cast<const btBoxShape*>(shape)) {
      const btTransform inv = at.inverse();
      const btVector3 a = inv * from, b = inv * to, half = box->getHalfExtentsWithMargin();
      // A ray that starts inside a box does not hit it (as Bullet's own test).
      if (std::abs(a.x()) <= half.x() && std::abs(a.y()) <= half.y() && std::abs(a.z()) <= half.z())
        return;
      btScalar param = fraction;
      btVector3 normal;
      if (btRayAabb(a, b, -half, half, param, normal) && param < fraction) {
        fraction = param;
        object = o;
        point = from.lerp(to, param);
        hitNormal = at.getBasis() * -normal;  // btRayAabb's normal points into the box
      }
      return;
    }
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to),
                                    const_cast<btCollisionObject*>(o), shape, at, cb);
    if (cb.hasHit() && cb.m_closestHitFraction < fraction) {
      fraction = cb.m_closestHitFraction;
      object = o;
      point = cb.m_hitPointWorld;
      hitNormal = cb.m_hitNormalWorld;
    }
  }

  const btCollisionWorld& world;
  btVector3 from, to;
  const btCollisionObject* ignore;
  btScalar fraction = 1.0f;
  const btCollisionObject* object = nullptr;
  btVector3 point{0, 0, 0}, hitNormal{0, 1, 0};
};

}  // namespace

bool BulletPhysics::rayTest(Vec3 from, Vec3 to, RayHit& hit,
                            const btCollisionObject* ignore) const {
  ExactRayCallback cb(impl_->world, toBt(from), toBt(to), ignore);
  impl_->world.getBroadphase()->rayTest(cb.from, cb.to, cb);
  if (!cb.object) return false;
  hit.point = fromBt(cb.point);
  hit.normal = fromBt(cb.hitNormal.normalized());
  hit.fraction = cb.fraction;
  hit.object = cb.object;
  return true;
}

SceneObject* BulletPhysics::objectOf(const btCollisionObject* o) const {
  const auto* proxy = o ? static_cast<const Proxy*>(o->getUserPointer()) : nullptr;
  if (!proxy) return nullptr;
  if (proxy->body) return &proxy->body->rb->object();
  const ColliderEntry* c = proxy->at(0);
  return c && c->collider ? &c->collider->object() : nullptr;
}

int BulletPhysics::collisionObjectCount() const {
  return impl_->world.getNumCollisionObjects();
}

BulletPhysics& installPhysics(World& world) {
  auto owned = std::make_unique<BulletPhysics>();
  BulletPhysics& ref = *owned;
  world.setPhysics(std::move(owned));
  return ref;
}

}  // namespace quarry
