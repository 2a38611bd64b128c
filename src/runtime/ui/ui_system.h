#pragma once
// The UI system: lays widgets out on the 1280 x 720 reference canvas and turns pointer
// events (mouse, touch, the autopilot) into button presses, clicks and slider drags.
// Pointer events are queued and dispatched at the input stage of the frame (T4).

#include <map>
#include <vector>

#include "platform/engine.h"

namespace quarry {

class World;

/// A rectangle on the reference canvas, (0, 0) bottom left.
struct UiRect {
  Vec2 min{0.0f}, max{0.0f};
  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class UiSystem {
 public:
  static constexpr float kWidth = 1280.0f;
  static constexpr float kHeight = 720.0f;

  /// Hooks the dispatch into the world's input stage (once; later calls do nothing).
  void install(World& world);

  /// The object's rectangle: its UIRect inside its parent's rectangle (the whole canvas
  /// for a canvas root or an object without a UIRect parent).
  UiRect rectOf(const SceneObject& object) const;
  /// Active widgets under canvases, back to front (the drawing order).
  std::vector<SceneObject*> drawOrder() const;
  /// The front-most widget that catches pointer hits at `p`, or nullptr.
  SceneObject* hitTest(Vec2 p) const;

  // --- Pointer events (canvas coordinates) -----------------------------------------------
  void pointerDown(int id, Vec2 p);
  void pointerMove(int id, Vec2 p);
  void pointerUp(int id, Vec2 p);

  // --- Helpers that press where a finger would (the autopilot and tests) --------------------
  /// Press and release at the widget's centre: a click in the next dispatch.
  void click(const SceneObject& widget);
  /// Press and keep holding the widget (a held button or pedal).
  void press(const SceneObject& widget);
  void release(const SceneObject& widget);
  /// Put a finger on the slider at `normalized` (or move the finger holding it there).
  void dragSlider(const Slider& slider, float normalized);
  void releaseSlider(const Slider& slider);

 private:
  struct Event {
    enum class Kind { Down, Move, Up } kind;
    int id;
    Vec2 pos;
  };
  struct Pointer {
    Ref<Button> button;
    Ref<Slider> slider;
    Vec2 pos{0.0f};
  };

  void dispatch();
  void dragTo(Slider& s, Vec2 p) const;
  int fingerFor(const SceneObject& widget);
  Vec2 sliderPoint(const Slider& s, float normalized) const;

  bool installed_ = false;
  std::vector<Event> queue_;
  std::map<int, Pointer> pointers_;
  std::map<std::uint64_t, int> fingers_;  // widget creation number -> helper pointer id
  int nextFinger_ = 100;
};

}  // namespace quarry
