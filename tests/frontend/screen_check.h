// SPDX-License-Identifier: MIT
#pragma once
// The screen as a player sees and presses it, at the window sizes the game is played in:
// the 1280 x 720 canvas letterboxed into the window, the simulated ads and the corner
// minimap drawn over the game's canvases, and presses put at a widget's centre pixel
// through the window's own mapping and its ads overlay (which takes every press while a
// full-screen ad is up).
//
// check() holds every screen to one rule: what the player sees is what a press reaches.
// A Button or Slider that accepts input is the topmost hit at its centre exactly when it
// is in sight there (no opaque image, ad or map is drawn over its centre, and no modal
// panel to answer is drawn after it); and every one of the panel the player must answer
// is in sight. Every widget lies inside the window.

#include <string>
#include <vector>

#include "frontend/ads_overlay_imgui.h"
#include "frontend/ui_layout.h"
#include "platform/engine.h"

namespace quarry {
class World;
}

namespace quarry::test {

struct WindowSize {
  int width = 1280, height = 720;
};
/// The three sizes of the 16:9 screens the game is played on, and a 4:3 one whose bars
/// (above and below the canvas) the mapping must get right.
inline constexpr WindowSize kWindowSizes[] = {{640, 360}, {1280, 720}, {1920, 1080}, {1024, 768}};
inline constexpr WindowSize kReferenceWindow{1280, 720};

/// The path of `o` from its root ("/HUD/Pause/Resume").
std::string pathOf(const SceneObject& o);
/// The active root named `root` and the object at `path` under it, or nullptr.
SceneObject* findAt(World& world, const std::string& root, const std::string& path);

class ScreenCheck {
 public:
  /// `playerAnswersAds`: the full-screen ads wait for the player's answers, as in the
  /// window; otherwise they end by themselves as the networks are set (the autopilot's runs).
  explicit ScreenCheck(World& world, bool playerAnswersAds = true);

  /// Checks the screen as it is now at every window size (see the top of this file).
  /// `answer`: the panel the player must answer now, or nullptr. Failures name `state`.
  void check(const std::string& state, const SceneObject* answer = nullptr);

  /// A click at the centre pixel of `widget` as the window delivers it: down, a frame,
  /// up, a frame. Returns false (with a failure) when `widget` is not on screen.
  bool press(SceneObject& widget, WindowSize size = kReferenceWindow);
  /// The pointer goes down on `widget`'s centre pixel and stays down (a frame runs).
  void pressAndHold(SceneObject& widget, WindowSize size = kReferenceWindow);
  /// The held pointer goes up where it went down (a frame runs).
  void letGo();
  /// A drag of `slider` from its handle to `normalizedValue`, through the pointer.
  void drag(Slider& slider, float normalizedValue, WindowSize size = kReferenceWindow);

  /// The full-screen ad's buttons.
  enum class AdButton { Close, Skip };
  /// Presses a button of the full-screen ad on top, once it shows (frames run until it
  /// does, at most `patienceSeconds`). False (with a failure) when it never showed.
  bool pressAd(AdButton which, WindowSize size = kReferenceWindow, double patienceSeconds = 8.0);
  /// A full-screen ad is up.
  bool adUp() const;

  frontend::AdsOverlay& overlay() { return overlay_; }

 private:
  void pointer(bool down, Vec2 canvas);
  Vec2 pixelPoint(Vec2 canvas, WindowSize size) const;
  std::vector<ui::Rect> coversNow(const std::vector<ui::Element>& order);

  World& world_;
  frontend::AdsOverlay overlay_;
  bool held_ = false;
  Vec2 heldAt_{0.0f};
};

}  // namespace quarry::test
