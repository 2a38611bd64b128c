// SPDX-License-Identifier: MIT
#pragma once
// The runtime's access to the private state of objects and components.

#include "platform/engine.h"

namespace quarry::detail {

struct Access {
  static bool created(const Component& c) { return c.created_; }
  static bool started(const Component& c) { return c.started_; }
  static bool pendingDestroy(const Component& c) { return c.pendingDestroy_; }
  static int attachIndex(const Component& c) { return c.attachIndex_; }
  static bool survivor(const SceneObject& o) { return o.survivor_; }
  static void setHeld(Button& b, bool held) { b.held_ = held; }
  static Vec3& velocity(Rigidbody& r) { return r.velocity_; }
  static Vec3& angularVelocity(Rigidbody& r) { return r.angularVelocity_; }
  // Reads and clears the flag, so one setting is reported once.
  static bool takeVelocitySet(Rigidbody& r) {
    bool v = r.velocitySet_;
    r.velocitySet_ = false;
    return v;
  }
};

}  // namespace quarry::detail
