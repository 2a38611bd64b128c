// SPDX-License-Identifier: MIT
#pragma once
// Layout of UI rectangles on the 1280 x 720 reference canvas, (0,0) at the bottom left,
// y up. An object with a Canvas is a root covering the whole canvas (its own UIRect, if
// any, is not used). Below it every UIRect is placed in its parent's rectangle:
//   anchor box = parent rect spanned by anchorMin..anchorMax (0..1);
//   size       = the anchor box's size + UIRect::size;
//   pivot point= the anchor box's point at `pivot`, moved by `position`;
//   rect       = size placed so that its own `pivot` fraction sits on the pivot point.
// An object's transform scale (x, y) scales its rect and everything under it about its
// pivot; rotation and the transform's position play no part. An object without a UIRect
// shares its parent's rect. Objects under no canvas are not laid out.
//
// Draw order (back to front): canvases by sortOrder, then creation number; inside one
// canvas depth first, parents before children. Siblings go by their UIRect's sortOrder
// (none: 0); among equal ones the raiseWhenShown siblings lie above the others, the one
// shown last (it or anything under it, SceneObject::shownNumber) on top, and the rest
// keep the tree's order. Hit tests go front to back over the same order: later siblings,
// children and higher canvases win; what lies under a pressThrough rect catches nothing;
// a modal rect (shown) stops every press that reaches it, inside it or not.

#include <optional>
#include <vector>

#include "platform/engine.h"

namespace quarry::ui {

inline constexpr float kCanvasWidth = 1280.0f;
inline constexpr float kCanvasHeight = 720.0f;

/// The canvases and the rects that were ever active in a world (a World service), so that
/// the layout need not look at every object for them; destroyed ones read as empty.
struct CanvasList {
  std::vector<Ref<Canvas>> canvases;
  std::vector<Ref<UIRect>> rects;
};

/// A rectangle in canvas pixels.
struct Rect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  /// Edges included.
  bool contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  bool operator==(const Rect&) const = default;
};

/// One object of the UI as laid out this moment.
struct Element {
  SceneObject* object = nullptr;
  Rect rect;
  const Canvas* canvas = nullptr;  ///< the root it belongs to
  bool pressThrough = false;       ///< under a pressThrough rect (or one itself)
  bool modal = false;              ///< its own UIRect is modal: it stops every press
};

/// The canvas rect of `o`; nullopt when it is under no canvas.
std::optional<Rect> layoutOf(const SceneObject& o);
/// The Canvas that `o` is laid out on (its own, or the nearest above it), or nullptr.
const Canvas* canvasOf(const SceneObject& o);
/// Every active object under an active canvas, back to front.
std::vector<Element> drawOrder(World& world);
/// Catches pointer hits on its own: active, and an enabled Image with raycastTarget, or
/// (with no Image at all) an enabled Button or Slider. Texts do not catch hits. (A
/// pressThrough rect above it still lets the press pass: see Element::pressThrough.)
bool catchesHits(const SceneObject& o);
/// The front-most object that catches a hit at `p` (canvas pixels), or nullptr.
SceneObject* hitTest(World& world, Vec2 p);
/// The same over a drawOrder() taken a moment ago (several tests of one screen).
SceneObject* hitTest(const std::vector<Element>& order, Vec2 p);
/// The shown modal rect drawn over `widget` (not one it lies on), or nullptr: while there
/// is one, nothing of `widget` takes a press, and its keys do nothing either.
const SceneObject* modalOver(World& world, const SceneObject& widget);
/// Some rect with `modal` is shown (from the world's list of rects, without a layout).
bool anyModalShown(World& world);

}  // namespace quarry::ui
