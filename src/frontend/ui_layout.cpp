// SPDX-License-Identifier: MIT
#include "frontend/ui_layout.h"

#include <algorithm>

#include "runtime/core/world.h"

namespace quarry::frontend {

CanvasMapping CanvasMapping::forWindow(float width, float height) {
  CanvasMapping m;
  // The smaller ratio keeps the whole canvas visible: 1920 x 720 gives min(1.5, 1) = 1 and side
  // bars of 320. The floor keeps toCanvas from dividing by zero.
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

void forEachWidget(World& world, const std::function<void(SceneObject&, const ui::Rect&)>& visit) {
  for (const ui::Element& e : ui::drawOrder(world)) {
    if (e.object->isPendingDestroy()) continue;
    visit(*e.object, e.rect);
  }
}

}  // namespace quarry::frontend
