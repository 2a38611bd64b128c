// SPDX-License-Identifier: MIT
#pragma once
// The names the player's settings keep for keys and gamepad controls, as SDL knows them:
// keys by scancode name ("W", "Space", "Left Shift": the key's place, whatever the layout
// prints on it), gamepad controls by SDL's button and trigger names ("a", "leftshoulder",
// "righttrigger"). Also "press the new key": while the settings wait for a control's new
// key or button, the next one pressed is bound instead of reaching the game.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace quarry {
class PlayerSettings;
}

namespace quarry::frontend {

/// What the player reads for a stored name: the current layout's label for a key ("Z"
/// for "W" on an AZERTY keyboard), "A", "LB", "RT", "D-pad up" for the gamepad, "Button 3",
/// "Axis 1+" for a joystick's; the name itself when SDL does not know it.
std::string keyLabel(const std::string& scancodeName);
std::string padLabel(const std::string& controlName);

/// The scancode of a stored key name; SDL_SCANCODE_UNKNOWN for none or an unknown name.
SDL_Scancode scancodeOf(const std::string& name);
/// A stored gamepad name as a button, or as a trigger axis; both invalid for others.
SDL_GameControllerButton padButtonOf(const std::string& name);
SDL_GameControllerAxis padTriggerOf(const std::string& name);

/// An input of a joystick or wheel that SDL does not know as a game controller, by the name
/// the settings keep (the gamepad column's, in the notation of SDL's controller mappings):
/// "b3" its button 3; "+a1" / "-a1" its axis 1 pushed from the middle towards its positive
/// or negative end (a stick, a wheel); "a2" its axis 2 over its whole travel from the
/// negative end, "a2~" from the positive end (a pedal resting at one end).
struct JoystickInput {
  enum class Kind : std::uint8_t { None, Button, Axis } kind = Kind::None;
  int index = -1;
  int direction = 0;   ///< an axis's: +1 or -1 (the way it is pushed)
  bool whole = false;  ///< an axis's whole travel, not half of it
};
JoystickInput joystickInputOf(const std::string& name);
std::string joystickInputName(const JoystickInput& input);
/// How far an axis at `value` is pushed as `input` reads it, 0..1 (a small dead zone at its
/// rest).
float axisLevel(int value, const JoystickInput& input);
/// The axis input that a push from `rest` to `value` makes: half the axis from the middle,
/// or its whole travel when it rested at one end; Kind::None for a push of less than half
/// the way.
JoystickInput axisPushed(int axis, int rest, int value);
/// A joystick event's device is a plain joystick, not one SDL handles as a game controller
/// (whose events come as the controller's).
bool plainJoystick(SDL_JoystickID which);

/// Takes the events of "press the new key" while `settings` waits for one: a key (or a
/// gamepad button) pressed is bound to the waiting control, Escape (or the gamepad's Back)
/// cancels, and the release of what was pressed is swallowed too, so that none of it
/// reaches the game. For the gamepad column a plain joystick's button, or an axis pushed
/// more than halfway, is taken too. The keys and buttons with a fixed job (F3, F11, F12, C,
/// the arrows; B, Guide; the sticks and triggers drive) are not taken: the wait goes on.
/// True when the event was taken.
class BindingCapture {
 public:
  bool take(const SDL_Event& e, PlayerSettings& settings);

 private:
  SDL_Scancode swallowKey_ = SDL_SCANCODE_UNKNOWN;
  int swallowButton_ = SDL_CONTROLLER_BUTTON_INVALID;
  int swallowJoyButton_ = -1;
  /// Where each plain joystick's axes were before the wait began: a push is measured from
  /// there. (An axis not seen moving counts from where SDL first saw it.)
  std::map<std::pair<SDL_JoystickID, int>, int> rest_;
};

}  // namespace quarry::frontend
