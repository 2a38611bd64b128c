// SPDX-License-Identifier: MIT
// The minimap singleton: one per run, owned by the world.

#include "platform/minimap.h"
#include "runtime/core/world.h"

namespace quarry {

Minimap& Minimap::instance() {
  return World::current()->service<Minimap>();
}

// The first reference in play wins: `target`, then `laterTargets` in list order, passing over
// empty and inactive ones. On false `out` is left as it was.
bool Minimap::targetPosition(Vec3& out) const {
  const Transform* t = target.get();
  if (t && t->object().activeInHierarchy()) {
    out = t->position();
    return true;
  }
  for (const auto& later : laterTargets)
    if (const Transform* l = later.get(); l && l->object().activeInHierarchy()) {
      out = l->position();
      return true;
    }
  return false;
}

// `playerTransform` is left alone, so the map keeps following the same object from one level to
// the next.
void Minimap::clearLevel() {
  boundsMin = {-100.0f, -100.0f};
  boundsMax = {100.0f, 100.0f};
  roads.clear();
  markers.clear();
  target.reset();
  laterTargets.clear();
}

}  // namespace quarry
