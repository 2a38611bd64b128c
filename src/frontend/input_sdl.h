#pragma once
// Device input through SDL: keyboard (arrows / WASD drive, space brakes, Escape is the
// back key, P pauses), game controllers (left stick steers, right trigger throttle,
// left trigger brake, B back, Start pause), and mouse and touch as canvas pointers.

#include <SDL.h>

#include <vector>

#include "frontend/bindings_sdl.h"

namespace quarry {
class World;
struct InputState;
}  // namespace quarry

namespace quarry::frontend {

/// One game controller's driving axes as SDL reports them: stick -1..1, triggers 0..1.
struct PadAxes {
  float leftX = 0.0f;
  float rightTrigger = 0.0f;
  float leftTrigger = 0.0f;
};

/// The driving axes from the keys held (SDL scancode states) and the controllers: arrows
/// or WASD throttle and steer, space brakes, the left stick steers (with a dead zone),
/// the right trigger throttles, the left trigger brakes. Sums are clamped.
void drivingAxes(const Uint8* keys, const std::vector<PadAxes>& pads, InputState& input);

/// What a frame's events ask of the window itself.
struct WindowRequests {
  bool quit = false;
  bool toggleFullscreen = false;
  bool toggleDebug = false;
};

class InputSdl {
 public:
  InputSdl();
  ~InputSdl();
  InputSdl(const InputSdl&) = delete;
  InputSdl& operator=(const InputSdl&) = delete;

  /// Handles one event: keys and buttons into `input`, pointers into the world's queue
  /// (unless `pointerTaken`: the debug overlay holds the mouse). `windowSize` in
  /// logical pixels maps pointers onto the canvas.
  void handle(const SDL_Event& e, World& world, InputState& input, WindowRequests& requests,
              float windowWidth, float windowHeight, bool pointerTaken);
  /// Driving axes from the keys held and the controllers, once per frame.
  void pollAxes(InputState& input) const;
  int controllers() const { return static_cast<int>(pads_.size()); }

 private:
  std::vector<SDL_GameController*> pads_;
  BindingCapture capture_;
};

}  // namespace quarry::frontend
