// SPDX-License-Identifier: MIT
// The sync at the start of every physics step: which bodies and colliders are in the
// Bullet world, their shapes, the compound of each body, its settings, and the poses,
// forces and impulses going in; and the write-back after the simulation.

#include <algorithm>

#include "runtime/physics/physics_internal.h"

namespace quarry {

// Brings components into the Bullet world before a step and copies the results out after it. The
// sync empties each body's collider list, lets colliders join those lists or become objects of
// their own, then takes each active body through compound, child poses, settings and pose. That
// order matters: inertia is computed from placed children, and the pose step is what adds a body
// to the world. Hashes, keys and versions kept in the entries let unchanged work be skipped. The
// write-back remembers the poses it wrote, so the next sync can tell a move made elsewhere from
// Bullet's own.
void BulletPhysics::Impl::setCarrier(BodyEntry& b, BodyEntry* carrier) {
  if (b.carrier == carrier) return;
  if (b.carrier) {
    // Each Bullet object keeps its own ignore list, so the old pair is cleared on both sides
    // before a new one is set.
    b.body->setIgnoreCollisionCheck(b.carrier->body.get(), false);
    b.carrier->body->setIgnoreCollisionCheck(b.body.get(), false);
  }
  b.carrier = carrier;
  if (carrier) {
    b.body->setIgnoreCollisionCheck(carrier->body.get(), true);
    carrier->body->setIgnoreCollisionCheck(b.body.get(), true);
  }
}

void BulletPhysics::Impl::updateCarrier(BodyEntry& b) {
  const Transform& t = b.rb->transform();
  const std::uint64_t h = chainHash(t);
  // The hash covers poses and parents. The epoch covers a Rigidbody added to or removed from an
  // ancestor, which need not alter the hash.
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

BodyEntry* BulletPhysics::Impl::attachedOf(ColliderEntry& e, std::uint64_t poseHash) {
  if (poseHash != e.attachHash || e.attachEpoch != bodyEpoch) {
    e.attached = e.collider->attachedRigidbody();
    const auto found = e.attached ? bodies.find(e.attached) : bodies.end();
    e.attachedBody = found != bodies.end() ? found->second.get() : nullptr;
    e.attachHash = poseHash;
    e.attachEpoch = bodyEpoch;
  }
  return e.attachedBody;
}

void BulletPhysics::Impl::sync() {
  for (BodyEntry* b : bodyOrder) {
    // Every list must be empty before the collider loop below, which pushes into them.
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

void BulletPhysics::Impl::syncCollider(ColliderEntry& e) {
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
  const std::uint64_t ph = chainHash(c.transform());
  e.body = attachedOf(e, ph);
  if (e.body && !c.isTrigger()) {
    dropObject(e);
    e.body->gathered.push_back(&e);
    return;
  }
  syncOwnObject(e, ph);
}

void BulletPhysics::Impl::syncOwnObject(ColliderEntry& e, std::uint64_t ph) {
  Collider& c = *e.collider;
  const Transform& t = c.transform();
  const bool poseDirty = ph != e.poseHash || !e.objectAdded;
  Vec3 scale = e.key.scale;
  if (poseDirty) scale = lossyScale(t);
  const bool trigger = c.isTrigger();
  const int group = e.body ? kGroupKinematic : kGroupStatic;
  const int mask = e.body ? kMaskAll : kMaskNotStatic;
  const bool rebuild = !e.shape || !sameKey(e.key, c, scale);
  if (rebuild || trigger != e.trigger || group != e.group || mask != e.mask) {
    dropObject(e);
    if (rebuild) {
      e.key = keyOf(c, scale);
      e.shape = makeShape(e.key);
    }
    if (!e.object) {
      e.object = std::make_unique<btCollisionObject>();
      e.object->setUserPointer(&e.proxy);
    }
    e.object->setCollisionShape(e.shape.get());
    int flags = e.object->getCollisionFlags() &
                ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_KINEMATIC_OBJECT);
    flags |= trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= e.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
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
    // Bullet refreshes the bounds of every object it counts as awake, each step: a static
    // one sleeps (its bounds are refreshed where it is placed); one carried by a body stays
    // awake, to meet the static ones.
    e.object->forceActivationState(e.body ? ACTIVE_TAG : ISLAND_SLEEPING);
  }
}

void BulletPhysics::Impl::placeOwnObject(ColliderEntry& e, std::uint64_t hash) {
  const Transform& t = e.collider->transform();
  const Vec3 p = Vec3(t.localToWorld() * glm::vec4(e.collider->center, 1.0f));
  e.object->setWorldTransform(toBt(p, t.rotation()));
  e.poseHash = hash;
  // An object not yet in the world gets its bounds when it is added.
  if (e.objectAdded) world.updateSingleAabb(e.object.get());
}

void BulletPhysics::Impl::syncBody(BodyEntry& b) {
  const bool rebuilt = gatherCompound(b);
  placeChildren(b);
  applySettings(b, rebuilt);
  poseIn(b);
}

bool BulletPhysics::Impl::gatherCompound(BodyEntry& b) {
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
  // Child poses are not compared here, because placeChildren refreshes them every step without a
  // rebuild.
  if (serials == b.childSerials && keys == b.childKeys) return false;
  btRigidBody& body = *b.body;
  // Taken out while its shape is swapped; poseIn adds it again later in the same sync.
  if (b.inWorld) {
    world.removeRigidBody(&body);
    b.inWorld = false;
  }
  b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(list.size()));
  b.childShapes.clear();
  for (std::size_t i = 0; i < list.size(); ++i) {
    b.childShapes.push_back(makeShape(keys[i]));
    // Children start at the body's origin; placeChildren puts them in place before the inertia is
    // computed.
    b.compound->addChildShape(btTransform::getIdentity(), b.childShapes.back().get());
  }
  b.childSerials = std::move(serials);
  b.childKeys = std::move(keys);
  b.proxy.colliders = list;
  body.setCollisionShape(list.empty() ? static_cast<btCollisionShape*>(b.placeholder.get())
                                      : b.compound.get());
  return true;
}

void BulletPhysics::Impl::placeChildren(BodyEntry& b) {
  const auto& list = b.gathered;
  if (list.empty()) return;
  // Children follow their transforms relative to the body (animated arms, tools).
  const Transform& bt = b.rb->transform();
  const Vec3 bodyPos = bt.position();
  const Quat invRot = glm::inverse(bt.rotation());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Collider& c = *list[i]->collider;
    const Transform& ct = c.transform();
    const Vec3 wp = Vec3(ct.localToWorld() * glm::vec4(c.center, 1.0f));
    // World pose to body space: with an unrotated body at (1, 0, 0) and a collider centre at (1,
    // 2, 0), the child sits at (0, 2, 0).
    const btTransform rel = toBt(invRot * (wp - bodyPos), invRot * ct.rotation());
    // Passing false puts off the bounds, which are recalculated once after the loop.
    b.compound->updateChildTransform(static_cast<int>(i), rel, false);
  }
  b.compound->recalculateLocalAabb();
  // A compound has one surface for all its parts, taken from the collider with the lowest serial.
  b.body->setFriction(list.front()->collider->friction);
  b.body->setRestitution(list.front()->collider->restitution);
}

void BulletPhysics::Impl::applySettings(BodyEntry& b, bool rebuilt) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  const bool hasColliders = !b.gathered.empty();
  const bool kinematic = rb.isKinematic();
  if (rb.version() != b.version || rebuilt || !b.inWorld) {
    const bool kinematicChanged = kinematic != b.kinematic;
    int cf = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(cf);
    if (kinematic) {
      body.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
      // Bullet treats zero mass as immovable, so a dynamic body gets at least 0.001.
      const float mass = std::max(rb.mass, 0.001f);
      // Without colliders there is no shape to measure, so the inertia comes from the mass alone:
      // mass 10 gives 0.1 on each axis.
      btVector3 inertia(1, 1, 1);
      if (hasColliders)
        b.compound->calculateLocalInertia(mass, inertia);
      else
        inertia *= mass * 0.01f;
      body.setMassProps(mass, inertia);
    }
    body.updateInertiaTensor();
    // The flag is needed besides setGravity: adding a dynamic body to the world overwrites its
    // gravity with the world's unless the flag is set.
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
    const int group = !hasColliders ? kGroupDynamic : (kinematic ? kGroupKinematic : kGroupDynamic);
    // Mask 0 keeps the placeholder sphere of a body without colliders from touching anything.
    const int mask = !hasColliders ? 0 : kMaskAll;
    // Bullet takes the filters when a body is added, so a change removes it here and poseIn adds
    // it back with the new ones.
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
}

namespace {
/// The body's transform differs from the pose it last had in Bullet.
bool moved(const bullet::BodyEntry& b, Vec3 pos, Quat rot) {
  // Exact comparison works because the stored pose is read from the same transform. Without a
  // stored pose the body counts as moved.
  return !b.hasPose || glm::any(glm::notEqual(pos, b.lastPos)) ||
         glm::any(glm::notEqual(glm::vec4(rot.x, rot.y, rot.z, rot.w),
                                glm::vec4(b.lastRot.x, b.lastRot.y, b.lastRot.z, b.lastRot.w)));
}
}  // namespace

void BulletPhysics::Impl::poseIn(BodyEntry& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  const Transform& bt = rb.transform();
  const Vec3 bodyPos = bt.position();
  const Quat bodyRot = bt.rotation();
  const bool kinematic = rb.isKinematic();
  // Kinematic bodies always follow their transforms; dynamic ones only when game code (or
  // a moving parent) moved them since the last write-back.
  const btTransform pose = toBt(bodyPos, bodyRot);
  if (!b.inWorld) {
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    world.addRigidBody(&body, b.group, b.mask);
    // The body never falls asleep, so forces and moves need no wake-up call.
    body.forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
    b.hasPose = false;
  } else if (kinematic) {
    // Bullet derives the kinematic velocity from the move; one that stays put is left as it
    // is (no move, no velocity).
    if (moved(b, bodyPos, bodyRot)) {
      body.setWorldTransform(pose);
      b.lastPos = bodyPos;
      b.lastRot = bodyRot;
      b.hasPose = true;
    }
  } else if (moved(b, bodyPos, bodyRot)) {
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
  }
  if (!kinematic) {
    // The set velocity goes in before the impulse, which adds to it: velocity 2, then impulse 6 on
    // mass 3, gives 4 along that axis.
    if (PhysicsAccess::takeVelocitySet(rb)) body.setLinearVelocity(toBt(rb.velocity()));
    const Vec3 f = PhysicsAccess::takeForce(rb);
    if (f != Vec3(0.0f)) body.applyCentralForce(toBt(f));
    const Vec3 j = PhysicsAccess::takeImpulse(rb);
    if (j != Vec3(0.0f)) body.applyCentralImpulse(toBt(j));
  } else {
    // Requests made while kinematic are taken and dropped; left pending, they would all act at
    // once when the body is released.
    PhysicsAccess::takeVelocitySet(rb);
    PhysicsAccess::takeForce(rb);
    PhysicsAccess::takeImpulse(rb);
  }
  // Noted after the impulse but before the simulation, so collide can work out the speed at impact
  // rather than the speed after the bounce.
  b.preLinear = body.getLinearVelocity();
  b.preAngular = body.getAngularVelocity();
  b.preCenter = pose.getOrigin();
}

void BulletPhysics::Impl::writeBack() {
  for (BodyEntry* b : bodyOrder) {
    if (!b->inWorld) continue;
    Rigidbody& rb = *b->rb;
    btRigidBody& body = *b->body;
    if (!b->kinematic) {
      const btTransform& t = body.getWorldTransform();
      Transform& tr = rb.transform();
      tr.setPosition(fromBt(t.getOrigin()));
      tr.setRotation(fromBt(t.getRotation()));
      // Read back from the transform instead of copied from Bullet, since passing through a
      // parent's space can round the values and moved would then see a false move.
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
      // A body's write-back moves its child transforms too, so carried triggers are placed again
      // before collide tests for overlaps.
      const std::uint64_t h = chainHash(e->collider->transform());
      if (h != e->poseHash) placeOwnObject(*e, h);
    }
}

}  // namespace quarry
