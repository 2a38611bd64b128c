#pragma once
// Pointer presses, drags and releases on the canvas (mouse = pointer 0, touch fingers by
// their ids), queued by the input backend and dispatched to buttons and sliders in the
// input stage of the tick.

#include <vector>

#include "frontend/ui_layout.h"

namespace quarry::frontend {

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  int pointer = 0;
  Vec2 canvas{0.0f};  ///< canvas pixels, y up
};

class PointerQueue {
 public:
  /// The world's queue, registered on first use as one of its input stages.
  static PointerQueue& of(World& world);
  void push(const PointerEvent& e) { pending_.push_back(e); }
  /// Runs the queued events (the world calls this at its input stage).
  void dispatch(World& world);

 private:
  struct Capture {
    int pointer = 0;
    Ref<Button> button;
    Ref<Slider> slider;
  };
  void down(World& world, const PointerEvent& e);
  void move(World& world, const PointerEvent& e);
  void up(World& world, const PointerEvent& e);
  Capture* captureOf(int pointer);

  std::vector<PointerEvent> pending_;
  std::vector<Capture> captures_;
  bool registered_ = false;
};

}  // namespace quarry::frontend
