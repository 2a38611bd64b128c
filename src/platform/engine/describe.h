// SPDX-License-Identifier: MIT
#pragma once
// Component descriptions: each component type says once what it is called, which of
// its fields a scene sets (by name) and which operations a scene may call (by name).
// Scene files, button bindings (fields of kind Calls), delayed calls by name and error
// messages all use it.
//
//   // in the class:      QUARRY_COMPONENT(UIHandler)
//   // in the .cpp:       QUARRY_DESCRIBE(UIHandler) {
//                           d.field("Excav", &UIHandler::Excav);
//                           d.operation("OK", &UIHandler::OK);
//                         }

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace quarry {

class Component;
class SceneObject;
class Event;
struct Template;
struct AudioClip;
struct AnimatorController;

enum class FieldKind : std::uint8_t {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Color,
  Object,      ///< Ref<SceneObject>
  Transform,   ///< Ref<Transform>
  Component,   ///< Ref<C> for a component type C (see FieldDesc::componentType)
  Template,    ///< const Template*
  Clip,        ///< const AudioClip*
  Controller,  ///< const AnimatorController*
  Calls,       ///< Event: the calls a scene binds to it (a button's onClick)
};

/// One call a scene binds to an event: the handler and what it calls ("UIHandler.OK").
struct BoundCall {
  std::function<void()> run;
  std::string calls;
};
using BoundCalls = std::vector<BoundCall>;

/// A value parsed from a scene file, already resolved: references point at live objects.
struct FieldValue {
  using Array = std::vector<FieldValue>;
  std::variant<bool, long long, double, std::string, Vec2, Vec3, Color, SceneObject*,
               const Template*, const AudioClip*, const AnimatorController*, Array, BoundCalls>
      v;
};

struct FieldDesc {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool isArray = false;
  std::string componentType;  ///< for FieldKind::Component: the required component's type name
  /// For FieldKind::Component: the component of the required type on an object, or nullptr.
  std::function<Component*(SceneObject&)> pickComponent;
  /// Stores a value of the right kind (the loader checked it) into the member.
  std::function<void(Component&, const FieldValue&)> set;
};

enum class ArgKind : std::uint8_t { None, Int, Float, String };
using OperationArg = std::variant<std::monostate, int, float, std::string>;

struct OperationDesc {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OperationArg&)> call;
};

namespace detail {
/// What one described type is known to be, by the other types' slots: a pair of bits per
/// slot, "asked" and "yes". Written once per pair, read by every type check after it.
struct KindAnswers {
  static constexpr std::size_t kWords = 16;  // slots 0..1023; types beyond are asked afresh
  std::atomic<std::uint64_t> asked[kWords] = {};
  std::atomic<std::uint64_t> yes[kWords] = {};
  std::atomic<std::uint8_t> noSteps{0};  // the steps this class was seen to leave at their defaults
};
}  // namespace detail

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldDesc> fields;
  std::vector<OperationDesc> operations;

  // --- Its class (filled by QUARRY_DESCRIBE) ---------------------------------------
  /// The class described, and whether a component is one of it (or of a class under it).
  const std::type_info* cls = nullptr;
  bool (*holds)(const Component&) = nullptr;
  /// This type's number among the described types, where the type checks look it up.
  std::size_t slot = 0;

  /// Components of this type are also of type `other` (the same type, or one this class
  /// derives from); `sample` is one of them. Asked of the classes once per pair of types,
  /// then read from a table by `other`'s slot: the per-frame type checks cost a load.
  bool isA(const ComponentType& other, const Component& sample) const {
    if (this == &other) return true;
    const std::size_t w = other.slot / 64;
    const std::uint64_t bit = std::uint64_t{1} << (other.slot % 64);
    if (w < detail::KindAnswers::kWords && (kinds_->asked[w].load(std::memory_order_acquire) & bit))
      return (kinds_->yes[w].load(std::memory_order_relaxed) & bit) != 0;
    return learnIsA(other, sample);
  }

  const FieldDesc* field(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const OperationDesc* operation(std::string_view n) const {
    for (const auto& o : operations)
      if (o.name == n) return &o;
    return nullptr;
  }

  /// The steps (the world's bits) that this class is known to leave at their defaults, and
  /// what the world learns of them: one component's default step stands for all of them.
  std::uint8_t noSteps() const { return kinds_->noSteps.load(std::memory_order_relaxed); }
  void learnNoSteps(std::uint8_t bits) const {
    kinds_->noSteps.fetch_or(bits, std::memory_order_relaxed);
  }

  /// The next free slot (QUARRY_DESCRIBE takes one for each type).
  static std::size_t nextSlot();

 private:
  bool learnIsA(const ComponentType& other, const Component& sample) const;
  std::unique_ptr<detail::KindAnswers> kinds_ = std::make_unique<detail::KindAnswers>();
};

/// Every described component type, by name (filled by QUARRY_DESCRIBE at start-up).
class ComponentRegistry {
 public:
  static ComponentRegistry& instance();
  void add(const ComponentType& t);
  const ComponentType* find(std::string_view name) const;
  const std::vector<const ComponentType*>& all() const { return types_; }

 private:
  std::vector<const ComponentType*> types_;
};

/// Game statics that a new run must start from afresh; each module registers a reset.
class StaticResets {
 public:
  static StaticResets& instance();
  void add(std::function<void()> reset) { resets_.push_back(std::move(reset)); }
  void runAll() const {
    for (const auto& r : resets_) r();
  }

 private:
  std::vector<std::function<void()>> resets_;
};

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {
  using Element = T;
};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};

template <class M>
constexpr FieldKind kindOf() {
  if constexpr (std::is_same_v<M, bool>)
    return FieldKind::Bool;
  else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>)
    return FieldKind::Int;
  else if constexpr (std::is_floating_point_v<M>)
    return FieldKind::Float;
  else if constexpr (std::is_same_v<M, std::string>)
    return FieldKind::String;
  else if constexpr (std::is_same_v<M, Vec2>)
    return FieldKind::Vec2;
  else if constexpr (std::is_same_v<M, Vec3>)
    return FieldKind::Vec3;
  else if constexpr (std::is_same_v<M, Color>)
    return FieldKind::Color;
  else if constexpr (std::is_same_v<M, const Template*>)
    return FieldKind::Template;
  else if constexpr (std::is_same_v<M, const AudioClip*>)
    return FieldKind::Clip;
  else if constexpr (std::is_same_v<M, const AnimatorController*>)
    return FieldKind::Controller;
  else if constexpr (std::is_same_v<M, Event>)
    return FieldKind::Calls;
  else if constexpr (IsRef<M>::value) {
    using T = typename IsRef<M>::Target;
    if constexpr (std::is_same_v<T, SceneObject>)
      return FieldKind::Object;
    else if constexpr (std::is_same_v<T, quarry::Transform>)
      return FieldKind::Transform;
    else
      return FieldKind::Component;
  } else {
    static_assert(sizeof(M) == 0, "field type cannot be set from a scene");
  }
}

/// Converts a loaded value into a member value (scalars and references).
template <class M>
M convertField(const FieldValue& fv);

template <class M>
void assignField(M& member, const FieldValue& fv) {
  if constexpr (IsVector<M>::value) {
    using E = typename IsVector<M>::Element;
    member.clear();
    for (const auto& e : std::get<FieldValue::Array>(fv.v)) member.push_back(convertField<E>(e));
  } else {
    member = convertField<M>(fv);
  }
}

}  // namespace detail

/// Fills one ComponentType; used inside QUARRY_DESCRIBE.
template <class C>
class Describer {
 public:
  explicit Describer(ComponentType& t) : type_(t) {}

  template <class M>
  void field(std::string name, M C::*member) {
    FieldDesc f;
    f.name = std::move(name);
    using Elem = typename detail::IsVector<M>::Element;  // M itself unless a vector
    f.isArray = detail::IsVector<M>::value;
    f.kind = detail::kindOf<Elem>();
    if constexpr (detail::IsRef<Elem>::value) {
      using T = typename detail::IsRef<Elem>::Target;
      if constexpr (std::is_base_of_v<Component, T>) {
        f.componentType = T::staticType().name;
        f.pickComponent = [](SceneObject& o) -> Component* { return pickOf<T>(o); };
      }
    }
    f.set = [member](Component& c, const FieldValue& v) {
      detail::assignField(static_cast<C&>(c).*member, v);
    };
    type_.fields.push_back(std::move(f));
  }

  void operation(std::string name, void (C::*fn)()) {
    type_.operations.push_back(
        {std::move(name), ArgKind::None,
         [fn](Component& c, const OperationArg&) { (static_cast<C&>(c).*fn)(); }});
  }
  void operation(std::string name, void (C::*fn)(int)) {
    type_.operations.push_back(
        {std::move(name), ArgKind::Int, [fn](Component& c, const OperationArg& a) {
           (static_cast<C&>(c).*fn)(std::get<int>(a));
         }});
  }
  void operation(std::string name, void (C::*fn)(float)) {
    type_.operations.push_back(
        {std::move(name), ArgKind::Float, [fn](Component& c, const OperationArg& a) {
           (static_cast<C&>(c).*fn)(std::get<float>(a));
         }});
  }
  void operation(std::string name, void (C::*fn)(std::string)) {
    type_.operations.push_back(
        {std::move(name), ArgKind::String, [fn](Component& c, const OperationArg& a) {
           (static_cast<C&>(c).*fn)(std::get<std::string>(a));
         }});
  }
  void operation(std::string name, void (C::*fn)(const std::string&)) {
    type_.operations.push_back(
        {std::move(name), ArgKind::String, [fn](Component& c, const OperationArg& a) {
           (static_cast<C&>(c).*fn)(std::get<std::string>(a));
         }});
  }

 private:
  template <class T>
  static Component* pickOf(SceneObject& o);
  ComponentType& type_;
};

}  // namespace quarry

/// In a component class body: declares its description and type accessor.
#define QUARRY_COMPONENT(Type)                                    \
 public:                                                          \
  using QuarryDescribedClass = Type;                              \
  static const ::quarry::ComponentType& staticType();             \
  const ::quarry::ComponentType& componentType() const override { \
    return staticType();                                          \
  }                                                               \
  static void describe(::quarry::Describer<Type>& d);             \
                                                                  \
 private:

/// In the component's .cpp: defines the type and registers it; the body fills `d`.
#define QUARRY_DESCRIBE(Type)                                                      \
  const ::quarry::ComponentType& Type::staticType() {                              \
    static const ::quarry::ComponentType t = [] {                                  \
      ::quarry::ComponentType ct;                                                  \
      ct.name = #Type;                                                             \
      ct.create = [] { return std::unique_ptr<::quarry::Component>(new Type()); }; \
      ct.cls = &typeid(Type);                                                      \
      ct.holds = [](const ::quarry::Component& c) {                                \
        return dynamic_cast<const Type*>(&c) != nullptr;                           \
      };                                                                           \
      ct.slot = ::quarry::ComponentType::nextSlot();                               \
      ::quarry::Describer<Type> d(ct);                                             \
      Type::describe(d);                                                           \
      return ct;                                                                   \
    }();                                                                           \
    return t;                                                                      \
  }                                                                                \
  namespace {                                                                      \
  const bool kRegistered_##Type = [] {                                             \
    ::quarry::ComponentRegistry::instance().add(Type::staticType());               \
    return true;                                                                   \
  }();                                                                             \
  }                                                                                \
  void Type::describe([[maybe_unused]] ::quarry::Describer<Type>& d)

/// In a .cpp: registers a reset of game statics, run when each Application starts.
#define QUARRY_STATIC_RESET(Name)                                \
  static void quarryReset_##Name();                              \
  namespace {                                                    \
  const bool kResetRegistered_##Name = [] {                      \
    ::quarry::StaticResets::instance().add(&quarryReset_##Name); \
    return true;                                                 \
  }();                                                           \
  }                                                              \
  static void quarryReset_##Name()
