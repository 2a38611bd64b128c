// The contact events of a step: Bullet's manifolds after the simulation become trigger
// enter / stay / leave events and a collision begin per new solid contact, between the
// colliders (not the compound bodies) involved, in a deterministic order.

#include <cmath>

#include "runtime/physics/physics_internal.h"

namespace quarry {

namespace {

/// The velocity of a body's point before the step (a kinematic body: its own).
btVector3 pointVelocity(const BodyEntry* b, const btVector3& p) {
  if (!b || b->kinematic) return b ? b->body->getLinearVelocity() : btVector3(0, 0, 0);
  return b->preLinear + b->preAngular.cross(p - b->preCenter);
}

}  // namespace

void BulletPhysics::Impl::collide(std::vector<ContactEvent>& events) {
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
      const PairKey key = swap ? PairKey{e1->serial, e0->serial} : PairKey{e0->serial, e1->serial};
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

}  // namespace quarry
