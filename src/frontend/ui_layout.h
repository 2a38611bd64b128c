// SPDX-License-Identifier: MIT
#pragma once
// Where widgets are on screen: the 1280 x 720 reference canvas letterboxed into the
// window, and the walk over the canvases' widgets in the UI system's drawing order (so
// what is drawn is exactly what the pointer hits).

#include <functional>

#include "platform/engine.h"
#include "runtime/ui/ui_system.h"

namespace quarry {
class World;
}

namespace quarry::frontend {

inline constexpr float kCanvasWidth = ui::kCanvasWidth;
inline constexpr float kCanvasHeight = ui::kCanvasHeight;

/// The canvas scaled uniformly into a window and centred (bars where the aspect differs).
struct CanvasMapping {
  float scale = 1.0f;
  Vec2 offset{0.0f};  ///< screen position of the canvas's top-left corner
  static CanvasMapping forWindow(float width, float height);
  /// Canvas pixels (y up) to screen pixels (y down), and back.
  Vec2 toScreen(Vec2 canvas) const;
  Vec2 toCanvas(Vec2 screen) const;
};

/// Visits every active object under a top-level canvas with its rectangle, back to front.
void forEachWidget(World& world, const std::function<void(SceneObject&, const ui::Rect&)>& visit);

}  // namespace quarry::frontend
