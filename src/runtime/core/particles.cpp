// SPDX-License-Identifier: MIT
// ParticleEmitter: births owed by the rate and its driver, each particle flown by its own
// velocity, gravity and drag until its lifetime is up. The scatter of a particle comes from
// a hash of its emitter and its number, never from the game's random source, so particles
// change nothing the game draws or decides and repeat frame for frame on the fixed clock.

#include <cmath>

#include "platform/engine.h"
#include "platform/vehicle.h"

namespace quarry {

namespace {

/// The most particles one emitter keeps alive, whatever its rate and lifetime say: a scene's
/// slip (a rate of 1e6) costs a bounded amount.
constexpr std::size_t kMostAlive = 600;

std::uint32_t hashBits(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

/// Uniform in [0, 1) from a particle's seed and the number of the draw.
float unit(std::uint32_t seed, std::uint32_t draw) {
  return static_cast<float>(hashBits(seed * 0x9E3779B9U + draw) >> 8) / 16777216.0f;
}

template <typename T>
T* componentAtOrAbove(SceneObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (T* c = t->object().template getComponent<T>()) return c;
  return nullptr;
}

}  // namespace

void ParticleEmitter::onStarted() {
  births_.clear();
  owed_ = 0.0f;
  share_ = 0.0f;
  born_ = 0;
  hasLast_ = false;
  if (burst > 0) {
    const Vec3 at = transform().position();
    emit(static_cast<std::size_t>(burst), at, Vec3{0.0f});
  }
}

float ParticleEmitter::readDriver(float dt) {
  SceneObject* src = source.get() ? source.get() : &object();
  const Vec3 srcPos = src->transform().position();
  float value = 1.0f;
  switch (driver) {
    case Driver::Always:
      return 1.0f;
    case Driver::BodySpeed:
      value = 0.0f;
      if (const Rigidbody* body = componentAtOrAbove<Rigidbody>(src))
        value = glm::length(body->velocity());
      break;
    case Driver::Throttle:
      value = 0.0f;
      if (const VehicleController* v = componentAtOrAbove<VehicleController>(src);
          v && v->enabled())
        value = std::fabs(v->lastInput().throttle);
      break;
    case Driver::SliderMotion:
      value = 0.0f;
      if (const Slider* s = src->getComponent<Slider>()) {
        const float span = s->maxValue() - s->minValue();
        if (hasLast_ && span != 0.0f) value = std::fabs(s->value() - lastSlider_) / span / dt;
        lastSlider_ = s->value();
      }
      break;
    case Driver::Sound:
      value = 0.0f;
      if (const AudioSource* a = src->getComponent<AudioSource>(); a && a->isPlaying())
        value = 1.0f;
      break;
    case Driver::Motion:
      value = hasLast_ ? glm::length(srcPos - lastSourcePos_) / dt : 0.0f;
      break;
  }
  lastSourcePos_ = srcPos;
  const float full = driverFull > 0.0f ? driverFull : 1.0f;
  return std::clamp(value / full, 0.0f, 1.0f);
}

void ParticleEmitter::emit(std::size_t count, const Vec3& from, const Vec3& movedBy) {
  const Quat rot = transform().rotation();
  const float len = glm::length(direction);
  const Vec3 axis = rot * (len > 1e-6f ? direction / len : Vec3{0.0f, 1.0f, 0.0f});
  // Two directions across the axis, for the cone of the spread.
  const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  const Vec3 u = glm::normalize(glm::cross(axis, helper)), v = glm::cross(axis, u);
  const float cosSpread = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
  const std::uint32_t salt =
      hashBits(static_cast<std::uint32_t>(std::hash<std::string>{}(object().name()) & 0xFFFFFFFFU));
  for (std::size_t k = 0; k < count; ++k) {
    Birth b;
    b.seed = hashBits(salt ^ born_++);
    const float cosT = 1.0f - unit(b.seed, 0) * (1.0f - cosSpread);
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = 6.2831853f * unit(b.seed, 1);
    const Vec3 dir = axis * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
    b.velocity = dir * speed * (0.75f + 0.5f * unit(b.seed, 2));
    // Spread along the way the emitter came this frame, so a fast machine leaves a trail,
    // not a row of puffs; births later along the way are younger.
    const float along =
        count > 1 ? (static_cast<float>(k) + 0.5f) / static_cast<float>(count) : 1.0f;
    Vec3 jitter{unit(b.seed, 3) - 0.5f, unit(b.seed, 4) - 0.5f, unit(b.seed, 5) - 0.5f};
    b.position = from - movedBy * (1.0f - along) + jitter * (2.0f * radius);
    births_.push_back(b);
  }
  if (births_.size() > kMostAlive)
    births_.erase(births_.begin(),
                  births_.begin() + static_cast<std::ptrdiff_t>(births_.size() - kMostAlive));
}

void ParticleEmitter::onFrame() {
  const float dt = time::deltaTime();
  if (dt <= 0.0f) return;
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  std::size_t gone = 0;
  for (auto& b : births_) {
    b.age += dt;
    if (b.age >= lifetime) ++gone;
    b.velocity.y -= gravity * dt;
    b.velocity *= keep;
    b.position += b.velocity * dt;
  }
  // Births are in order of age, oldest first: the ones past their lifetime lead.
  births_.erase(births_.begin(), births_.begin() + static_cast<std::ptrdiff_t>(gone));

  share_ = readDriver(dt);
  const Vec3 at = transform().position();
  owed_ += std::max(0.0f, rate) * share_ * dt;
  const float whole = std::floor(std::min(owed_, static_cast<float>(kMostAlive)));
  owed_ -= whole;
  if (owed_ > 1.0f) owed_ = 0.0f;  // more owed than could ever be kept: let it go
  if (whole > 0.0f)
    emit(static_cast<std::size_t>(whole), at, hasLast_ ? at - lastPos_ : Vec3{0.0f});
  lastPos_ = at;
  hasLast_ = true;
}

void ParticleEmitter::particles(std::vector<Particle>& out) const {
  out.clear();
  out.reserve(births_.size());
  const float life = lifetime > 0.0f ? lifetime : 1.0f;
  for (const auto& b : births_) {
    const float t = std::clamp(b.age / life, 0.0f, 1.0f);
    Particle p;
    p.position = b.position;
    p.size = sizeStart + (sizeEnd - sizeStart) * t;
    p.color = Color{colorStart.r + (colorEnd.r - colorStart.r) * t,
                    colorStart.g + (colorEnd.g - colorStart.g) * t,
                    colorStart.b + (colorEnd.b - colorStart.b) * t,
                    colorStart.a + (colorEnd.a - colorStart.a) * t};
    out.push_back(p);
  }
}

QUARRY_DESCRIBE(ParticleEmitter) {
  d.field("rate", &ParticleEmitter::rate);
  d.field("lifetime", &ParticleEmitter::lifetime);
  d.field("speed", &ParticleEmitter::speed);
  d.field("direction", &ParticleEmitter::direction);
  d.field("spread", &ParticleEmitter::spread);
  d.field("radius", &ParticleEmitter::radius);
  d.field("sizeStart", &ParticleEmitter::sizeStart);
  d.field("sizeEnd", &ParticleEmitter::sizeEnd);
  d.field("colorStart", &ParticleEmitter::colorStart);
  d.field("colorEnd", &ParticleEmitter::colorEnd);
  d.field("gravity", &ParticleEmitter::gravity);
  d.field("drag", &ParticleEmitter::drag);
  d.field("texture", &ParticleEmitter::texture);
  d.field("additive", &ParticleEmitter::additive);
  d.field("driver", &ParticleEmitter::driver);
  d.field("driverFull", &ParticleEmitter::driverFull);
  d.field("source", &ParticleEmitter::source);
  d.field("burst", &ParticleEmitter::burst);
}

}  // namespace quarry
