// SPDX-License-Identifier: MIT
#include "frontend/bindings_sdl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/settings/player_settings.h"

namespace quarry::frontend {

namespace {

struct PadName {
  const char* name;
  const char* label;
};
constexpr PadName kPadLabels[] = {
    {"a", "A"},
    {"b", "B"},
    {"x", "X"},
    {"y", "Y"},
    {"back", "Back"},
    {"guide", "Guide"},
    {"start", "Start"},
    {"leftstick", "LS"},
    {"rightstick", "RS"},
    {"leftshoulder", "LB"},
    {"rightshoulder", "RB"},
    {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},
    {"dpleft", "D-pad left"},
    {"dpright", "D-pad right"},
    {"lefttrigger", "LT"},
    {"righttrigger", "RT"},
    {"misc1", "Share"},
};

/// Keys that keep their own job: the window's F3, F11 and F12, the view key C, the arrows
/// (they drive as well as the bound keys do) and the back key.
bool reserved(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_F3:
    case SDL_SCANCODE_F11:
    case SDL_SCANCODE_F12:
    case SDL_SCANCODE_C:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_AC_BACK:
      return true;
    default:
      return false;
  }
}

/// Gamepad buttons that keep their own job: B is the back key, Guide the system's.
bool reserved(SDL_GameControllerButton b) {
  return b == SDL_CONTROLLER_BUTTON_B || b == SDL_CONTROLLER_BUTTON_GUIDE;
}

}  // namespace

std::string keyLabel(const std::string& scancodeName) {
  const SDL_Scancode s = scancodeOf(scancodeName);
  // An unknown name is shown as stored, so a hand-edited setting stays readable.
  if (s == SDL_SCANCODE_UNKNOWN) return scancodeName;
  const char* label = SDL_GetKeyName(SDL_GetKeyFromScancode(s));
  // SDL gives an empty string for a key without a name; the stored name stands in, so a bound key
  // does not show as blank.
  return label && *label ? label : scancodeName;
}

std::string padLabel(const std::string& controlName) {
  for (const PadName& p : kPadLabels)
    if (controlName == p.name) return p.label;
  const JoystickInput j = joystickInputOf(controlName);
  if (j.kind == JoystickInput::Kind::Button) return "Button " + std::to_string(j.index);
  if (j.kind == JoystickInput::Kind::Axis)
    return "Axis " + std::to_string(j.index) +
           (j.whole           ? ""
            : j.direction > 0 ? "+"
                              : "-") +
           (j.whole && j.direction < 0 ? " (inverted)" : "");
  return controlName;
}

JoystickInput joystickInputOf(const std::string& name) {
  JoystickInput j;
  std::string digits;
  if (name.starts_with("b")) {
    j.kind = JoystickInput::Kind::Button;
    digits = name.substr(1);
  } else if (name.starts_with("+a") || name.starts_with("-a")) {
    j.kind = JoystickInput::Kind::Axis;
    j.direction = name[0] == '+' ? 1 : -1;
    digits = name.substr(2);
  } else if (name.starts_with("a")) {
    j.kind = JoystickInput::Kind::Axis;
    j.whole = true;
    j.direction = name.ends_with("~") ? -1 : 1;
    digits = name.substr(1, name.size() - (j.direction < 0 ? 2 : 1));
  } else {
    return {};
  }
  // A small number, in digits only ("b03" and "b" are not names).
  if (digits.empty() || digits.size() > 3 || (digits[0] == '0' && digits.size() > 1)) return {};
  int index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return {};
    index = index * 10 + (c - '0');
  }
  j.index = index;
  return j;
}

std::string joystickInputName(const JoystickInput& j) {
  const std::string n = std::to_string(j.index);
  switch (j.kind) {
    case JoystickInput::Kind::Button:
      return "b" + n;
    case JoystickInput::Kind::Axis:
      if (j.whole) return "a" + n + (j.direction < 0 ? "~" : "");
      return (j.direction > 0 ? "+a" : "-a") + n;
    default:
      return "";
  }
}

float axisLevel(int value, const JoystickInput& j) {
  constexpr float kDeadZone = 0.1f;
  const float v = static_cast<float>(std::clamp(value, -32768, 32767));
  float level = 0.0f;
  if (j.whole)
    level = j.direction > 0 ? (v + 32768.0f) / 65535.0f : (32767.0f - v) / 65535.0f;
  else
    level = j.direction > 0 ? v / 32767.0f : -v / 32768.0f;
  level = std::clamp(level, 0.0f, 1.0f);
  return level < kDeadZone ? 0.0f : (level - kDeadZone) / (1.0f - kDeadZone);
}

JoystickInput axisPushed(int axis, int rest, int value) {
  const int push = value - rest;
  if (std::abs(push) < 16384) return {};
  JoystickInput j{JoystickInput::Kind::Axis, axis, push > 0 ? 1 : -1, false};
  // From one end towards the other: the whole travel is the control's.
  j.whole = (rest < -16384 && push > 0) || (rest > 16384 && push < 0);
  return j;
}

bool plainJoystick(SDL_JoystickID which) {
  return SDL_JoystickFromInstanceID(which) && !SDL_GameControllerFromInstanceID(which);
}

SDL_Scancode scancodeOf(const std::string& name) {
  return name.empty() ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromName(name.c_str());
}

SDL_GameControllerButton padButtonOf(const std::string& name) {
  return name.empty() ? SDL_CONTROLLER_BUTTON_INVALID
                      : SDL_GameControllerGetButtonFromString(name.c_str());
}

SDL_GameControllerAxis padTriggerOf(const std::string& name) {
  const SDL_GameControllerAxis a = name.empty() ? SDL_CONTROLLER_AXIS_INVALID
                                                : SDL_GameControllerGetAxisFromString(name.c_str());
  // SDL also resolves stick axes such as "leftx"; these are turned away because heldControls reads
  // the result as a trigger with a one-sided threshold.
  return a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT
             ? a
             : SDL_CONTROLLER_AXIS_INVALID;
}

bool BindingCapture::take(const SDL_Event& e, PlayerSettings& settings) {
  // What the capture's own presses leave behind: their releases.
  if (e.type == SDL_KEYUP && e.key.keysym.scancode == swallowKey_ &&
      swallowKey_ != SDL_SCANCODE_UNKNOWN) {
    swallowKey_ = SDL_SCANCODE_UNKNOWN;
    return true;
  }
  if (e.type == SDL_CONTROLLERBUTTONUP && e.cbutton.button == swallowButton_) {
    swallowButton_ = SDL_CONTROLLER_BUTTON_INVALID;
    return true;
  }
  if (e.type == SDL_JOYBUTTONUP && e.jbutton.button == swallowJoyButton_ &&
      plainJoystick(e.jbutton.which)) {
    swallowJoyButton_ = -1;
    return true;
  }
  const auto& capture = settings.capture();
  if (!capture) {
    // Where the axes are while nobody waits: where a push for a binding starts from.
    if (e.type == SDL_JOYAXISMOTION) rest_[{e.jaxis.which, e.jaxis.axis}] = e.jaxis.value;
    return false;
  }
  const bool keyboard = capture->device == settings::Device::Keyboard;
  switch (e.type) {
    case SDL_KEYDOWN: {
      if (e.key.repeat) return true;
      const SDL_Scancode s = e.key.keysym.scancode;
      swallowKey_ = s;
      // Escape cancels on either device: a player without a gamepad can always back out.
      if (s == SDL_SCANCODE_ESCAPE) {
        settings.cancelCapture();
        return true;
      }
      if (!keyboard || reserved(s)) return true;
      const char* name = SDL_GetScancodeName(s);
      if (!name || !*name) return true;
      settings.bind(capture->control, settings::Device::Keyboard, name);
      settings.cancelCapture();
      return true;
    }
    case SDL_KEYUP:
      return true;
    case SDL_CONTROLLERBUTTONDOWN: {
      const auto b = static_cast<SDL_GameControllerButton>(e.cbutton.button);
      swallowButton_ = b;
      if (b == SDL_CONTROLLER_BUTTON_BACK) {
        settings.cancelCapture();
        return true;
      }
      const char* name = SDL_GameControllerGetStringForButton(b);
      if (keyboard || !name || reserved(b)) return true;
      settings.bind(capture->control, settings::Device::Gamepad, name);
      settings.cancelCapture();
      return true;
    }
    case SDL_CONTROLLERBUTTONUP:
      return true;
    case SDL_JOYBUTTONDOWN: {
      if (!plainJoystick(e.jbutton.which)) return false;  // comes again as the controller's
      swallowJoyButton_ = e.jbutton.button;
      if (keyboard) return true;
      settings.bind(capture->control, settings::Device::Gamepad,
                    joystickInputName({JoystickInput::Kind::Button, e.jbutton.button, 0}));
      settings.cancelCapture();
      return true;
    }
    case SDL_JOYBUTTONUP:
      return plainJoystick(e.jbutton.which);
    case SDL_JOYAXISMOTION: {
      if (keyboard || !plainJoystick(e.jaxis.which)) return false;
      int rest = 0;
      if (const auto it = rest_.find({e.jaxis.which, e.jaxis.axis}); it != rest_.end()) {
        rest = it->second;
      } else if (Sint16 initial = 0; SDL_JoystickGetAxisInitialState(
                     SDL_JoystickFromInstanceID(e.jaxis.which), e.jaxis.axis, &initial)) {
        rest = initial;
      }
      const JoystickInput pushed = axisPushed(e.jaxis.axis, rest, e.jaxis.value);
      if (pushed.kind == JoystickInput::Kind::None) return true;
      settings.bind(capture->control, settings::Device::Gamepad, joystickInputName(pushed));
      settings.cancelCapture();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quarry::frontend
