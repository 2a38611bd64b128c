#pragma once
// Where widgets are: the 1280 x 720 reference canvas, its letterboxed mapping onto the
// window, and the walk over every canvas's widgets in drawing order.

#include <functional>

#include "platform/engine.h"

namespace quarry {
class World;
}

namespace quarry::frontend {

inline constexpr float kCanvasWidth = 1280.0f;
inline constexpr float kCanvasHeight = 720.0f;

/// A rectangle on the canvas in canvas pixels, (0, 0) bottom left.
struct CanvasRect {
  Vec2 min{0.0f};
  Vec2 max{kCanvasWidth, kCanvasHeight};
  Vec2 size() const { return max - min; }
  Vec2 centre() const { return 0.5f * (min + max); }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// The canvas scaled uniformly into a window and centred (bars where the aspect differs).
struct CanvasMapping {
  float scale = 1.0f;
  Vec2 offset{0.0f};  ///< screen position of the canvas's top-left corner
  static CanvasMapping forWindow(float width, float height);
  /// Canvas pixels (y up) to screen pixels (y down), and back.
  Vec2 toScreen(Vec2 canvas) const;
  Vec2 toCanvas(Vec2 screen) const;
};

/// The rectangle of `rect` inside `parent`; the object's local scale shrinks or grows
/// it about its pivot (pressed buttons, pulsing icons).
CanvasRect layoutRect(const UIRect& rect, const CanvasRect& parent, Vec3 scale = Vec3{1.0f});

/// Visits every active object under a top-level canvas with its rectangle, in drawing
/// order: canvases by sort order, then each tree depth first, parents before children.
void forEachWidget(World& world, const std::function<void(SceneObject&, const CanvasRect&)>& visit);

}  // namespace quarry::frontend
