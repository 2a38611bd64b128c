#include "frontend/ui_layout.h"

#include <algorithm>

#include "runtime/core/world.h"

namespace quarry::frontend {

CanvasMapping CanvasMapping::forWindow(float width, float height) {
  CanvasMapping m;
  m.scale = std::max(1e-3f, std::min(width / kCanvasWidth, height / kCanvasHeight));
  m.offset = {0.5f * (width - kCanvasWidth * m.scale), 0.5f * (height - kCanvasHeight * m.scale)};
  return m;
}

Vec2 CanvasMapping::toScreen(Vec2 c) const {
  return {offset.x + c.x * scale, offset.y + (kCanvasHeight - c.y) * scale};
}

Vec2 CanvasMapping::toCanvas(Vec2 s) const {
  return {(s.x - offset.x) / scale, kCanvasHeight - (s.y - offset.y) / scale};
}

CanvasRect layoutRect(const UIRect& r, const CanvasRect& parent, Vec3 scale) {
  const Vec2 ps = parent.size();
  const Vec2 aMin = parent.min + r.anchorMin * ps;
  const Vec2 aMax = parent.min + r.anchorMax * ps;
  const Vec2 size = (aMax - aMin) + r.size;
  const Vec2 pivotAt = aMin + (aMax - aMin) * r.pivot + r.position;
  const Vec2 scaled = size * Vec2{scale.x, scale.y};
  CanvasRect out;
  out.min = pivotAt - scaled * r.pivot;
  out.max = out.min + scaled;
  return out;
}

namespace {

bool underCanvas(const SceneObject& o) {
  for (const Transform* p = o.transform().parent(); p; p = p->parent())
    if (p->object().getComponent<Canvas>()) return true;
  return false;
}

void walk(SceneObject& o, const CanvasRect& parent, bool isRoot,
          const std::function<void(SceneObject&, const CanvasRect&)>& visit) {
  if (!o.activeInHierarchy() || o.isPendingDestroy()) return;
  CanvasRect rect = parent;
  if (!isRoot)
    if (const UIRect* r = o.getComponent<UIRect>()) rect = layoutRect(*r, parent, o.transform().localScale());
  visit(o, rect);
  const Transform& t = o.transform();
  for (int i = 0; i < t.childCount(); ++i) walk(t.child(i).object(), rect, false, visit);
}

}  // namespace

void forEachWidget(World& world, const std::function<void(SceneObject&, const CanvasRect&)>& visit) {
  std::vector<std::pair<Canvas*, SceneObject*>> roots;
  for (SceneObject* o : world.objects()) {
    if (!o->activeInHierarchy() || o->isPendingDestroy()) continue;
    if (Canvas* c = o->getComponent<Canvas>(); c && c->enabled() && !underCanvas(*o)) roots.push_back({c, o});
  }
  std::stable_sort(roots.begin(), roots.end(),
                   [](const auto& a, const auto& b) { return a.first->sortOrder < b.first->sortOrder; });
  for (auto& [canvas, o] : roots) walk(*o, CanvasRect{}, true, visit);
}

}  // namespace quarry::frontend
