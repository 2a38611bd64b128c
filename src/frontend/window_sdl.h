// SPDX-License-Identifier: MIT
#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context (functions through libepoxy; in
// the web build the page's canvas with WebGL2 as OpenGL ES 3.0),
// vsync, resizable, fullscreen on the desktop's resolution.

#include <string>
#include <thread>

#include "runtime/settings/player_settings.h"

struct SDL_Window;

namespace quarry::frontend {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool vsync = true;
  std::string title = "Quarry";
  /// Where the window was when the player last closed it: it opens there again (at the
  /// default size, centred, when unknown or no longer on any screen; shrunk to the screen
  /// when larger), maximised if it was.
  WindowGeometry remembered;
};

class WindowSdl {
 public:
  WindowSdl() = default;
  ~WindowSdl();
  WindowSdl(const WindowSdl&) = delete;
  WindowSdl& operator=(const WindowSdl&) = delete;

  /// Starts SDL's video and controller support (once; open does it too). SDL may start a
  /// helper process there (the desktop's message bus): a process forked while other
  /// threads allocate can hang, so it comes before the window's workers start.
  bool startVideo(std::string& error);
  /// Opens the window; false with one line in `error` (no display, no OpenGL 3.3).
  bool open(const WindowOptions& options, std::string& error);
  /// Fullscreen on the desktop's resolution, or back to the window; nothing when unchanged.
  /// Under a window manager the manager makes it fill the screen; without one (a bare X
  /// server) the window itself, borderless, covers its screen, and gets its place back.
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  /// Waits for the display's refresh at each swap, or not; nothing when unchanged.
  void setVsync(bool on);
  void swap();
  /// Drawable size in pixels (differs from the window size on high-DPI screens).
  void drawableSize(int& w, int& h) const;
  /// The window's place and size as a window (its last ones before it was maximised or
  /// made fullscreen) and whether it is maximised: what the next start opens with.
  WindowGeometry geometry() const;
  /// The window was moved, resized, maximised or restored (its events): while it is neither
  /// maximised nor fullscreen, its place and size are kept as its normal ones.
  void noteGeometry();
  /// A window manager looks after the window (always, except on a bare X server).
  bool managed() const { return managed_; }
  SDL_Window* sdl() const { return window_; }
  void* glContext() const { return context_; }
  const std::string& glRenderer() const { return renderer_; }

 private:
  void applySwapInterval();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool managed_ = true;
  bool videoStarted_ = false;
  WindowGeometry normal_;  ///< the last normal place and size
  std::string renderer_;
};

/// A display to open a window on exists (checked without opening one).
bool displayAvailable();

/// Starts loading the OpenGL libraries and the Mesa driver that opening the window will load
/// (the bulk of its time: tens of megabytes to map and relocate) on a worker thread, so that
/// the rest of the start-up runs meanwhile. Libraries that are not there are skipped; the
/// window's own loading then finds them loaded. Join the thread before the end of the run.
std::jthread preloadGlLibraries();

}  // namespace quarry::frontend
