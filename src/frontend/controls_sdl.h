// SPDX-License-Identifier: MIT
#pragma once
// The game's keys and gamepad buttons, in one table: what each control does, the label a
// settings screen shows, its default key and button (SDL's names). The player may bind
// others (PlayerSettings: "key.<id>", "button.<id>"); the window reads the bound ones.
// Fixed beside the table: the arrows drive as WASD do, the gamepad drives with its left
// stick and triggers, Escape and B are the back key, F11 and F3 the window's own.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings.h"

namespace quarry {
struct InputControl;
class PlayerSettings;
}  // namespace quarry

namespace quarry::frontend {

enum class Control : std::uint8_t {
  Accelerate,
  Reverse,
  SteerLeft,
  SteerRight,
  Brake,
  Pause,
  Arm1Up,
  Arm1Down,
  Arm2Up,
  Arm2Down,
  Arm3Up,
  Arm3Down,
  Arm4Up,
  Arm4Down,
  Drill,
  Bucket,
  Count
};
inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::Count);

struct ControlInfo {
  Control control;
  const char* id;      ///< the settings file's name ("accelerate")
  const char* label;   ///< what a settings screen shows ("Accelerate")
  const char* key;     ///< SDL scancode name ("W"); "" for none
  const char* button;  ///< SDL game-controller button name ("start"); "" for none
};

/// The table, in Control's order.
const std::array<ControlInfo, kControlCount>& controlTable();
/// The table as the player's settings keep it.
std::vector<InputControl> settingsControls();

/// How far each control is held, 0..1: its bound key or (on any pad) its bound button or
/// trigger give 1; a plain joystick's button 1, its bound axis as far as it is pushed.
using ControlStates = std::array<float, kControlCount>;
ControlStates heldControls(const PlayerSettings& settings, const Uint8* keys,
                           const std::vector<SDL_GameController*>& pads,
                           const std::vector<SDL_Joystick*>& joysticks = {});
/// The control whose bound key is `scancode` (or bound button is `button`), Count if none.
Control controlOfKey(const PlayerSettings& settings, SDL_Scancode scancode);
Control controlOfButton(const PlayerSettings& settings, SDL_GameControllerButton button);
/// The control bound to a plain joystick's button `button`, Count if none.
Control controlOfJoystickButton(const PlayerSettings& settings, int button);

/// "R/F": the keys of arm slot `slot` (0..3) as the panel shows them (the layout's labels).
std::string armKeyNames(const PlayerSettings& settings, int slot);

}  // namespace quarry::frontend
