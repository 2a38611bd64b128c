// SPDX-License-Identifier: MIT
#pragma once
// The window presenting a running world: opens SDL, OpenGL, ImGui and audio; feeds
// input into the world before each tick; draws the scene, the canvases and the overlays
// in the world's presentation stage; plays the world's voices.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/overlays_imgui.h"
#include "frontend/renderer_gl.h"
#include "frontend/window_sdl.h"
#include "runtime/scene_io/assets.h"

struct ImDrawList;
struct ImVec2;

namespace quarry {
class World;
}  // namespace quarry

namespace quarry::frontend {

/// Every Image sprite the window draws (its pictograms and the minimap) and every sound
/// recipe it makes clips from: what --check-scenes holds the scenes to.
Assets::Presentation presentationNames();

struct FrontendOptions {
  WindowOptions window;
  bool audio = true;
  bool debugOverlay = false;
  /// The player closes and skips the simulated full-screen ads (else they end by themselves).
  bool answerAds = false;
  /// Sounds to synthesize on a worker thread from the start, rather than on the game thread
  /// when each first sounds.
  std::vector<AudioClip> sounds;
  /// Where the synthesized sounds are kept between runs (empty: nowhere; see ClipBank).
  std::filesystem::path soundCache;
  /// A frame whose picture equals the one on screen is neither drawn nor swapped (the
  /// window keeps showing it): a paused game or a full-screen ad costs next to nothing.
  /// Off where each frame's buffer is read back (screenshots) or must be drawn (the page).
  bool drawOnlyChanges = false;
  /// The window opens where the player's settings say it was, and they follow it (not in
  /// scripted runs, whose pictures must not depend on the last session).
  bool rememberWindow = false;
  /// Where F12 saves its screenshots (empty: F12 says it cannot).
  std::filesystem::path screenshots;
  /// The player's controller mappings (SDL's gamecontrollerdb.txt format; read when there).
  std::filesystem::path controllerMappings;
  /// A line the window shows across its top for the whole run ("" none).
  std::string notice;
};

class Frontend {
 public:
  /// Opens the window for `world` and hooks drawing into its presentation stage. Null,
  /// with one line in `error`, when there is no display or no OpenGL 3.3.
  static std::unique_ptr<Frontend> open(World& world, const FrontendOptions& options,
                                        std::string& error);
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  /// Handles the pending window events (input into the world); false once quit is asked.
  bool pollEvents();
  /// Sleeps until `until`, or less when the player gives input meanwhile (a key, a button,
  /// a press, a drag, a touch; the window shown or resized): what pollEvents would handle.
  void waitForInput(std::chrono::steady_clock::time_point until);
  /// After the tick: clears the one-frame keys, hands the voices to the audio device.
  void endFrame();
  /// Shows the frame drawn in the tick (buffer swap); nothing when it was not drawn, its
  /// picture being the one on screen (FrontendOptions::drawOnlyChanges).
  void present();
  /// The last drawn frame's pixels, RGB, top row first.
  std::vector<std::uint8_t> capture(int& width, int& height) const;
  /// The last drawn frame as a PNG file.
  bool saveScreenshot(const std::string& path, std::string& error);
  /// The line shown for a few seconds after F12: where the picture went, or why it did not;
  /// "" once it has gone.
  const std::string& screenshotNotice() const;
  /// The path of the last picture F12 saved ("" for none yet).
  const std::filesystem::path& lastScreenshot() const;
  /// Pushes a synthetic left click at a canvas position through SDL's event queue.
  void injectClick(float canvasX, float canvasY, bool down);
  /// Pushes a key press or release (the key by its SDL scancode name) the same way.
  void injectKey(const std::string& key, bool down);

  const FrameFigures& figures() const { return figures_; }
  /// The last frame's 3D figures: what was drawn and what was left out.
  const RenderStats& renderStats() const;
  void setTickMs(double ms) { figures_.tickMs = ms; }
  void setFrameMs(double ms) { figures_.frameMs = ms; }
  /// Whether the next frames are drawn at all (a script's "shots-only": the game runs on
  /// undrawn between its screenshots).
  void setDrawing(bool on) { drawing_ = on; }
  /// Frames drawn so far (with drawOnlyChanges, the unchanged ones are not).
  std::int64_t framesDrawn() const { return framesDrawn_; }
  void drawSize(int& w, int& h) const;

 private:
  struct Impl;
  explicit Frontend(World& world);
  void render();
  /// The player's settings changed: the window, vsync and the renderer's quality follow.
  void applySettings();
  /// F12: the frame just drawn (without the notice) into the screenshot folder.
  void takeScreenshot();
  void drawScreenshotNotice(ImDrawList& dl, ImVec2 display);

  World& world_;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Frontend*> self_;
  FrameFigures figures_;
  std::int64_t framesDrawn_ = 0;
  bool drawing_ = true;
};

}  // namespace quarry::frontend
