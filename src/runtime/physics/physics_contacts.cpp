// SPDX-License-Identifier: MIT
// The contact events of a step: Bullet's manifolds after the simulation become trigger
// enter / stay / leave events and a collision begin per new solid contact, between the
// colliders (not the compound bodies) involved, in a deterministic order.

#include <algorithm>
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

namespace {
bool byKey(const Pair& x, const Pair& y) {
  return x.key < y.key;
}
/// Whether the sorted list holds the key.
bool holds(const std::vector<Pair>& list, const PairKey& key) {
  auto it = std::lower_bound(list.begin(), list.end(), Pair{key, {}}, byKey);
  return it != list.end() && it->key == key;
}
}  // namespace

void BulletPhysics::Impl::collide(std::vector<ContactEvent>& events) {
  world.performDiscreteCollisionDetection();
  nowOverlapping.clear();
  solids.clear();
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
          nowOverlapping.push_back({key, swap ? PairInfo{e1, e0} : PairInfo{e0, e1}});
        continue;
      }
      const bool dyn0 = e0->body && !e0->body->kinematic;
      const bool dyn1 = e1->body && !e1->body->kinematic;
      if (!dyn0 && !dyn1) continue;
      // Normal on B towards A; keep a = body0 side so the normal stays "from b to a".
      const btVector3 pa = pt.getPositionWorldOnA(), pb = pt.getPositionWorldOnB();
      const btVector3 rel = pointVelocity(e0->body, pa) - pointVelocity(e1->body, pb);
      solids.push_back(
          {key, e0, e1, dist, pb, pt.m_normalWorldOnB, std::abs(rel.dot(pt.m_normalWorldOnB))});
    }
  }
  // One entry a pair: the first seen of a trigger pair, the nearest point of a solid one
  // (the first of equally near ones).
  std::stable_sort(nowOverlapping.begin(), nowOverlapping.end(), byKey);
  nowOverlapping.erase(std::unique(nowOverlapping.begin(), nowOverlapping.end(),
                                   [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                       nowOverlapping.end());
  std::stable_sort(solids.begin(), solids.end(),
                   [](const Solid& x, const Solid& y) { return x.key < y.key; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < solids.size(); ++i) {
    if (kept > 0 && solids[kept - 1].key == solids[i].key) {
      if (solids[i].minDist < solids[kept - 1].minDist) solids[kept - 1] = solids[i];
    } else {
      solids[kept++] = solids[i];
    }
  }
  solids.resize(kept);

  // Trigger pairs: enter when new, stay when they were overlapping, leave when gone.
  for (const Pair& p : nowOverlapping)
    if (!holds(overlaps, p.key))
      events.push_back({ContactEvent::Kind::Enter, p.info.a->collider, p.info.b->collider});
  for (const Pair& p : nowOverlapping)
    if (holds(overlaps, p.key))
      events.push_back({ContactEvent::Kind::Stay, p.info.a->collider, p.info.b->collider});
  for (const Pair& p : overlaps)
    if (!holds(nowOverlapping, p.key))
      events.push_back({ContactEvent::Kind::Leave, p.info.a->collider, p.info.b->collider});
  overlaps.swap(nowOverlapping);

  // Solid pairs: a begin once per new contact; held while Bullet keeps a point.
  nowTouching.clear();
  for (const Solid& s : solids) {
    if (holds(touching, s.key)) {
      nowTouching.push_back({s.key, PairInfo{s.a, s.b}});
    } else if (s.minDist <= kTouchDistance) {
      nowTouching.push_back({s.key, PairInfo{s.a, s.b}});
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
  touching.swap(nowTouching);
}

}  // namespace quarry
