// SPDX-License-Identifier: MIT
#include "runtime/ui/ui_system.h"

#include <algorithm>

#include "runtime/core/access.h"
#include "runtime/core/input_state.h"
#include "runtime/core/input_tap.h"
#include "runtime/core/world.h"
#include "runtime/ui/key_controls.h"

namespace quarry {

namespace {

bool acceptsInput(const Button& b) {
  return b.interactable() && b.isActiveAndEnabled();
}
bool acceptsInput(const Slider& s) {
  return s.interactable && s.isActiveAndEnabled();
}

// The widget that handles a hit on `o`: the nearest Button or Slider at or above it.
struct Handler {
  Button* button = nullptr;
  Slider* slider = nullptr;
};
// Climbs from the hit, so a press on a picture inside a button counts for the button. The canvas
// object itself is still looked at, but nothing above it: a widget outside a nested canvas does
// not take that canvas's hits.
Handler handlerOf(SceneObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
    SceneObject& at = t->object();
    Handler h{at.getComponent<Button>(), at.getComponent<Slider>()};
    if (h.button || h.slider) return h;
    if (at.getComponent<Canvas>()) break;
  }
  return {};
}

ui::Rect canvasRect(const SceneObject& o) {
  return ui::layoutOf(o).value_or(ui::Rect{});
}

}  // namespace

// The stage captures `this`, so the object must stay at its address while the world runs its
// stages.
UiSystem::UiSystem() : world_(World::current()) {
  if (world_) world_->addInputStage([this] { dispatch(); });
}

UiSystem& UiSystem::current() {
  return World::current()->service<UiSystem>();
}

void UiSystem::dispatch() {
  // Goes first, so that an up queued for a button hidden since the last frame finds no button and
  // sends it no onRelease.
  dropLostPresses();
  // The keys press their buttons through the same pointer path, in this frame.
  KeyShortcut::dispatch(*world_, world_->service<InputState>());
  // Handlers may queue more (a helper called from a click): those wait for the next frame.
  std::vector<PointerEvent> events;
  // The swap also keeps the loop below valid: post() may grow queue_ while a handler runs, but not
  // `events`.
  events.swap(queue_);
  if (InputTap* tap = world_->inputTap()) tap->pointerEvents(events);
  for (const PointerEvent& e : events) {
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        down(e.pointer, e.position);
        break;
      case PointerEvent::Kind::Move:
        move(e.pointer, e.position);
        break;
      case PointerEvent::Kind::Up:
        up(e.pointer, e.position);
        break;
    }
  }
}

// With several fingers on one button, the lowest pointer id answers.
std::optional<Vec2> UiSystem::heldAt(const Button& button) const {
  for (const auto& [id, st] : pointers_)
    if (st.button.get() == &button) return st.at;
  return std::nullopt;
}

void UiSystem::down(int pointer, Vec2 p) {
  // A second down without an up: the first one ends where the finger went down again.
  if (isDown(pointer)) up(pointer, p);
  PointerState& st = pointers_[pointer];
  SceneObject* hit = ui::hitTest(*world_, p);
  st.onView = hit == nullptr;
  st.at = p;
  const Handler h = handlerOf(hit);
  if (h.button) {
    if (!acceptsInput(*h.button)) return;
    st.button = Ref<Button>(h.button);
    detail::Access::setHeld(*h.button, true);
    ++buttonPresses_;
    h.button->onPress.invoke();
  } else if (h.slider) {
    if (!acceptsInput(*h.slider)) return;
    st.slider = Ref<Slider>(h.slider);
    ++sliderGrabs_;
    h.slider->setNormalizedValue(ui::sliderValueAt(*h.slider, p));
  }
}

void UiSystem::move(int pointer, Vec2 p) {
  auto it = pointers_.find(pointer);
  if (it == pointers_.end()) return;
  // Adds the step since the last event, so `at` must be updated after it: from (100, 50) to (130,
  // 40) adds (30, -10).
  if (it->second.onView) viewDrag_ += p - it->second.at;
  it->second.at = p;
  // A slider that stops accepting input in mid-drag stays put but is not let go; it follows again
  // once it accepts input.
  if (Slider* s = it->second.slider.get(); s && acceptsInput(*s))
    s->setNormalizedValue(ui::sliderValueAt(*s, p));
}

void UiSystem::up(int pointer, Vec2 p) {
  auto it = pointers_.find(pointer);
  if (it == pointers_.end()) return;
  // Copied and erased before any handler runs, so handlers find this pointer up already and can
  // change pointers_ without harm to this state.
  const PointerState st = it->second;
  pointers_.erase(it);
  if (Slider* s = st.slider.get(); s && acceptsInput(*s))
    s->setNormalizedValue(ui::sliderValueAt(*s, p));
  Button* b = st.button.get();
  if (!b) return;
  // Comes before the input check: a button made non-interactable while held must still lose its
  // held state, though it gets no events.
  releaseHeld(*b, pointer);
  if (!acceptsInput(*b)) return;
  b->onRelease.invoke();
  // The release handlers may have changed the scene: look again, and ask again.
  b = st.button.get();
  if (b && acceptsInput(*b) && handlerOf(ui::hitTest(*world_, p)).button == b) b->onClick.invoke();
}

namespace {
// Applies the choice down() makes, without pressing: a Button goes before a Slider on the same
// object, and a widget that refuses input yields nullptr.
SceneObject* answering(SceneObject* hit) {
  const Handler h = handlerOf(hit);
  if (h.button) return acceptsInput(*h.button) ? &h.button->object() : nullptr;
  if (h.slider) return acceptsInput(*h.slider) ? &h.slider->object() : nullptr;
  return nullptr;
}
}  // namespace

SceneObject* UiSystem::widgetAt(Vec2 p) const {
  return answering(ui::hitTest(*world_, p));
}

SceneObject* UiSystem::widgetAt(const std::vector<ui::Element>& order, Vec2 p) {
  return answering(ui::hitTest(order, p));
}

std::vector<UiSystem::OnScreen> UiSystem::widgetsOnScreen() const {
  const std::vector<ui::Element> order = ui::drawOrder(*world_);
  std::vector<OnScreen> out;
  for (const ui::Element& e : order) {
    SceneObject& o = *e.object;
    if (o.isPendingDestroy() || (!o.getComponent<Button>() && !o.getComponent<Slider>())) continue;
    OnScreen w{&o, e.rect, false, ui::hitTest(order, e.rect.center())};
    // A hit on a part of the widget counts too, since answering() climbs to the widget.
    w.reachable = answering(w.hit) == &o;
    out.push_back(w);
  }
  return out;
}

bool UiSystem::heldByAnother(const Button& b, int pointer) const {
  for (const auto& [id, st] : pointers_)
    if (id != pointer && st.button.get() == &b) return true;
  return false;
}

// With two fingers on one button, the first up leaves it held and the second lets it go.
void UiSystem::releaseHeld(Button& b, int pointer) {
  if (!heldByAnother(b, pointer)) detail::Access::setHeld(b, false);
}

void UiSystem::dropLostPresses() {
  // A held button that was switched off or hidden lets go (no events: it cannot hear).
  for (auto& [id, st] : pointers_) {
    Button* b = st.button.get();
    if (!b || b->isActiveAndEnabled()) continue;
    // Cleared before the check, so when several pointers hold the button, the last one cleared
    // switches held off.
    st.button = {};
    if (!heldByAnother(*b, id)) detail::Access::setHeld(*b, false);
  }
}

// --- Helpers ----------------------------------------------------------------------------

Vec2 UiSystem::centreOf(SceneObject& widget, const char* helper) const {
  if (!widget.activeInHierarchy())
    log::warning(std::string("ui: ") + helper + " on the inactive \"" + widget.name() +
                 "\": nothing there to hit");
  return ui::rectOf(widget).center();
}

void UiSystem::click(SceneObject& widget) {
  const Vec2 c = centreOf(widget, "click");
  // Each helper call takes a new id, so it cannot end another pointer's press. Down and up arrive
  // in the same input stage.
  const int id = nextHelperPointer_++;
  pointerDown(id, c);
  pointerUp(id, c);
}

void UiSystem::press(SceneObject& widget) {
  const Vec2 c = centreOf(widget, "press");
  const int id = nextHelperPointer_++;
  helperPresses_[widget.creationNumber()] = id;
  pointerDown(id, c);
}

void UiSystem::release(SceneObject& widget) {
  auto it = helperPresses_.find(widget.creationNumber());
  if (it == helperPresses_.end()) {
    log::warning("ui: release of \"" + widget.name() + "\", which no press() holds");
    return;
  }
  const int id = it->second;
  helperPresses_.erase(it);
  // Measured again, so the up follows a widget that has moved since press().
  pointerUp(id, ui::rectOf(widget).center());
}

void UiSystem::dragSlider(Slider& slider, float normalizedValue) {
  if (!slider.object().activeInHierarchy())
    log::warning("ui: dragSlider on the inactive \"" + slider.object().name() + "\"");
  const int id = nextHelperPointer_++;
  // Taken where the handle is now, so the value does not jump before the drag.
  pointerDown(id, ui::sliderPoint(slider, slider.normalizedValue()));
  const Vec2 to = ui::sliderPoint(slider, std::clamp(normalizedValue, 0.0f, 1.0f));
  pointerMove(id, to);
  pointerUp(id, to);
}

// --- Free functions -----------------------------------------------------------------------

namespace ui {

Rect rectOf(SceneObject& o) {
  const std::optional<Rect> r = layoutOf(o);
  if (!r) log::warning("ui: \"" + o.name() + "\" is under no canvas; it has no rect");
  return r.value_or(Rect{});
}

void click(SceneObject& widget) {
  UiSystem::current().click(widget);
}
void press(SceneObject& widget) {
  UiSystem::current().press(widget);
}
void release(SceneObject& widget) {
  UiSystem::current().release(widget);
}
void dragSlider(Slider& slider, float normalizedValue) {
  UiSystem::current().dragSlider(slider, normalizedValue);
}

// The inverse of sliderValueAt(). For a rect from x 100 to 300, n = 0.25 gives x = 150 left to
// right and 250 right to left. n is not clamped here.
Vec2 sliderPoint(const Slider& slider, float n) {
  const Rect r = canvasRect(slider.object());
  const Vec2 c = r.center();
  const Vec2 size = r.size();
  switch (slider.direction) {
    case Slider::Direction::LeftToRight:
      return {r.min.x + n * size.x, c.y};
    case Slider::Direction::RightToLeft:
      return {r.max.x - n * size.x, c.y};
    case Slider::Direction::BottomToTop:
      return {c.x, r.min.y + n * size.y};
    case Slider::Direction::TopToBottom:
      return {c.x, r.max.y - n * size.y};
  }
  return c;
}

float sliderValueAt(const Slider& slider, Vec2 p) {
  const Rect r = canvasRect(slider.object());
  const Vec2 size = r.size();
  float n = 0.0f;
  switch (slider.direction) {
    case Slider::Direction::LeftToRight:
      // A rect without width, as for a slider under no canvas, gives 0 instead of a division by
      // zero.
      n = size.x > 0 ? (p.x - r.min.x) / size.x : 0.0f;
      break;
    case Slider::Direction::RightToLeft:
      n = size.x > 0 ? (r.max.x - p.x) / size.x : 0.0f;
      break;
    case Slider::Direction::BottomToTop:
      n = size.y > 0 ? (p.y - r.min.y) / size.y : 0.0f;
      break;
    case Slider::Direction::TopToBottom:
      n = size.y > 0 ? (r.max.y - p.y) / size.y : 0.0f;
      break;
  }
  // A pointer dragged past the end holds the end value: on x 100..300, a pointer at 350 gives
  // 1.25, clamped to 1.
  return std::clamp(n, 0.0f, 1.0f);
}

}  // namespace ui

}  // namespace quarry
