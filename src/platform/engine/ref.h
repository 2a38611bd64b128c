// SPDX-License-Identifier: MIT
#pragma once
// Ref<T>: a handle to a scene object or component that reads as empty once its
// target is destroyed. Keep Refs across frames; keep raw pointers only within a call.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace quarry {

class SceneObject;
class Transform;
class Component;

/// Slot index plus generation; generation 0 means empty.
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

namespace detail {
/// The live pointer behind a handle, or nullptr when it was released (runtime/core).
void* resolveHandle(Handle h);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target);  // NOLINT: implicit, like a pointer
  Ref(T& target) : Ref(&target) {}

  /// The target, or nullptr once it is destroyed (or was never set).
  T* get() const;
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferencing an empty Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  void reset() { handle_ = {}; }
  Handle handle() const { return handle_; }
  bool operator==(const Ref& o) const { return handle_ == o.handle_; }

 private:
  Handle handle_;
};

}  // namespace quarry
