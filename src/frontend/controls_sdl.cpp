// SPDX-License-Identifier: MIT
#include "frontend/controls_sdl.h"

#include <algorithm>

#include "frontend/bindings_sdl.h"
#include "runtime/settings/player_settings.h"

namespace quarry::frontend {

namespace {

/// Of 32767: a trigger bound as a button is held once pulled halfway.
constexpr Sint16 kTriggerHeld = 16384;

std::string bound(const PlayerSettings& s, Control c, settings::Device d) {
  return s.bound(static_cast<std::size_t>(c), d);
}

}  // namespace

// Rows must follow the enum's order. A row too many does not compile, but a missing one does,
// leaving a zeroed entry with null strings at the end.
const std::array<ControlInfo, kControlCount>& controlTable() {
  static const std::array<ControlInfo, kControlCount> table{{
      {Control::Accelerate, "accelerate", "Accelerate", "W", ""},
      {Control::Reverse, "reverse", "Brake / reverse", "S", ""},
      {Control::SteerLeft, "steerLeft", "Steer left", "A", ""},
      {Control::SteerRight, "steerRight", "Steer right", "D", ""},
      {Control::Brake, "brake", "Hand brake", "Space", ""},
      {Control::Pause, "pause", "Pause / resume", "P", "start"},
      // The gamepad moves the first two sliders with its sticks (the arm pattern).
      {Control::Arm1Up, "arm1Up", "Arm slider 1 up", "R", ""},
      {Control::Arm1Down, "arm1Down", "Arm slider 1 down", "F", ""},
      {Control::Arm2Up, "arm2Up", "Arm slider 2 up", "T", ""},
      {Control::Arm2Down, "arm2Down", "Arm slider 2 down", "G", ""},
      {Control::Arm3Up, "arm3Up", "Arm slider 3 up", "Y", "rightshoulder"},
      {Control::Arm3Down, "arm3Down", "Arm slider 3 down", "H", "leftshoulder"},
      {Control::Arm4Up, "arm4Up", "Arm slider 4 up", "U", "dpup"},
      {Control::Arm4Down, "arm4Down", "Arm slider 4 down", "J", "dpdown"},
      {Control::Drill, "drill", "Drill (hold)", "E", "a"},
      {Control::Bucket, "bucket", "Bucket", "Q", "y"},
  }};
  return table;
}

// The Control value itself is not handed over; the position in the list stands for it.
std::vector<InputControl> settingsControls() {
  std::vector<InputControl> out;
  for (const ControlInfo& c : controlTable()) out.push_back({c.id, c.label, c.key, c.button});
  return out;
}

ControlStates heldControls(const PlayerSettings& settings, const Uint8* keys,
                           const std::vector<SDL_GameController*>& pads,
                           const std::vector<SDL_Joystick*>& joysticks) {
  ControlStates held{};
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const auto c = static_cast<Control>(i);
    const SDL_Scancode sc = scancodeOf(bound(settings, c, settings::Device::Keyboard));
    if (sc != SDL_SCANCODE_UNKNOWN && keys[sc]) held[i] = 1.0f;
    const std::string pad = bound(settings, c, settings::Device::Gamepad);
    const SDL_GameControllerButton b = padButtonOf(pad);
    const SDL_GameControllerAxis trigger = padTriggerOf(pad);
    for (SDL_GameController* p : pads) {
      if (b != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(p, b)) held[i] = 1.0f;
      if (trigger != SDL_CONTROLLER_AXIS_INVALID &&
          SDL_GameControllerGetAxis(p, trigger) > kTriggerHeld)
        held[i] = 1.0f;
    }
    const JoystickInput j = joystickInputOf(pad);
    for (SDL_Joystick* stick : joysticks) {
      if (j.kind == JoystickInput::Kind::Button && j.index < SDL_JoystickNumButtons(stick) &&
          SDL_JoystickGetButton(stick, j.index))
        held[i] = 1.0f;
      if (j.kind == JoystickInput::Kind::Axis && j.index < SDL_JoystickNumAxes(stick))
        held[i] = std::max(held[i], axisLevel(SDL_JoystickGetAxis(stick, j.index), j));
    }
  }
  return held;
}

// If two controls share a key, the one earlier in the enum wins. A key SDL has no name for gives
// an empty string, which must not be compared: it would match the first control with no key bound.
Control controlOfKey(const PlayerSettings& settings, SDL_Scancode scancode) {
  const std::string name = SDL_GetScancodeName(scancode);
  for (std::size_t i = 0; i < kControlCount; ++i)
    if (!name.empty() &&
        bound(settings, static_cast<Control>(i), settings::Device::Keyboard) == name)
      return static_cast<Control>(i);
  return Control::Count;
}

Control controlOfButton(const PlayerSettings& settings, SDL_GameControllerButton button) {
  // SDL returns null for a button it does not know, and a std::string cannot be built from null.
  // The empty name is then skipped below; otherwise it would match Accelerate, whose default
  // button is empty.
  const char* s = SDL_GameControllerGetStringForButton(button);
  const std::string name = s ? s : "";
  for (std::size_t i = 0; i < kControlCount; ++i)
    if (!name.empty() &&
        bound(settings, static_cast<Control>(i), settings::Device::Gamepad) == name)
      return static_cast<Control>(i);
  return Control::Count;
}

Control controlOfJoystickButton(const PlayerSettings& settings, int button) {
  const std::string name = joystickInputName({JoystickInput::Kind::Button, button, 0});
  for (std::size_t i = 0; i < kControlCount; ++i)
    if (bound(settings, static_cast<Control>(i), settings::Device::Gamepad) == name)
      return static_cast<Control>(i);
  return Control::Count;
}

// Relies on the arm controls standing in the enum as adjacent up/down pairs, slot after slot. Slot
// 2 gives 6 + 4 = 10, Arm3Up, and 7 + 4 = 11, Arm3Down, so "Y/H" with the default keys on a US
// layout. The slot is not checked: 4 would already land on Drill and Bucket.
std::string armKeyNames(const PlayerSettings& settings, int slot) {
  const auto up = static_cast<Control>(static_cast<int>(Control::Arm1Up) + 2 * slot);
  const auto down = static_cast<Control>(static_cast<int>(Control::Arm1Down) + 2 * slot);
  const std::string a = bound(settings, up, settings::Device::Keyboard);
  const std::string b = bound(settings, down, settings::Device::Keyboard);
  // An unbound side shows a dash, so the pair keeps its shape: "–/F" when only the down key is
  // bound.
  return (a.empty() ? "–" : keyLabel(a)) + "/" + (b.empty() ? "–" : keyLabel(b));
}

}  // namespace quarry::frontend
