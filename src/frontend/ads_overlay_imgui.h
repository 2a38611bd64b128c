#pragma once
// The simulated ads on screen: banner strips, native-ad panels, and the full-screen ads
// (an interstitial with a close button; a rewarded video with a countdown, Skip, and
// Close once it has run). The player's answers go back through the simulated networks.

#include <imgui.h>

#include "runtime/ui/ui_system.h"

namespace quarry {
class World;
}

namespace quarry::frontend {

class UiDrawImgui;

class AdsOverlay {
 public:
  /// Seconds a rewarded video runs before it may be closed as watched.
  static constexpr double kVideoSeconds = 5.0;

  /// The player answers full-screen ads (the interactive window); otherwise they end by
  /// themselves as the networks are configured (scripted runs).
  void letPlayerAnswer(World& world);
  /// A full-screen ad is up: it takes every pointer.
  bool modal(World& world) const;
  /// A pointer press or release at a canvas position while modal.
  void pointer(World& world, bool down, Vec2 canvas);
  void draw(World& world, UiDrawImgui& ui, ImDrawList& dl, ImVec2 displaySize);

  /// Where the buttons of the topmost full-screen ad are (for the tests and drawing).
  struct Buttons {
    ui::Rect close, skip;
    bool closeShown = false, skipShown = false;
  };
  Buttons buttons(World& world) const;

 private:
  int pressed_ = 0;  // 0 none, 1 close, 2 skip: the press that a release may complete
};

}  // namespace quarry::frontend
