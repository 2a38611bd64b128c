// SPDX-License-Identifier: MIT
#pragma once
// User-interface widgets: images with fill amounts, texts, sliders, buttons, and the
// rectangles that place them on the 1280 x 720 reference canvas.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace quarry {

/// A list of handlers called in order; a handler may change the list while it runs.
class Event {
 public:
  /// `calls` names what the handler does: "Type.Operation" for a binding of a scene file,
  /// "" for a handler added in code. Tools find a control by it (a button that calls
  /// "UIHandler.OK"), never by its place in the tree.
  void add(std::function<void()> handler, std::string calls = {}) {
    handlers_.push_back({std::move(handler), std::move(calls)});
  }
  void invoke() const {
    const auto copy = handlers_;
    for (const auto& h : copy) h.run();
  }
  /// Some handler was bound as `calls` ("UIHandler.OK").
  bool calls(std::string_view what) const {
    for (const auto& h : handlers_)
      if (h.calls == what) return true;
    return false;
  }
  bool empty() const { return handlers_.empty(); }
  std::size_t size() const { return handlers_.size(); }
  void clear() { handlers_.clear(); }

 private:
  struct Handler {
    std::function<void()> run;
    std::string calls;
  };
  std::vector<Handler> handlers_;
};

/// A canvas root: its subtree is laid out on the reference canvas and drawn over the 3D view.
class Canvas : public Component {
  QUARRY_COMPONENT(Canvas)
 public:
  int sortOrder = 0;  ///< higher draws on top
  /// Joins the world's list of canvases, which the layout goes through every frame.
  void onCreated() override;
};

/// A widget's rectangle relative to its parent's (the canvas for top-level widgets), and
/// where it lies among its siblings.
class UIRect : public Component {
  QUARRY_COMPONENT(UIRect)
 public:
  Vec2 anchorMin{0.5f, 0.5f};  ///< 0..1 of the parent rect, (0,0) bottom left
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{0.0f, 0.0f};  ///< canvas pixels from the anchor point to the pivot
  Vec2 size{100.0f, 100.0f};  ///< canvas pixels added to the anchors' span
  /// Among its siblings a higher sortOrder is drawn and hit above a lower one, whatever
  /// their order in the tree (equal ones keep the tree's order).
  int sortOrder = 0;
  /// Among siblings of the same sortOrder, raised ones are drawn and hit above the others,
  /// and the one shown last (it, or anything under it: SceneObject::shownNumber) lies on
  /// top. For panels the player must answer: the one just shown takes the press.
  bool raiseWhenShown = false;
  /// Nothing from here down catches a press: a press passes to what lies beneath (a
  /// panel that only informs).
  bool pressThrough = false;
  /// While shown it is modal (a panel the player must answer): a press anywhere that
  /// misses it and what lies on it stops at it, so nothing drawn under it, on its canvas
  /// or a lower one, takes a press; what is drawn under it is dimmed.
  bool modal = false;
  /// While any of these is shown, this widget steps aside: neither it nor anything under it
  /// is drawn or pressed (the driving controls during a cut scene, a button that a panel
  /// would half cover). Its own active flag is left alone.
  std::vector<Ref<SceneObject>> coveredBy;

  /// One of `coveredBy` is shown now.
  bool covered() const;
  /// Joins the world's list of rects, where the layout looks for a shown modal one.
  void onCreated() override;
};

class Image : public Component {
  QUARRY_COMPONENT(Image)
 public:
  enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };

  float fillAmount() const { return fillAmount_; }
  /// Clamped to 0..1; only drawn differently in a filled mode.
  void setFillAmount(float v);

  Color color;
  FillMethod fillMethod = FillMethod::None;
  std::string sprite;         ///< a named pictogram the frontend draws ("", "wheel", "pedal", ...)
  float cornerRadius = 0.0f;  ///< rounded corners, canvas pixels
  bool raycastTarget = true;  ///< catches pointer hits
  /// Degrees clockwise about its rect's centre that a named pictogram is drawn turned.
  float rotation = 0.0f;

 private:
  float fillAmount_ = 1.0f;
};

/// The look of a full-screen fade: while its object is shown, the Image on it fades in over
/// `fadeIn` seconds, stays at its colour's opacity for `hold` and fades out over `fadeOut`
/// (game time); it starts again from clear each time the object is shown.
class ImageFade : public Component {
  QUARRY_COMPONENT(ImageFade)
 public:
  float fadeIn = 0.5f;
  float hold = 0.5f;
  float fadeOut = 1.0f;

  /// 0 (clear) .. 1 (the image's own opacity) at this moment.
  float opacity() const;
  void onEnabled() override;
  void onFrame() override;

 private:
  float shown_ = 0.0f;
  float baseAlpha_ = -1.0f;
};

class Text : public Component {
  QUARRY_COMPONENT(Text)
 public:
  enum class Align { Left = 0, Center = 1, Right = 2 };
  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }

  float fontSize = 28.0f;  ///< canvas pixels
  Color color;
  Align align = Align::Center;
  bool bold = false;

 private:
  std::string text_;
};

class Slider : public Component {
  QUARRY_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  float value() const { return value_; }
  /// Clamped to [min, max] (rounded with wholeNumbers); notifies when it changed.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  /// (value - min) / (max - min); 0 when min == max.
  float normalizedValue() const;
  void setNormalizedValue(float n);
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  /// Re-clamps the current value.
  void setRange(float min, float max);
  bool wholeNumbers() const { return wholeNumbers_; }

  Direction direction = Direction::LeftToRight;
  bool interactable = true;
  std::vector<std::function<void(float)>> onValueChanged;

 private:
  float clampValue(float v) const;
  float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
  bool wholeNumbers_ = false;
};

/// A small line chart: each series is a polyline of its values spread evenly across the
/// rect's width, scaled from its own min (bottom) to max (top); values outside are clamped.
class Plot : public Component {
  QUARRY_COMPONENT(Plot)
 public:
  struct Series {
    std::vector<float> values;
    float min = 0.0f, max = 1.0f;
    Color color;
  };
  std::vector<Series> series;
  Color background{0.0f, 0.0f, 0.0f, 0.3f};
  Color gridColor{1.0f, 1.0f, 1.0f, 0.15f};
  float lineWidth = 3.0f;  ///< canvas pixels
};

class Button : public Component {
  QUARRY_COMPONENT(Button)
 public:
  /// Off: no reaction to the pointer and drawn greyed; the button stays visible.
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  /// Pointer pressed / released on the button, and a click (release over the pressed button).
  Event onPress, onRelease, onClick;
  /// Held down by a pointer right now (for the pressed look and held controls).
  bool isHeld() const { return held_; }

 private:
  friend struct detail::Access;
  bool interactable_ = true;
  bool held_ = false;
};

}  // namespace quarry
