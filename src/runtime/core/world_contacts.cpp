// SPDX-License-Identifier: MIT
// Contact events of a physics step reach components: each event is heard by the
// components of both colliders' objects and, for a solid collider of a compound body, of
// the body's object too, in a fixed order (kind, receiver, other, event order).

#include <algorithm>

#include "runtime/core/world.h"

namespace quarry {

void World::deliverContacts(const std::vector<ContactEvent>& events) {
  // The list of the last delivery, kept for its room (a hook may deliver again: it takes the
  // list while it works on it).
  std::vector<ContactDelivery> list = std::move(deliveries_);
  list.clear();
  std::size_t order = 0;
  auto add = [&](const ContactEvent& e, Collider* self, Collider* other, Vec3 normal) {
    Collision col{other, e.point, normal, e.relativeSpeed};
    SceneObject* own = &self->object();
    list.push_back({static_cast<int>(e.kind), own->creationNumber_, other->object().creationNumber_,
                    order++, own, other, col});
    // The solid colliders of a compound body speak for the body; a trigger on a child (a
    // sensor, a tool's working volume) is no part of it and is heard on its own object only,
    // so a machine in a zone counts once however many sensors it carries.
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->object() != own && !self->isTrigger())
      list.push_back({static_cast<int>(e.kind), rb->object().creationNumber_,
                      other->object().creationNumber_, order++, &rb->object(), other, col});
  };
  for (const auto& e : events) {
    add(e, e.a, e.b, e.normal);
    add(e, e.b, e.a, -e.normal);
  }
  std::sort(list.begin(), list.end(), [](const ContactDelivery& x, const ContactDelivery& y) {
    if (x.kind != y.kind) return x.kind < y.kind;
    if (x.receiver != y.receiver) return x.receiver < y.receiver;
    if (x.other != y.other) return x.other < y.other;
    return x.order < y.order;
  });
  const Stage saved = stage_;
  stage_ = Stage::Contacts;
  for (auto& d : list) {
    if (!d.object->activeInHierarchy_) continue;
    for (std::size_t i = 0; i < d.object->components_.size(); ++i) {
      if (!d.object->activeInHierarchy_) break;
      Component& c = *d.object->components_[i];
      switch (static_cast<ContactEvent::Kind>(d.kind)) {
        case ContactEvent::Kind::Enter:
          callHook(c, "triggerEnter", [&] { c.onTriggerEnter(*d.otherCollider); });
          break;
        case ContactEvent::Kind::Stay:
          callHook(c, "triggerStay", [&] { c.onTriggerStay(*d.otherCollider); });
          break;
        case ContactEvent::Kind::Leave:
          callHook(c, "triggerLeave", [&] { c.onTriggerLeave(*d.otherCollider); });
          break;
        case ContactEvent::Kind::CollisionBegin:
          callHook(c, "collisionBegin", [&] { c.onCollisionBegin(d.collision); });
          break;
      }
    }
  }
  stage_ = saved;
  deliveries_ = std::move(list);
}

}  // namespace quarry
