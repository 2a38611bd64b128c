// SPDX-License-Identifier: MIT
// Transforms, scene objects and the Component helpers; the world does the bookkeeping.

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine.h"
#include "runtime/core/world.h"

namespace quarry {

// --- Maths -------------------------------------------------------------------------

Quat eulerDegrees(Vec3 d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  // On a vector this product acts from right to left: z first, then x, then y. toEulerDegrees
  // reads the angles out of the matrix for this same order, so the two have to change together.
  return qy * qx * qz;
}

Vec3 toEulerDegrees(Quat q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // The matrix is indexed by column, then row; under the y-x-z order, m[2][1] equals minus the
  // sine of x. The clamp keeps a rounding overshoot such as 1.0000001 from turning asin into NaN.
  const float x = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f));
  const float y = std::atan2(m[2][0], m[2][2]);
  const float z = std::atan2(m[0][1], m[1][1]);
  return glm::degrees(Vec3(x, y, z));
}

TimeUnits toUnits(double seconds) {
  // Rounds to the nearest unit instead of truncating, so a product just under a whole number does
  // not lose a unit.
  return static_cast<TimeUnits>(std::llround(seconds * static_cast<double>(kUnitsPerSecond)));
}

// --- Transform ---------------------------------------------------------------------

void Transform::touch() {
  ++poseVersion_;
  forgetWorld();
}

void Transform::forgetWorld() {
  // Where it is not known, nothing under it is either.
  if (!worldKnown_) return;
  worldKnown_ = false;
  for (Transform* c : children_) c->forgetWorld();
}

void Transform::knowWorld() const {
  if (worldKnown_) return;
  const Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
  if (parent_) {
    parent_->knowWorld();
    world_ = parent_->world_ * m;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
  } else {
    world_ = m;
    worldRotation_ = localRotation_;
  }
  worldKnown_ = true;
}

void Transform::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  touch();
}
void Transform::setLocalRotation(Quat r) {
  localRotation_ = glm::normalize(r);
  touch();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  touch();
}

Mat4 Transform::localToWorld() const {
  knowWorld();
  return world_;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  parent_->knowWorld();
  return Vec3(parent_->world_ * glm::vec4(localPosition_, 1.0f));
}

void Transform::setPosition(Vec3 p) {
  if (!parent_) return setLocalPosition(p);
  setLocalPosition(Vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1.0f)));
}

Quat Transform::rotation() const {
  knowWorld();
  return worldRotation_;
}

void Transform::setRotation(Quat r) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * r : r);
}

void Transform::rotateLocal(Vec3 eulerDeg) {
  // Multiplying on the right turns about the object's own axes; on the left it would turn about
  // the parent's.
  setLocalRotation(localRotation_ * eulerDegrees(eulerDeg));
}

Transform& Transform::child(int index) const {
  assert(index >= 0 && index < childCount() && "child index out of range");
  return *children_[static_cast<std::size_t>(index)];
}

// True for the transform itself too, which lets setParent's assert reject self-parenting along
// with cycles.
bool Transform::isUnder(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Walks one name per level: for "arm/hand" it finds the child arm, then hand below it. An empty
// path gives this transform, and a trailing slash after a name changes nothing.
Transform* Transform::findChild(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* c : at->children_)
      if (c->object_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

namespace {
Vec3 lossyScale(const Transform& t) {
  // Multiplies scales axis by axis and leaves rotations out, so below a rotated, unevenly scaled
  // parent it is an approximation.
  Vec3 s = t.localScale();
  for (const Transform* p = t.parent(); p; p = p->parent()) s *= p->localScale();
  return s;
}
}  // namespace

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  assert(!(newParent && newParent->isUnder(*this)) && "cannot parent an object under itself");
  // The world pose has to be read before the links change, since these calls go through parent_.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale(*this);
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    if (parent_) {
      localPosition_ = Vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(worldPos, 1.0f));
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
      const Vec3 ps = lossyScale(*parent_);
      // World scale 6 below a parent scale of 2 becomes 3; an axis where the parent's scale is 0
      // keeps the world value instead of dividing by zero.
      localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                         ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                         ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  touch();
  if (object_) object_->world().reparented(*object_);
}

// --- SceneObject -------------------------------------------------------------------

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool on) {
  world_->setActive(*this, on);
}

Component& SceneObject::attach(std::unique_ptr<Component> c) {
  return world_->attach(*this, std::move(c));
}

// --- Component ---------------------------------------------------------------------

void Component::setEnabled(bool on) {
  object_->world().setEnabled(*this, on);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_->activeInHierarchy();
}

SequenceId Component::startSequence(Sequence s, std::string_view name) {
  return object_->world().startSequence(*this, std::move(s), name);
}
void Component::stopSequence(std::string_view name) {
  object_->world().stopSequence(*this, name);
}
void Component::stopSequence(SequenceId id) {
  object_->world().stopSequence(*this, id);
}
void Component::stopAllSequences() {
  object_->world().stopAllSequences(*this);
}

void Component::callLater(std::string_view op, float seconds, float repeatSeconds) {
  object_->world().callLater(*this, op, seconds, repeatSeconds);
}
void Component::cancelCalls() {
  object_->world().cancelCalls(*this, {});
}
void Component::cancelCalls(std::string_view op) {
  // The scheduler takes an empty name to mean every call of the owner, which the overload without
  // arguments uses; a caller's empty name must not cancel them all by accident.
  if (!op.empty()) object_->world().cancelCalls(*this, op);
}
bool Component::isCallPending(std::string_view op) const {
  return object_->world().isCallPending(*this, op);
}

// --- Registries --------------------------------------------------------------------

std::size_t ComponentType::nextSlot() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

bool ComponentType::learnIsA(const ComponentType& other, const Component& sample) const {
  const bool yes = other.holds && other.holds(sample);
  const std::size_t w = other.slot / 64;
  if (w < detail::KindAnswers::kWords) {
    const std::uint64_t bit = std::uint64_t{1} << (other.slot % 64);
    if (yes) kinds_->yes[w].fetch_or(bit, std::memory_order_relaxed);
    kinds_->asked[w].fetch_or(bit, std::memory_order_release);
  }
  return yes;
}

ComponentRegistry& ComponentRegistry::instance() {
  // Built on first use, so code running during static initialisation can register whatever the
  // order of the source files.
  static ComponentRegistry r;
  return r;
}

void ComponentRegistry::add(const ComponentType& t) {
  assert(!find(t.name) && "component type registered twice");
  // Keeps the address, so the type must outlive the registry's use of it.
  types_.push_back(&t);
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  for (const auto* t : types_)
    if (t->name == name) return t;
  return nullptr;
}

StaticResets& StaticResets::instance() {
  static StaticResets r;
  return r;
}

LevelTableReceivers& LevelTableReceivers::instance() {
  static LevelTableReceivers r;
  return r;
}

}  // namespace quarry
