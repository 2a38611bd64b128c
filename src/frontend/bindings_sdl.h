// SPDX-License-Identifier: MIT
#pragma once
// The names the player's settings keep for keys and gamepad controls, as SDL knows them:
// keys by scancode name ("W", "Space", "Left Shift": the key's place, whatever the layout
// prints on it), gamepad controls by SDL's button and trigger names ("a", "leftshoulder",
// "righttrigger"). Also "press the new key": while the settings wait for a control's new
// key or button, the next one pressed is bound instead of reaching the game.

#include <SDL.h>

#include <string>

namespace quarry {
class PlayerSettings;
}

namespace quarry::frontend {

/// What the player reads for a stored name: the current layout's label for a key ("Z"
/// for "W" on an AZERTY keyboard), "A", "LB", "RT", "D-pad up" for the gamepad; the name
/// itself when SDL does not know it.
std::string keyLabel(const std::string& scancodeName);
std::string padLabel(const std::string& controlName);

/// The scancode of a stored key name; SDL_SCANCODE_UNKNOWN for none or an unknown name.
SDL_Scancode scancodeOf(const std::string& name);
/// A stored gamepad name as a button, or as a trigger axis; both invalid for others.
SDL_GameControllerButton padButtonOf(const std::string& name);
SDL_GameControllerAxis padTriggerOf(const std::string& name);

/// Takes the events of "press the new key" while `settings` waits for one: a key (or a
/// gamepad button) pressed is bound to the waiting control, Escape (or the gamepad's Back)
/// cancels, and the release of what was pressed is swallowed too, so that none of it
/// reaches the game. The keys and buttons with a fixed job (F3, F11, C, the arrows; B,
/// Guide; the sticks and triggers drive) are not taken: the wait goes on. True when the
/// event was taken.
class BindingCapture {
 public:
  bool take(const SDL_Event& e, PlayerSettings& settings);

 private:
  SDL_Scancode swallowKey_ = SDL_SCANCODE_UNKNOWN;
  int swallowButton_ = SDL_CONTROLLER_BUTTON_INVALID;
};

}  // namespace quarry::frontend
