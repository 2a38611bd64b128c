// SPDX-License-Identifier: MIT
#include "frontend/bindings_sdl.h"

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

/// Keys that keep their own job: the window's F3 and F11, the view key C, the arrows
/// (they drive as well as the bound keys do) and the back key.
bool reserved(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_F3:
    case SDL_SCANCODE_F11:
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
  if (s == SDL_SCANCODE_UNKNOWN) return scancodeName;
  const char* label = SDL_GetKeyName(SDL_GetKeyFromScancode(s));
  return label && *label ? label : scancodeName;
}

std::string padLabel(const std::string& controlName) {
  for (const PadName& p : kPadLabels)
    if (controlName == p.name) return p.label;
  return controlName;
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
  const auto& capture = settings.capture();
  if (!capture) return false;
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
    default:
      return false;
  }
}

}  // namespace quarry::frontend
