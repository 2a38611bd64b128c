// SPDX-License-Identifier: MIT
#pragma once
// Device input through SDL: keyboard and game controllers by the control table
// (controls_sdl.h: driving keys, pause, the arm sliders' keys, drill and bucket), the
// arrows beside WASD, the left stick and the triggers driving, the other sticks for the
// arm sliders (or the camera), Escape and B the back key, and mouse and touch as canvas
// pointers. While the settings screen waits for a new key, the next press is bound.
// Joysticks and wheels that SDL does not know as game controllers work through the
// controls' gamepad bindings (their buttons and axes: bindings_sdl.h); controller mappings
// come from SDL_GAMECONTROLLERCONFIG (SDL reads it) and the player's mapping file.

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/bindings_sdl.h"
#include "frontend/controls_sdl.h"

namespace quarry {
class World;
struct InputState;
}  // namespace quarry

namespace quarry::frontend {

/// One game controller's axes as SDL reports them: sticks -1..1 (y down), triggers 0..1.
struct PadAxes {
  float leftX = 0.0f;
  float rightTrigger = 0.0f;
  float leftTrigger = 0.0f;
  float leftY = 0.0f;
  float rightX = 0.0f;
  float rightY = 0.0f;
};

/// The frame's held input from the controls held (`held`: the table's keys and buttons),
/// the arrows (SDL scancode states) and the controllers: throttle, steering and brake
/// (the left stick steers, the right trigger throttles, the left one brakes), the arm
/// slots' keys, the free sticks (dead zone, up and right positive), the drill. Sums are
/// clamped.
void controlAxes(const ControlStates& held, const Uint8* keys, const std::vector<PadAxes>& pads,
                 InputState& input);

/// What a frame's events ask of the window itself.
struct WindowRequests {
  bool quit = false;
  bool toggleFullscreen = false;  ///< F11 or Alt+Enter
  bool toggleDebug = false;       ///< F3
  bool screenshot = false;        ///< F12
};

class InputSdl {
 public:
  /// Reads the controller mappings of `mappings` (a file in SDL's gamecontrollerdb.txt
  /// format; none when empty or missing), then opens every controller and joystick there is,
  /// once each (their arrival events at the start open nothing again).
  explicit InputSdl(const std::filesystem::path& mappings = {});
  ~InputSdl();
  InputSdl(const InputSdl&) = delete;
  InputSdl& operator=(const InputSdl&) = delete;

  /// Handles one event: keys and buttons into `input`, pointers into the world's queue
  /// (unless `pointerTaken`: the debug overlay holds the mouse). `windowSize` in
  /// logical pixels maps pointers onto the canvas.
  void handle(const SDL_Event& e, World& world, InputState& input, WindowRequests& requests,
              float windowWidth, float windowHeight, bool pointerTaken);
  /// The held input from the keys and the controllers, once per frame.
  void pollControls(World& world, InputState& input) const;
  int controllers() const { return static_cast<int>(pads_.size()); }
  /// Plain joysticks open (neither controllers nor their joysticks).
  int joysticks() const { return static_cast<int>(joysticks_.size()); }
  /// One line about the mapping file when it was read or refused ("" when there is none).
  const std::string& mappingsNote() const { return mappingsNote_; }

 private:
  void openController(int deviceIndex);
  void openJoystick(int deviceIndex);
  std::vector<SDL_GameController*> pads_;
  std::vector<SDL_Joystick*> joysticks_;
  std::string mappingsNote_;
  BindingCapture capture_;
};

}  // namespace quarry::frontend
