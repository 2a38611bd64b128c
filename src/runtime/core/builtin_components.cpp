// SPDX-License-Identifier: MIT
// Descriptions of the built-in components that have no behaviour of their own here, and
// the two small motions of the presentation: the camera flight and thrown pieces.

#include <cmath>

#include "platform/engine.h"
#include "runtime/core/cameras.h"
#include "runtime/core/world.h"

namespace quarry {

QUARRY_DESCRIBE(MeshRenderer) {
  d.field("shape", &MeshRenderer::shape);
  d.field("size", &MeshRenderer::size);
  d.field("offset", &MeshRenderer::offset);
  d.field("color", &MeshRenderer::color);
  d.field("emissive", &MeshRenderer::emissive);
  d.field("detail", &MeshRenderer::detail);
  d.field("model", &MeshRenderer::model);
  d.field("node", &MeshRenderer::node);
  d.field("material", &MeshRenderer::material);
}

// --- Camera ------------------------------------------------------------------------

void Camera::onCreated() {
  object().world().service<CameraList>().cameras.emplace_back(this);
}

Camera* activeCamera(World& world) {
  auto& list = world.service<CameraList>().cameras;
  std::erase_if(list, [](const Ref<Camera>& c) { return !c.get(); });
  Camera* best = nullptr;
  for (const Ref<Camera>& ref : list) {
    Camera* c = ref.get();
    const SceneObject& o = c->object();
    if (!c->enabled() || !o.activeInHierarchy() || o.isPendingDestroy()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && o.creationNumber() < best->object().creationNumber()))
      best = c;
  }
  return best;
}

QUARRY_DESCRIBE(Camera) {
  d.field("fieldOfView", &Camera::fieldOfView);
  d.field("nearClip", &Camera::nearClip);
  d.field("farClip", &Camera::farClip);
  d.field("priority", &Camera::priority);
}

// --- CameraFlight ------------------------------------------------------------------

void CameraFlight::onStarted() {
  elapsed_ = 0.0f;
}

void CameraFlight::onLateFrame() {
  std::vector<const Transform*> live;
  for (const auto& s : shots)
    if (const Transform* t = s.get()) live.push_back(t);
  if (live.empty()) return;
  elapsed_ += time::deltaTime();
  const float segments = static_cast<float>(live.size() - 1);
  // Ease in and out over the whole flight, then walk the shots at an even pace.
  const float p = progress();
  const float eased = p * p * (3.0f - 2.0f * p);
  const float at = eased * segments;
  const auto i =
      static_cast<std::size_t>(std::min(std::floor(at), std::max(segments - 1.0f, 0.0f)));
  const float f = live.size() > 1 ? at - static_cast<float>(i) : 0.0f;
  const Transform& a = *live[i];
  const Transform& b = *live[std::min(i + 1, live.size() - 1)];
  // Catmull-Rom through the neighbours, so the path bends smoothly at every shot.
  const Vec3 p0 = live[i > 0 ? i - 1 : i]->position(), p1 = a.position(), p2 = b.position();
  const Vec3 p3 = live[std::min(i + 2, live.size() - 1)]->position();
  const float f2 = f * f, f3 = f2 * f;
  const Vec3 pos =
      0.5f * ((2.0f * p1) + (-p0 + p2) * f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * f2 +
              (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * f3);
  transform().setPosition(pos);
  transform().setRotation(glm::slerp(a.rotation(), b.rotation(), f));
}

QUARRY_DESCRIBE(CameraFlight) {
  d.field("shots", &CameraFlight::shots);
  d.field("duration", &CameraFlight::duration);
}

// --- Ballistic -----------------------------------------------------------------------

void Ballistic::onStarted() {
  const Transform* parent = transform().parent();
  worldVelocity_ = parent ? parent->rotation() * velocity : velocity;
  resting_ = false;
}

void Ballistic::onFrame() {
  if (resting_) return;
  const float dt = time::deltaTime();
  worldVelocity_.y -= gravity * dt;
  Vec3 p = transform().position() + worldVelocity_ * dt;
  if (p.y <= groundHeight && worldVelocity_.y < 0.0f) {
    p.y = groundHeight;
    resting_ = true;
  }
  transform().setPosition(p);
  if (spin != Vec3(0.0f))
    transform().setLocalRotation(transform().localRotation() * Quat(glm::radians(spin * dt)));
}

QUARRY_DESCRIBE(Ballistic) {
  d.field("velocity", &Ballistic::velocity);
  d.field("gravity", &Ballistic::gravity);
  d.field("spin", &Ballistic::spin);
  d.field("groundHeight", &Ballistic::groundHeight);
}

}  // namespace quarry
