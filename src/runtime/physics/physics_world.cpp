// SPDX-License-Identifier: MIT
// The Bullet physics world behind Rigidbody and Collider: the entries of components as
// they come and go, the step in its order, and the queries (bodies, ray tests) the vehicle
// package uses. The layout of the world and the parts of a step: physics_internal.h.

#include "runtime/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "runtime/physics/physics_internal.h"

namespace quarry {

BulletPhysics::Impl::Impl() {
  world.setGravity(btVector3(0, -9.81f, 0));
  // Bullet refreshes the bounds of moving bodies only; a static or carried collider that
  // moves gets its bounds refreshed where it is placed (placeOwnObject).
  world.setForceUpdateAllAabbs(false);
}

BulletPhysics::Impl::~Impl() {
  for (auto& [c, e] : colliders)
    if (e->objectAdded) world.removeCollisionObject(e->object.get());
  for (auto& [c, b] : bodies)
    if (b->inWorld) world.removeRigidBody(b->body.get());
}

void BulletPhysics::Impl::addBody(Rigidbody& rb) {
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

void BulletPhysics::Impl::removeBody(const Rigidbody& rb) {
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

void BulletPhysics::Impl::addCollider(Collider& c) {
  auto e = std::make_unique<ColliderEntry>();
  e->collider = &c;
  e->serial = nextSerial++;
  e->seenOffCount = PhysicsAccess::offCount(c);
  e->proxy.colliders = {e.get()};
  colliderOrder.push_back(e.get());
  colliders.emplace(&c, std::move(e));
}

void BulletPhysics::Impl::removeCollider(const Collider& c) {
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

void BulletPhysics::Impl::dropObject(ColliderEntry& e) {
  if (e.objectAdded) world.removeCollisionObject(e.object.get());
  e.objectAdded = false;
}

/// The pairs of a collider that left the world vanish without a leave event.
void BulletPhysics::Impl::forgetPairs(const ColliderEntry& e) {
  for (auto* list : {&overlaps, &touching})
    std::erase_if(
        *list, [&](const Pair& p) { return p.key.first == e.serial || p.key.second == e.serial; });
}

void BulletPhysics::Impl::runActions(float h) {
  bool any = false;
  for (BodyEntry* b : bodyOrder) any = any || (b->inWorld && !b->actions.empty());
  if (!any) return;
  world.updateAabbs();
  for (BodyEntry* b : bodyOrder)
    if (b->inWorld)
      for (btActionInterface* a : std::vector<btActionInterface*>(b->actions))
        a->updateAction(&world, h);
}

// --- BulletPhysics -------------------------------------------------------------------

BulletPhysics::BulletPhysics() : impl_(std::make_unique<Impl>()) {}
BulletPhysics::~BulletPhysics() = default;

void BulletPhysics::componentAdded(Component& c) {
  if (auto* rb = componentCast<Rigidbody>(&c))
    impl_->addBody(*rb);
  else if (auto* col = componentCast<Collider>(&c))
    impl_->addCollider(*col);
}

void BulletPhysics::componentRemoved(Component& c) {
  if (auto* rb = componentCast<Rigidbody>(&c))
    impl_->removeBody(*rb);
  else if (auto* col = componentCast<Collider>(&c))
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
    // By Bullet's own shape type (a ray test per wheel and step comes through here).
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        test(o, compound->getChildShape(i), at * compound->getChildTransform(i));
      return;
    }
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const auto* box = static_cast<const btBoxShape*>(shape);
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
