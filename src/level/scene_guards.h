// SPDX-License-Identifier: MIT
#pragma once
// Small helpers of the level flow for references that may be empty: a missing panel,
// image, singleton or component costs one error line naming it, and the caller's
// operation goes on with its other steps instead of crashing.

#include <string>
#include <string_view>

#include "platform/engine.h"

namespace quarry::guard {

/// Logs "<where>: no <what>, step skipped".
inline void missing(std::string_view where, std::string_view what) {
  std::string line(where);
  line += ": no ";
  line += what;
  line += ", step skipped";
  log::error(line);
}

/// The target of `r`, or nullptr after logging that it is missing.
template <class T>
T* need(const Ref<T>& r, std::string_view where, std::string_view what) {
  T* p = r.get();
  if (!p) missing(where, what);
  return p;
}

/// `p` itself, or nullptr after logging that it is missing.
template <class T>
T* need(T* p, std::string_view where, std::string_view what) {
  if (!p) missing(where, what);
  return p;
}

/// Logs the error `line` the first time it is reported for `owner`'s object in the run:
/// a reference missing on a path that runs every frame or physics step says so once.
void errorOnce(const Component& owner, std::string_view line);

/// need(), the missing reference logged once per object of `owner`.
template <class T>
T* needOnce(const Ref<T>& r, const Component& owner, std::string_view where,
            std::string_view what) {
  T* p = r.get();
  if (!p) errorOnce(owner, std::string(where) + ": no " + std::string(what) + ", step skipped");
  return p;
}

inline void setActive(const Ref<SceneObject>& o, bool on, std::string_view where,
                      std::string_view what) {
  if (SceneObject* p = need(o, where, what)) p->setActive(on);
}

/// Shows or hides the object that carries a widget.
template <class W>
void setObjectActive(const Ref<W>& w, bool on, std::string_view where, std::string_view what) {
  if (W* p = need(w, where, what)) p->object().setActive(on);
}

inline void setFill(const Ref<Image>& img, float amount, std::string_view where,
                    std::string_view what) {
  if (Image* p = need(img, where, what)) p->setFillAmount(amount);
}

inline void setImageEnabled(const Ref<Image>& img, bool on, std::string_view where,
                            std::string_view what) {
  if (Image* p = need(img, where, what)) p->setEnabled(on);
}

inline void setText(const Ref<Text>& t, std::string s, std::string_view where,
                    std::string_view what) {
  if (Text* p = need(t, where, what)) p->setText(std::move(s));
}

/// Child `index` of `o`'s transform, or nullptr (logged) when `o` or the child is missing.
inline SceneObject* child(const Ref<SceneObject>& o, int index, std::string_view where,
                          std::string_view what) {
  SceneObject* p = need(o, where, what);
  if (!p) return nullptr;
  if (index < 0 || index >= p->transform().childCount()) {
    missing(where, std::string(what) + " child " + std::to_string(index));
    return nullptr;
  }
  return &p->transform().child(index).object();
}

inline void setChildActive(const Ref<SceneObject>& o, int index, bool on, std::string_view where,
                           std::string_view what) {
  if (SceneObject* c = child(o, index, where, what)) c->setActive(on);
}

}  // namespace quarry::guard
