// SPDX-License-Identifier: MIT
#pragma once
// Pointer input for the UI: one UiSystem per run, a World service (UiSystem::current()).
// The frontend (mouse, touch), the autopilot and tests queue pointer events in canvas
// pixels; the world's input stage (T4, before the frame steps) delivers them in order:
//   down  - the front-most hit decides; the nearest Button or Slider at or above the hit
//           object takes it. A Button that accepts input (interactable, enabled, active)
//           is held and gets onPress; a Slider that is interactable jumps to the pointer
//           and follows it until up. Whatever else is hit swallows the pointer.
//   move  - a dragged Slider follows (value along its direction, clamped).
//   up    - the held Button gets onRelease, and onClick when the pointer is still over
//           it, each only while it accepts input; the Slider takes the last position.
// A Button stays held across frames until its pointer goes up, or until it is disabled,
// deactivated or destroyed. Each pointer id is one finger; several can hold at once.
// Before the queued events the keys have their say: a KeyShortcut's key presses its
// button through this same path (key_controls.h).
//
// The helpers click / press / release / dragSlider put events at a widget's centre (or
// along a slider), so the autopilot and tests go through the same path as a mouse. What
// they queue is delivered at the next input stage: call, then tick.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/engine.h"
#include "runtime/ui/ui_layout.h"

namespace quarry {

struct PointerEvent {
  enum class Kind : std::uint8_t { Down, Move, Up };
  Kind kind = Kind::Down;
  int pointer = 0;      ///< 0 the mouse; touches their own ids
  Vec2 position{0.0f};  ///< canvas pixels, (0,0) bottom left
};

class UiSystem {
 public:
  /// Pointer ids from here on belong to the helpers.
  static constexpr int kHelperPointers = 1 << 20;

  UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// The running world's UI system (made on first use; registers its input stage).
  static UiSystem& current();

  // --- Events -------------------------------------------------------------------
  void post(PointerEvent e) { queue_.push_back(e); }
  void pointerDown(int pointer, Vec2 p) { post({PointerEvent::Kind::Down, pointer, p}); }
  void pointerMove(int pointer, Vec2 p) { post({PointerEvent::Kind::Move, pointer, p}); }
  void pointerUp(int pointer, Vec2 p) { post({PointerEvent::Kind::Up, pointer, p}); }
  std::size_t pendingEvents() const { return queue_.size(); }
  /// Delivers the queued events (the input stage runs it every frame).
  void dispatch();
  /// The pointer is down now.
  bool isDown(int pointer) const { return pointers_.count(pointer) != 0; }
  /// Where the pointer that holds `button` is now (canvas pixels), if one holds it.
  std::optional<Vec2> heldAt(const Button& button) const;
  /// Canvas pixels that pointers pressed on no widget (on the 3D view) have been dragged
  /// since the last call (x right, y up); the camera orbits by it.
  Vec2 takeViewDrag() {
    const Vec2 d = viewDrag_;
    viewDrag_ = Vec2(0.0f);
    return d;
  }
  /// The object of the Button or Slider that a press at `p` would reach now (it is the
  /// front-most there and accepts input), or nullptr when the press would be swallowed.
  SceneObject* widgetAt(Vec2 p) const;
  /// The same over a drawOrder() taken a moment ago (several looks at one screen).
  static SceneObject* widgetAt(const std::vector<ui::Element>& order, Vec2 p);

  /// A Button or Slider on screen and what a press at its centre would do.
  struct OnScreen {
    SceneObject* widget = nullptr;
    ui::Rect rect;
    /// A press at the centre reaches it: it is the front-most there and accepts input.
    bool reachable = false;
    /// What the front-most hit at the centre is (the widget, a part of it, or what covers it).
    SceneObject* hit = nullptr;
  };
  /// Every active Button and Slider under an active canvas, back to front.
  std::vector<OnScreen> widgetsOnScreen() const;

  // --- Helpers (autopilot, tests) -------------------------------------------------
  /// Down and up at the centre of `widget`'s rect.
  void click(SceneObject& widget);
  /// Down at the centre of `widget`; it stays down until release(widget).
  void press(SceneObject& widget);
  /// Up, at the centre of `widget`, of the pointer that press(widget) put down.
  void release(SceneObject& widget);
  /// Down on the slider at its current value, moves to `normalizedValue` (0..1) and up.
  void dragSlider(Slider& slider, float normalizedValue);

  /// Buttons pressed and sliders taken since the run began (the interface's clicks).
  std::uint64_t buttonPresses() const { return buttonPresses_; }
  std::uint64_t sliderGrabs() const { return sliderGrabs_; }

 private:
  struct PointerState {
    Ref<Button> button;
    Ref<Slider> slider;
    bool onView = false;  // went down on no widget: a drag of the 3D view
    Vec2 at{0.0f};        // where it is now
  };
  void down(int pointer, Vec2 p);
  void move(int pointer, Vec2 p);
  void up(int pointer, Vec2 p);
  void releaseHeld(Button& b, int pointer);
  bool heldByAnother(const Button& b, int pointer) const;
  void dropLostPresses();
  Vec2 centreOf(SceneObject& widget, const char* helper) const;

  World* world_ = nullptr;
  std::vector<PointerEvent> queue_;
  std::map<int, PointerState> pointers_;
  std::map<std::uint64_t, int> helperPresses_;  ///< widget creation number -> pointer
  int nextHelperPointer_ = kHelperPointers;
  Vec2 viewDrag_{0.0f};
  std::uint64_t buttonPresses_ = 0, sliderGrabs_ = 0;
};

namespace ui {

/// The canvas rect of `o` (a zero rect, with a warning, when it is under no canvas).
Rect rectOf(SceneObject& o);
/// UiSystem::current() helpers.
void click(SceneObject& widget);
void press(SceneObject& widget);
void release(SceneObject& widget);
void dragSlider(Slider& slider, float normalizedValue);

/// The point of `slider`'s rect for a normalized value (along its direction, mid-height).
Vec2 sliderPoint(const Slider& slider, float normalizedValue);
/// The normalized value a pointer at `p` gives `slider` (clamped to 0..1).
float sliderValueAt(const Slider& slider, Vec2 p);

}  // namespace ui

}  // namespace quarry
