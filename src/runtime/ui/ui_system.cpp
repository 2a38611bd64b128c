#include "runtime/ui/ui_system.h"

#include <algorithm>
#include <functional>

#include "runtime/core/access.h"
#include "runtime/core/world.h"

namespace quarry {

namespace {

const Canvas* canvasOf(const SceneObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (const auto* c = t->object().getComponent<Canvas>()) return c;
  return nullptr;
}

bool catchesHits(const SceneObject& o) {
  if (const auto* img = o.getComponent<Image>(); img && img->enabled() && img->raycastTarget) return true;
  if (const auto* b = o.getComponent<Button>(); b && b->enabled()) return true;
  if (const auto* s = o.getComponent<Slider>(); s && s->enabled()) return true;
  return false;
}

template <class T>
T* nearest(SceneObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (auto* c = t->object().getComponent<T>()) return c;
  return nullptr;
}

}  // namespace

void UiSystem::install(World& world) {
  if (installed_) return;
  installed_ = true;
  world.addInputStage([this] { dispatch(); });
}

UiRect UiSystem::rectOf(const SceneObject& o) const {
  const UiRect canvas{{0.0f, 0.0f}, {kWidth, kHeight}};
  const UIRect* r = o.getComponent<UIRect>();
  if (!r || o.getComponent<Canvas>()) return canvas;
  const Transform* p = o.transform().parent();
  const UiRect parent = p ? rectOf(p->object()) : canvas;
  const Vec2 ps = parent.size();
  const Vec2 aMin = parent.min + r->anchorMin * ps;
  const Vec2 aMax = parent.min + r->anchorMax * ps;
  const Vec2 size = (aMax - aMin) + r->size;
  const Vec2 pivot = aMin + (aMax - aMin) * r->pivot + r->position;
  UiRect out;
  out.min = pivot - size * r->pivot;
  out.max = out.min + size;
  return out;
}

std::vector<SceneObject*> UiSystem::drawOrder() const {
  std::vector<SceneObject*> roots;
  World* w = World::current();
  if (!w) return roots;
  for (SceneObject* o : w->objects())
    if (o->activeInHierarchy() && o->getComponent<Canvas>() &&
        !(o->transform().parent() && canvasOf(o->transform().parent()->object())))
      roots.push_back(o);
  std::stable_sort(roots.begin(), roots.end(), [](SceneObject* a, SceneObject* b) {
    return a->getComponent<Canvas>()->sortOrder < b->getComponent<Canvas>()->sortOrder;
  });
  std::vector<SceneObject*> out;
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    out.push_back(&o);
    for (int i = 0; i < o.transform().childCount(); ++i) walk(o.transform().child(i).object());
  };
  for (SceneObject* r : roots) walk(*r);
  return out;
}

SceneObject* UiSystem::hitTest(Vec2 p) const {
  const auto order = drawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->getComponent<UIRect>() && catchesHits(**it) && rectOf(**it).contains(p)) return *it;
  return nullptr;
}

void UiSystem::pointerDown(int id, Vec2 p) { queue_.push_back({Event::Kind::Down, id, p}); }
void UiSystem::pointerMove(int id, Vec2 p) { queue_.push_back({Event::Kind::Move, id, p}); }
void UiSystem::pointerUp(int id, Vec2 p) { queue_.push_back({Event::Kind::Up, id, p}); }

void UiSystem::dragTo(Slider& s, Vec2 p) const {
  const UiRect r = rectOf(s.object());
  const Vec2 size = glm::max(r.size(), Vec2(1.0f));
  float n = 0.0f;
  switch (s.direction) {
    case Slider::Direction::LeftToRight: n = (p.x - r.min.x) / size.x; break;
    case Slider::Direction::RightToLeft: n = (r.max.x - p.x) / size.x; break;
    case Slider::Direction::BottomToTop: n = (p.y - r.min.y) / size.y; break;
    case Slider::Direction::TopToBottom: n = (r.max.y - p.y) / size.y; break;
  }
  s.setNormalizedValue(std::clamp(n, 0.0f, 1.0f));
}

void UiSystem::dispatch() {
  auto events = std::move(queue_);
  queue_.clear();
  for (const Event& e : events) {
    Pointer& ptr = pointers_[e.id];
    ptr.pos = e.pos;
    switch (e.kind) {
      case Event::Kind::Down: {
        SceneObject* hit = hitTest(e.pos);
        if (Slider* s = nearest<Slider>(hit); s && s->interactable && s->isActiveAndEnabled()) {
          ptr.slider = s;
          dragTo(*s, e.pos);
        } else if (Button* b = nearest<Button>(hit); b && b->interactable() && b->isActiveAndEnabled()) {
          ptr.button = b;
          detail::Access::setHeld(*b, true);
          b->onPress.invoke();
        }
        break;
      }
      case Event::Kind::Move:
        if (Slider* s = ptr.slider.get(); s && s->isActiveAndEnabled()) dragTo(*s, e.pos);
        break;
      case Event::Kind::Up: {
        if (Button* b = ptr.button.get()) {
          detail::Access::setHeld(*b, false);
          b->onRelease.invoke();
          if (b->interactable() && b->isActiveAndEnabled() && nearest<Button>(hitTest(e.pos)) == b)
            b->onClick.invoke();
        }
        pointers_.erase(e.id);
        break;
      }
    }
  }
}

int UiSystem::fingerFor(const SceneObject& widget) {
  auto [it, fresh] = fingers_.try_emplace(widget.creationNumber(), nextFinger_);
  if (fresh) ++nextFinger_;
  return it->second;
}

void UiSystem::click(const SceneObject& widget) {
  if (World* w = World::current()) install(*w);
  const int id = nextFinger_++;
  const Vec2 c = rectOf(widget).center();
  pointerDown(id, c);
  pointerUp(id, c);
}

void UiSystem::press(const SceneObject& widget) {
  if (World* w = World::current()) install(*w);
  pointerDown(fingerFor(widget), rectOf(widget).center());
}

void UiSystem::release(const SceneObject& widget) {
  auto it = fingers_.find(widget.creationNumber());
  if (it == fingers_.end()) return;
  pointerUp(it->second, rectOf(widget).center());
  fingers_.erase(it);
}

Vec2 UiSystem::sliderPoint(const Slider& s, float n) const {
  const UiRect r = rectOf(s.object());
  n = std::clamp(n, 0.0f, 1.0f);
  switch (s.direction) {
    case Slider::Direction::LeftToRight: return {r.min.x + n * r.size().x, r.center().y};
    case Slider::Direction::RightToLeft: return {r.max.x - n * r.size().x, r.center().y};
    case Slider::Direction::BottomToTop: return {r.center().x, r.min.y + n * r.size().y};
    case Slider::Direction::TopToBottom: return {r.center().x, r.max.y - n * r.size().y};
  }
  return r.center();
}

void UiSystem::dragSlider(const Slider& s, float normalized) {
  if (World* w = World::current()) install(*w);
  const bool held = fingers_.count(s.object().creationNumber()) > 0;
  const int id = fingerFor(s.object());
  if (held) pointerMove(id, sliderPoint(s, normalized));
  else pointerDown(id, sliderPoint(s, normalized));
}

void UiSystem::releaseSlider(const Slider& s) {
  auto it = fingers_.find(s.object().creationNumber());
  if (it == fingers_.end()) return;
  pointerUp(it->second, sliderPoint(s, s.normalizedValue()));
  fingers_.erase(it);
}

}  // namespace quarry
