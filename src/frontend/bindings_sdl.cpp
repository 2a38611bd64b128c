#include "frontend/bindings_sdl.h"

#include <cstring>

#include "runtime/settings/player_settings.h"

namespace quarry::frontend {

namespace {

constexpr Sint16 kTriggerPressed = 20000;  // of 32767: a trigger pulled well past its rest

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

/// Keys that keep their own job: the back key and the window's F3 and F11.
bool reserved(SDL_Scancode s) {
  return s == SDL_SCANCODE_F3 || s == SDL_SCANCODE_F11 || s == SDL_SCANCODE_AC_BACK;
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
      if (keyboard || !name) return true;
      settings.bind(capture->control, settings::Device::Gamepad, name);
      settings.cancelCapture();
      return true;
    }
    case SDL_CONTROLLERBUTTONUP:
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      const auto a = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
      const bool trigger =
          a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      if (keyboard || !trigger || e.caxis.value < kTriggerPressed) return false;
      settings.bind(capture->control, settings::Device::Gamepad,
                    SDL_GameControllerGetStringForAxis(a));
      settings.cancelCapture();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quarry::frontend
