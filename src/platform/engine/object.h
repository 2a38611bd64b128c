// SPDX-License-Identifier: MIT
#pragma once
// Scene objects, their transforms, and the Component base class with its hooks.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/describe.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"

namespace quarry {

class Collider;
struct Collision;
class World;

namespace detail {
struct Access;  // the runtime's door into objects and components
}

/// Local position, rotation and scale of a scene object, with its parent and children.
class Transform {
 public:
  SceneObject& object() const { return *object_; }

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat r);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);

  /// World pose.
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat r);
  Mat4 localToWorld() const;
  /// Rotates by Euler angles (degrees) about the object's own axes.
  void rotateLocal(Vec3 eulerDeg);

  Transform* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Child `index` in scene order; asserts that it exists.
  Transform& child(int index) const;
  /// Moves under `newParent` (nullptr: a root). With keepWorldPose the world
  /// position, rotation and scale stay as they were.
  void setParent(Transform* newParent, bool keepWorldPose = true);
  /// Direct or indirect child of `other`, or `other` itself.
  bool isUnder(const Transform& other) const;
  /// Descendant by slash-separated path of names ("Arm/Stick/Drill").
  Transform* findChild(std::string_view path) const;

  /// Bumped by every change of the local pose, for the physics sync.
  std::uint64_t poseVersion() const { return poseVersion_; }

 private:
  friend class SceneObject;
  friend class World;
  friend struct detail::Access;
  void touch();
  /// Makes world_ and worldRotation_ current (its parents' first).
  void knowWorld() const;
  /// The world pose changed here: forgotten for it and everything under it.
  void forgetWorld();

  SceneObject* object_ = nullptr;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::uint64_t poseVersion_ = 0;
  // The world pose as last worked out, while worldKnown_; known only where the parent's is.
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool worldKnown_ = false;
};

/// Base of every component, game or built-in. All hooks are no-ops by default;
/// the runtime calls them in the documented order (created, enabled, started, ...).
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual const ComponentType& componentType() const = 0;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  Handle handle() const { return handle_; }

  // --- Hooks -------------------------------------------------------------
  /// Once, the first time the object is active (even if the component is disabled).
  virtual void onCreated() {}
  virtual void onEnabled() {}
  virtual void onDisabled() {}
  /// Once, before the first frame or physics step of this component.
  virtual void onStarted() {}
  // The three steps' defaults note that the component has no such step: the world's passes
  // leave it out from then on (an override never calls them).
  virtual void onFrame() { noSteps_ |= kNoFrameStep; }
  /// After all frame steps and sequences of the frame (cameras).
  virtual void onLateFrame() { noSteps_ |= kNoLateStep; }
  virtual void onPhysicsStep() { noSteps_ |= kNoPhysicsStep; }
  virtual void onDestroyed() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerLeave(Collider& /*other*/) {}
  virtual void onCollisionBegin(const Collision& /*collision*/) {}

 protected:
  // --- Timed sequences ---------------------------------------------------
  /// Runs `s` now until its first wait; it then resumes as its waits are met.
  /// Refused (warning) while the object is inactive.
  SequenceId startSequence(Sequence s, std::string_view name = {});
  /// Stops the first-started live sequence of that name on this component.
  void stopSequence(std::string_view name);
  void stopSequence(SequenceId id);
  void stopAllSequences();

  // --- Delayed calls by name ---------------------------------------------
  /// Calls the described operation `op` after `seconds` of game time (repeating every
  /// `repeatSeconds` when positive). An unknown name is a warning and schedules nothing.
  void callLater(std::string_view op, float seconds, float repeatSeconds = 0.0f);
  void cancelCalls();
  void cancelCalls(std::string_view op);
  bool isCallPending(std::string_view op = {}) const;

 private:
  friend class SceneObject;
  friend class World;
  friend struct detail::Access;

  SceneObject* object_ = nullptr;
  Handle handle_;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool queuedForStart_ = false;
  bool eligible_ = false;  // what the enabled / disabled hooks last reported
  bool pendingDestroy_ = false;
  static constexpr std::uint8_t kNoFrameStep = 1, kNoLateStep = 2, kNoPhysicsStep = 4;
  std::uint8_t noSteps_ = 0;  // the steps whose default ran: the type has none of them
  int attachIndex_ = 0;
  // Its described type where that is its very class (set on attaching): type checks then go
  // by the type's slot. A class under a described one without a description of its own
  // (nullptr here) is checked by the C++ type system.
  const ComponentType* type_ = nullptr;

  template <class T>
  friend T* componentCast(Component* c);
};

namespace detail {
/// A class with a description of its own (QUARRY_COMPONENT in its body).
template <class T>
concept OwnDescription = requires {
  typename T::QuarryDescribedClass;
}
&&std::is_same_v<typename T::QuarryDescribedClass, T>;
}  // namespace detail

/// `c` as a T (its class or one it derives from), or nullptr. Where T has a description of
/// its own, by the types' slots (what per-frame scans use) instead of a dynamic_cast.
template <class T>
T* componentCast(Component* c) {
  if constexpr (detail::OwnDescription<T>) {
    if (c && c->type_) return c->type_->isA(T::staticType(), *c) ? static_cast<T*>(c) : nullptr;
  }
  return dynamic_cast<T*>(c);
}
template <class T>
const T* componentCast(const Component* c) {
  return componentCast<T>(const_cast<Component*>(c));
}

/// A node of a scene: name, one tag, own active flag, transform and components.
class SceneObject {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string_view t) { tag_ = std::string(t); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activation is synchronous: created / enabled hooks of what becomes active run
  /// inside this call; started hooks wait for the next start flush.
  void setActive(bool on);
  /// When it was last asked to show: the run's count of setActive(true) calls at its
  /// latest one (also when it was active already); 0 if never since it was made.
  std::uint64_t shownNumber() const { return shownNumber_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  std::uint64_t creationNumber() const { return creationNumber_; }
  bool isPendingDestroy() const { return pendingDestroy_; }
  Handle handle() const { return handle_; }
  World& world() const { return *world_; }

  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = componentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = componentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  /// Attaches a new component; on an active object its created hook runs at once.
  template <class T>
  T& addComponent() {
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  Component& attach(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend struct detail::Access;
  SceneObject() = default;

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool pendingDestroy_ = false;
  bool survivor_ = false;
  bool building_ = false;  // constructed, created hooks not yet due
  std::uint64_t creationNumber_ = 0;
  std::uint64_t shownNumber_ = 0;
  Handle handle_;
  World* world_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

// --- Ref<T> ----------------------------------------------------------------

template <class T>
Ref<T>::Ref(T* target) {
  if (!target) return;
  if constexpr (std::is_same_v<T, Transform>)
    handle_ = target->object().handle();
  else
    handle_ = target->handle();
}

template <class T>
T* Ref<T>::get() const {
  if (handle_.generation == 0) return nullptr;
  void* p = detail::resolveHandle(handle_);
  if (!p) return nullptr;
  if constexpr (std::is_same_v<T, SceneObject>)
    return static_cast<SceneObject*>(p);
  else if constexpr (std::is_same_v<T, Transform>)
    return &static_cast<SceneObject*>(p)->transform();
  else
    return static_cast<T*>(static_cast<Component*>(p));
}

inline Transform& Component::transform() const {
  return object_->transform();
}

template <class C>
template <class T>
Component* Describer<C>::pickOf(SceneObject& o) {
  return o.getComponent<T>();
}

namespace detail {
template <class M>
M convertField(const FieldValue& fv) {
  if constexpr (std::is_same_v<M, bool>)
    return std::get<bool>(fv.v);
  else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>)
    return static_cast<M>(std::get<long long>(fv.v));
  else if constexpr (std::is_floating_point_v<M>)
    return static_cast<M>(std::get<double>(fv.v));
  else if constexpr (std::is_same_v<M, std::string>)
    return std::get<std::string>(fv.v);
  else if constexpr (std::is_same_v<M, Vec2>)
    return std::get<Vec2>(fv.v);
  else if constexpr (std::is_same_v<M, Vec3>)
    return std::get<Vec3>(fv.v);
  else if constexpr (std::is_same_v<M, Color>)
    return std::get<Color>(fv.v);
  else if constexpr (std::is_same_v<M, const Template*>)
    return std::get<const Template*>(fv.v);
  else if constexpr (std::is_same_v<M, const AudioClip*>)
    return std::get<const AudioClip*>(fv.v);
  else if constexpr (std::is_same_v<M, const AnimatorController*>)
    return std::get<const AnimatorController*>(fv.v);
  else if constexpr (std::is_same_v<M, Event>) {
    M event;  // the scene's calls replace whatever was bound before
    for (const BoundCall& c : std::get<BoundCalls>(fv.v)) event.add(c.run, c.calls);
    return event;
  } else {
    using T = typename IsRef<M>::Target;
    SceneObject* o = std::get<SceneObject*>(fv.v);
    if (!o) return M{};
    if constexpr (std::is_same_v<T, SceneObject>)
      return M(o);
    else if constexpr (std::is_same_v<T, Transform>)
      return M(&o->transform());
    else
      return M(o->template getComponent<T>());
  }
}
}  // namespace detail

}  // namespace quarry
