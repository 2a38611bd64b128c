// SPDX-License-Identifier: MIT
#include "runtime/ui/ui_layout.h"

#include <algorithm>

#include "runtime/core/world.h"

namespace quarry::ui {

namespace {

// Where an object's own coordinates land on the canvas: canvas = origin + scale * local.
// `local` is the object's rect in its own coordinates (its pivot at 0).
struct Frame {
  Vec2 origin{0.0f};
  Vec2 scale{1.0f};
  Rect local{{0.0f, 0.0f}, {kCanvasWidth, kCanvasHeight}};

  // A negative scale swaps the corners: local 0..100 at scale -1 gives 0 and -100, and
  // Rect::contains() needs them back in order.
  Rect onCanvas() const {
    const Vec2 a = origin + scale * local.min;
    const Vec2 b = origin + scale * local.max;
    return {glm::min(a, b), glm::max(a, b)};
  }
};

// Example: in the root's 1280 x 720, anchors and pivot at 0.5, size 200 x 100 and position (0, 50)
// put the pivot at (640, 410); local becomes (-100, -50)..(100, 50), so at scale 1 the rect is
// (540, 360)..(740, 460).
Frame childFrame(const Frame& parent, const SceneObject& child) {
  const UIRect* r = child.getComponent<UIRect>();
  if (!r) return parent;
  const Rect& p = parent.local;
  const Vec2 anchorMin = p.min + r->anchorMin * p.size();
  const Vec2 span = (p.min + r->anchorMax * p.size()) - anchorMin;
  const Vec2 size = span + r->size;
  const Vec2 pivotPoint = anchorMin + span * r->pivot + r->position;
  const Vec3 s = child.transform().localScale();
  Frame f;
  // The pivot point is in the parent's coordinates, so only the parent's scale moves it; the
  // child's own scale then works about that point.
  f.origin = parent.origin + parent.scale * pivotPoint;
  f.scale = parent.scale * Vec2(s.x, s.y);
  f.local = {-r->pivot * size, (Vec2(1.0f) - r->pivot) * size};
  return f;
}

bool isCanvas(const SceneObject& o) {
  return o.getComponent<Canvas>() != nullptr;
}

// The latest shownNumber of `o` and of what is shown under it.
std::uint64_t lastShown(const SceneObject& o) {
  std::uint64_t n = o.shownNumber();
  const Transform& t = o.transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (const SceneObject& c = t.child(i).object(); c.activeInHierarchy())
      n = std::max(n, lastShown(c));
  return n;
}

// The active children of `o` that this canvas lays out, back to front.
std::vector<SceneObject*> childrenInOrder(const SceneObject& o) {
  struct Entry {
    SceneObject* object;
    int sortOrder;
    std::uint64_t shown;  // 0 for siblings that are not raised
  };
  std::vector<Entry> kids;
  bool ordered = false;
  const Transform& t = o.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    SceneObject& c = t.child(i).object();
    // A canvas further down is a root of its own, drawn in its own turn.
    if (!c.activeInHierarchy() || isCanvas(c)) continue;
    Entry e{&c, 0, 0};
    if (const UIRect* r = c.getComponent<UIRect>()) {
      // A covered object leaves the list with all that is under it, though it stays active;
      // layoutOf() still gives it a rect.
      if (r->covered()) continue;
      e.sortOrder = r->sortOrder;
      if (r->raiseWhenShown) e.shown = lastShown(c);
      ordered = ordered || e.sortOrder != 0 || r->raiseWhenShown;
    }
    kids.push_back(e);
  }
  if (ordered)
    std::stable_sort(kids.begin(), kids.end(), [](const Entry& a, const Entry& b) {
      return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.shown < b.shown;
    });
  std::vector<SceneObject*> out;
  out.reserve(kids.size());
  for (const Entry& e : kids) out.push_back(e.object);
  return out;
}

void collect(SceneObject& o, const Frame& f, const Canvas* canvas, bool pressThrough,
             std::vector<Element>& out) {
  const UIRect* r = o.getComponent<UIRect>();
  if (r && r->pressThrough) pressThrough = true;
  // Pushed before its children, so they lie in front. pressThrough is a copy that carries down to
  // them and not to siblings; modal marks this element alone.
  out.push_back({&o, f.onCanvas(), canvas, pressThrough, r && r->modal});
  for (SceneObject* c : childrenInOrder(o))
    collect(*c, childFrame(f, *c), canvas, pressThrough, out);
}

}  // namespace

const Canvas* canvasOf(const SceneObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (const Canvas* c = t->object().getComponent<Canvas>()) return c;
  return nullptr;
}

std::optional<Rect> layoutOf(const SceneObject& o) {
  std::vector<const SceneObject*> chain;  // o up to its canvas
  const SceneObject* at = &o;
  while (!isCanvas(*at)) {
    chain.push_back(at);
    const Transform* parent = at->transform().parent();
    if (!parent) return std::nullopt;
    at = &parent->object();
  }
  Frame f;
  // From the canvas down, as each frame is computed from its parent's.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = childFrame(f, **it);
  return f.onCanvas();
}

std::vector<Element> drawOrder(World& world) {
  std::vector<std::pair<const Canvas*, SceneObject*>> roots;
  auto& list = world.service<CanvasList>().canvases;
  std::erase_if(list, [](const Ref<Canvas>& c) { return !c.get(); });
  for (const Ref<Canvas>& ref : list) {
    SceneObject& o = ref->object();
    // An object's first canvas makes it a root, as getComponent<Canvas> finds it.
    if (o.activeInHierarchy() && o.getComponent<Canvas>() == ref.get())
      roots.emplace_back(ref.get(), &o);
  }
  // Creation order, then by sortOrder.
  std::sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
    return a.second->creationNumber() < b.second->creationNumber();
  });
  // Stable, so canvases with equal sortOrder keep the creation order of the first sort.
  std::stable_sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
    return a.first->sortOrder < b.first->sortOrder;
  });
  std::vector<Element> out;
  for (const auto& [canvas, root] : roots) collect(*root, Frame{}, canvas, false, out);
  return out;
}

bool catchesHits(const SceneObject& o) {
  if (!o.activeInHierarchy()) return false;
  // An Image decides alone: if it is disabled or no raycast target, a Button on the same object
  // does not catch hits either.
  if (const Image* img = o.getComponent<Image>()) return img->enabled() && img->raycastTarget;
  const Button* b = o.getComponent<Button>();
  const Slider* s = o.getComponent<Slider>();
  return (b && b->enabled()) || (s && s->enabled());
}

SceneObject* hitTest(World& world, Vec2 p) {
  return hitTest(drawOrder(world), p);
}

SceneObject* hitTest(const std::vector<Element>& order, Vec2 p) {
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    // Comes before the modal test, so a modal rect that is pressThrough stops nothing.
    if (it->pressThrough) continue;
    if (it->modal || (it->rect.contains(p) && catchesHits(*it->object))) return it->object;
  }
  return nullptr;
}

bool anyModalShown(World& world) {
  bool shown = false, stale = false;
  for (const Ref<UIRect>& ref : world.service<CanvasList>().rects) {
    const UIRect* r = ref.get();
    stale = stale || !r;
    if (r && r->modal && r->object().activeInHierarchy()) {
      shown = true;
      break;
    }
  }
  if (stale)
    std::erase_if(world.service<CanvasList>().rects, [](const Ref<UIRect>& r) { return !r.get(); });
  return shown;
}

const SceneObject* modalOver(World& world, const SceneObject& widget) {
  // Mostly no modal rect is shown at all: then there is nothing to lay out.
  if (!anyModalShown(world)) return nullptr;
  const std::vector<Element> order = drawOrder(world);
  auto it = std::find_if(order.begin(), order.end(),
                         [&](const Element& e) { return e.object == &widget; });
  if (it == order.end()) return nullptr;
  for (++it; it != order.end(); ++it)
    if (it->modal && !it->pressThrough && !widget.transform().isUnder(it->object->transform()))
      return it->object;
  return nullptr;
}

}  // namespace quarry::ui
