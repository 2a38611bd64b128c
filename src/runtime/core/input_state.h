// SPDX-License-Identifier: MIT
#pragma once
// Device input of the current frame, filled by the frontend (keyboard, gamepad) or by
// the autopilot, read by the vehicle package and the OS services. Pointer input goes
// through the UI system instead.

#include <array>
#include <string>

namespace quarry {

/// Arm sliders a machine panel can hold, each with its own pair of keys.
inline constexpr int kArmSlots = 4;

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

  // --- The machine panel: keys and buttons that press its buttons (KeyShortcut) and
  // --- move its sliders (SliderKeys).
  /// The drill key or button is held now.
  bool drillHeld = false;
  /// The bucket key or button was pressed during this frame; cleared at the end of it.
  bool bucketPressed = false;
  /// The keys of each arm slot held now: +1 up, -1 down (both: 0).
  std::array<float, kArmSlots> armKeys{};
  /// The gamepads' sticks that driving leaves free, -1..1 with +1 up or right (dead zone
  /// applied): the arm patterns move sliders with them (lookX, lookY are the camera's
  /// share of the right stick, zero while a machine panel is shown).
  float leftStickY = 0.0f, rightStickX = 0.0f, rightStickY = 0.0f;
  /// The keys of each arm slot as the panel shows them ("R/F"); empty: the scene's text.
  std::array<std::string, kArmSlots> armKeyNames;
};

}  // namespace quarry
