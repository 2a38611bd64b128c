#pragma once
// Device input of the current frame, filled by the frontend (keyboard, gamepad) or by
// the autopilot, read by the vehicle package and the OS services. Pointer input goes
// through the UI system instead.

#include <array>

namespace quarry {

struct InputState {
  /// Driving axes from keyboard or gamepad: throttle -1..1, steering -1..1, brake 0..1.
  float throttle = 0.0f;
  float steering = 0.0f;
  float brake = 0.0f;
  /// The back key (Escape) was released during this frame; cleared at the end of it.
  bool backReleased = false;
  /// The pause key was pressed during this frame; cleared at the end of it.
  bool pausePressed = false;
  /// The camera view key (C) was pressed during this frame; cleared at the end of it.
  bool viewPressed = false;
  /// The gamepad's right stick, -1..1 each (x right, y up): orbits the camera.
  float lookX = 0.0f;
  float lookY = 0.0f;
  /// Mouse wheel steps during this frame (positive away from the player: nearer);
  /// cleared at the end of it.
  float zoomSteps = 0.0f;
  /// The window lost the input focus during this frame; cleared at the end of it.
  bool focusLost = false;
};

}  // namespace quarry
