// SPDX-License-Identifier: MIT
#pragma once
// The simulated ads on screen: banner strips, native-ad panels, and the full-screen ads
// (an interstitial with a close button; a rewarded video with a countdown, Skip, and
// Close once it has run). The player's answers go back through the simulated networks.

#include <imgui.h>

#include <vector>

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
  /// A press or release from the window: while a full-screen ad is up it goes to the ad,
  /// and a press is taken (true: the game must not see it). Releases always reach the
  /// game too, so that a press held before the ad went up is never left hanging.
  bool takesPointer(World& world, bool down, Vec2 canvas);
  /// What the ads draw over the game's canvases now, in canvas pixels: banners, native
  /// panels and, while one is up, the whole canvas (a full-screen ad).
  std::vector<ui::Rect> covers(World& world) const;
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
