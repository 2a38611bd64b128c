// SPDX-License-Identifier: MIT
// Rigid body and collider descriptions; the physics world reads their state each step.

#include "platform/engine.h"

namespace quarry {

// Finds the body that owns a collider by walking from its own object up through the parents, so
// the nearest Rigidbody wins, and ties field names to the members of both components.
Rigidbody* Collider::attachedRigidbody() const {
  // Starts at the collider's own object: with bodies on it and on its parent, its own is returned.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->object().getComponent<Rigidbody>()) return rb;
  return nullptr;
}

QUARRY_DESCRIBE(Rigidbody) {
  d.field("mass", &Rigidbody::mass);
  d.field("linearDamping", &Rigidbody::linearDamping);
  d.field("angularDamping", &Rigidbody::angularDamping);
  d.field("isKinematic", &Rigidbody::kinematic_);
  d.field("useGravity", &Rigidbody::gravity_);
  d.field("constraints", &Rigidbody::constraints_);
}

QUARRY_DESCRIBE(Collider) {
  d.field("shape", &Collider::shape);
  d.field("center", &Collider::center);
  d.field("size", &Collider::size);
  d.field("radius", &Collider::radius);
  d.field("height", &Collider::height);
  d.field("points", &Collider::points);
  d.field("friction", &Collider::friction);
  d.field("restitution", &Collider::restitution);
  d.field("isTrigger", &Collider::trigger_);
}

}  // namespace quarry
