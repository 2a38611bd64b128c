/*
 * Turns queued pointer events into button and slider actions in the world's input stage. A press
 * finds the topmost widget that catches the pointer, then the nearest usable slider on it or its
 * parents, or failing that a button, and stores the result as a capture for that pointer id. Moves
 * and the release act through this capture, so a drag goes on outside the slider's rectangle.
 */
#include "frontend/ui_pointer.h"

#include <algorithm>

#include "runtime/core/access.h"
#include "runtime/core/world.h"

namespace quarry::frontend {

namespace {

struct Hit {
  SceneObject* object = nullptr;
  CanvasRect rect;
};

bool catchesPointer(const SceneObject& o) {
  if (const Image* i = o.getComponent<Image>(); i && i->enabled() && i->raycastTarget) return true;
  if (const Button* b = o.getComponent<Button>(); b && b->enabled()) return true;
  if (const Slider* s = o.getComponent<Slider>(); s && s->enabled()) return true;
  return false;
}

/// The topmost widget under `p` (drawn last).
Hit topmostAt(World& world, Vec2 p) {
  Hit hit;
  forEachWidget(world, [&](SceneObject& o, const CanvasRect& r) {
    if (r.contains(p) && catchesPointer(o)) hit = {&o, r};
  });
  return hit;
}

// Starts at the object itself and climbs its parents, so a press on an image inside a button
// reaches the button.
template <class T>
T* nearest(SceneObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (T* c = t->object().getComponent<T>(); c && c->enabled()) return c;
  return nullptr;
}

CanvasRect rectOfObject(World& world, const SceneObject& target) {
  CanvasRect found;
  forEachWidget(world, [&](SceneObject& o, const CanvasRect& r) {
    if (&o == &target) found = r;
  });
  return found;
}

void dragSlider(Slider& s, const CanvasRect& r, Vec2 p) {
  // At least 1 per side, so a collapsed rectangle cannot divide by zero. With x from 100 to 300, a
  // press at 150 gives 0.25 left to right and 0.75 right to left.
  const Vec2 size = glm::max(r.size(), Vec2{1.0f});
  float n = 0.0f;
  switch (s.direction) {
    case Slider::Direction::LeftToRight: n = (p.x - r.min.x) / size.x; break;
    case Slider::Direction::RightToLeft: n = (r.max.x - p.x) / size.x; break;
    case Slider::Direction::BottomToTop: n = (p.y - r.min.y) / size.y; break;
    case Slider::Direction::TopToBottom: n = (r.max.y - p.y) / size.y; break;
  }
  s.setNormalizedValue(std::clamp(n, 0.0f, 1.0f));
}

bool live(const Component* c) { return c && c->isActiveAndEnabled(); }

}  // namespace

PointerQueue& PointerQueue::of(World& world) {
  PointerQueue& q = world.service<PointerQueue>();
  if (!q.registered_) {
    q.registered_ = true;
    world.addInputStage([&world, &q] { q.dispatch(world); });
  }
  return q;
}

PointerQueue::Capture* PointerQueue::captureOf(int pointer) {
  auto it = std::find_if(captures_.begin(), captures_.end(), [&](const Capture& c) { return c.pointer == pointer; });
  return it == captures_.end() ? nullptr : &*it;
}

void PointerQueue::dispatch(World& world) {
  // Taken out before the loop, so an event pushed by a button's callback waits for the next
  // dispatch and does not alter the list being walked.
  const auto events = std::move(pending_);
  pending_.clear();
  for (const auto& e : events) {
    switch (e.kind) {
      case PointerEvent::Kind::Down: down(world, e); break;
      case PointerEvent::Kind::Move: move(world, e); break;
      case PointerEvent::Kind::Up: up(world, e); break;
    }
  }
}

void PointerQueue::down(World& world, const PointerEvent& e) {
  // A second press without a release first ends the old one at the new position, which keeps one
  // capture per pointer.
  if (captureOf(e.pointer)) up(world, {PointerEvent::Kind::Up, e.pointer, e.canvas});
  const Hit hit = topmostAt(world, e.canvas);
  Capture c{e.pointer, {}, {}};
  if (Slider* s = nearest<Slider>(hit.object); s && s->interactable) {
    c.slider = s;
    dragSlider(*s, rectOfObject(world, s->object()), e.canvas);
  } else if (Button* b = nearest<Button>(hit.object); b && b->interactable()) {
    c.button = b;
    detail::Access::setHeld(*b, true);
    b->onPress.invoke();
  }
  // Stored even when nothing was hit; the empty capture makes later moves and the release do
  // nothing.
  captures_.push_back(c);
}

void PointerQueue::move(World& world, const PointerEvent& e) {
  Capture* c = captureOf(e.pointer);
  if (!c) return;
  if (Slider* s = c->slider.get(); live(s) && s->interactable)
    dragSlider(*s, rectOfObject(world, s->object()), e.canvas);
}

void PointerQueue::up(World& world, const PointerEvent& e) {
  Capture* c = captureOf(e.pointer);
  if (!c) return;
  // Copied because the erase invalidates c, and erased before the callbacks run.
  const Capture done = *c;
  captures_.erase(captures_.begin() + (c - captures_.data()));
  Button* b = done.button.get();
  if (!b) return;
  detail::Access::setHeld(*b, false);
  b->onRelease.invoke();
  // A click: released over the button that took the press, while it still takes input.
  if (live(b) && b->interactable() && nearest<Button>(topmostAt(world, e.canvas).object) == b)
    b->onClick.invoke();
}

}  // namespace quarry::frontend
