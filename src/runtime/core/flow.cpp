// SPDX-License-Identifier: MIT
#include "platform/engine/flow.h"

#include <algorithm>

#include "platform/engine/time.h"

namespace quarry {

// --- GrowIn ---------------------------------------------------------------------------

void GrowIn::onCreated() {
  full_ = transform().localScale();
  age_ = seconds;
}

void GrowIn::onEnabled() {
  age_ = 0.0f;
  transform().setLocalScale(full_ * from);
}

void GrowIn::onFrame() {
  if (age_ >= seconds) return;
  age_ += time::deltaTime();
  const float t = seconds > 0.0f ? std::min(age_ / seconds, 1.0f) : 1.0f;
  const float eased = 1.0f - (1.0f - t) * (1.0f - t);
  transform().setLocalScale(full_ * (from + (1.0f - from) * eased));
}

QUARRY_DESCRIBE(GrowIn) {
  d.field("seconds", &GrowIn::seconds);
  d.field("from", &GrowIn::from);
}

// --- ScaleFollow ----------------------------------------------------------------------

float ScaleFollow::share(float s) const {
  if (full == empty) return s >= full ? 1.0f : 0.0f;
  return std::clamp((s - empty) / (full - empty), 0.0f, 1.0f);
}

void ScaleFollow::onCreated() {
  base_ = transform().localScale();
}

void ScaleFollow::onLateFrame() {
  const Transform* s = source.get();
  if (!s) return;
  const float sx = s->localScale().x;
  float k = share(sx);
  // Inside the source its scale is multiplied in: take it out again, leaving the share.
  if (insideSource) k = sx != 0.0f ? k * full / sx : 0.0f;
  transform().setLocalScale(base_ * k);
}

QUARRY_DESCRIBE(ScaleFollow) {
  d.field("source", &ScaleFollow::source);
  d.field("empty", &ScaleFollow::empty);
  d.field("full", &ScaleFollow::full);
  d.field("insideSource", &ScaleFollow::insideSource);
}

}  // namespace quarry
