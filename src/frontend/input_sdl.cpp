// SPDX-License-Identifier: MIT
#include "frontend/input_sdl.h"

#include <algorithm>
#include <cmath>

#include "frontend/ui_layout.h"
#include "runtime/core/input_state.h"
#include "runtime/core/world.h"
#include "runtime/settings/player_settings.h"
#include "runtime/ui/key_controls.h"

namespace quarry::frontend {

namespace {

// SDL axes run from -32768 to 32767, so a stick pushed fully left would come out just below -1
// without the clamp.
float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
  const float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
  return std::clamp(v, -1.0f, 1.0f);
}

// Rescales what lies beyond the dead zone, so the output starts at zero at its edge and still
// reaches 1: with dz 0.15, an input of 0.575 gives 0.425 / 0.85 = 0.5. A plain cut-off would jump
// from 0 to 0.15.
float deadZone(float v, float dz = 0.15f) {
  if (std::fabs(v) < dz) return 0.0f;
  return (v - std::copysign(dz, v)) / (1.0f - dz);
}

}  // namespace

InputSdl::InputSdl(const std::filesystem::path& mappings) {
  std::error_code ec;
  if (!mappings.empty() && std::filesystem::exists(mappings, ec)) {
    const int added = SDL_GameControllerAddMappingsFromFile(mappings.c_str());
    mappingsNote_ = added < 0 ? "gamepad: cannot read the controller mappings of " +
                                    mappings.string() + ": " + SDL_GetError()
                              : "gamepad: " + std::to_string(added) +
                                    " controller mapping(s) from " + mappings.string();
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i))
      openController(i);
    else
      openJoystick(i);
  }
}

InputSdl::~InputSdl() {
  for (auto* p : pads_) SDL_GameControllerClose(p);
  for (auto* j : joysticks_) SDL_JoystickClose(j);
}

void InputSdl::openController(int deviceIndex) {
  // Open already (present at the start, and now announced): SDL would count a second open.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || SDL_GameControllerFromInstanceID(id)) return;
  if (auto* p = SDL_GameControllerOpen(deviceIndex)) pads_.push_back(p);
}

void InputSdl::openJoystick(int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || SDL_JoystickFromInstanceID(id) || SDL_IsGameController(deviceIndex)) return;
  if (auto* j = SDL_JoystickOpen(deviceIndex)) joysticks_.push_back(j);
}

void InputSdl::handle(const SDL_Event& e, World& world, InputState& input, WindowRequests& requests,
                      float windowWidth, float windowHeight, bool pointerTaken) {
  // "Press the new key" on the SETTINGS screen takes the key before the game sees it.
  if (capture_.take(e, world.service<PlayerSettings>())) return;
  const CanvasMapping m = CanvasMapping::forWindow(windowWidth, windowHeight);
  enum class Kind { Down, Move, Up };
  auto pointer = [&](Kind kind, int id, float x, float y) {
    UiSystem& ui = UiSystem::current();
    const Vec2 p = m.toCanvas({x, y});
    if (kind == Kind::Down)
      ui.pointerDown(id, p);
    else if (kind == Kind::Up)
      ui.pointerUp(id, p);
    else
      ui.pointerMove(id, p);
  };
  switch (e.type) {
    case SDL_QUIT:
      requests.quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.focusLost = true;
      break;
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      const SDL_Keycode sym = e.key.keysym.sym;
      if (sym == SDLK_F11) requests.toggleFullscreen = true;
      if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
        requests.toggleFullscreen = true;
        break;  // the window's, not the game's
      }
      if (sym == SDLK_F3) requests.toggleDebug = true;
#ifndef __EMSCRIPTEN__
      if (sym == SDLK_F12) requests.screenshot = true;  // (the browser's own key in the page)
#endif
      if (e.key.keysym.sym == SDLK_c) input.viewPressed = true;
      const Control c = controlOfKey(world.service<PlayerSettings>(), e.key.keysym.scancode);
      if (c == Control::Pause) input.pausePressed = true;
      if (c == Control::Bucket) input.bucketPressed = true;
      break;
    }
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
        input.backReleased = true;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      openController(e.cdevice.which);
      break;
    case SDL_JOYDEVICEADDED:
      openJoystick(e.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      joysticks_.erase(std::remove_if(joysticks_.begin(), joysticks_.end(),
                                      [&](SDL_Joystick* j) {
                                        if (SDL_JoystickInstanceID(j) != e.jdevice.which)
                                          return false;
                                        SDL_JoystickClose(j);
                                        return true;
                                      }),
                       joysticks_.end());
      break;
    case SDL_JOYBUTTONDOWN:
      if (plainJoystick(e.jbutton.which)) {
        const Control c =
            controlOfJoystickButton(world.service<PlayerSettings>(), e.jbutton.button);
        if (c == Control::Pause) input.pausePressed = true;
        if (c == Control::Bucket) input.bucketPressed = true;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      pads_.erase(std::remove_if(pads_.begin(), pads_.end(),
                                 [&](SDL_GameController* p) {
                                   if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) !=
                                       e.cdevice.which)
                                     return false;
                                   SDL_GameControllerClose(p);
                                   return true;
                                 }),
                  pads_.end());
      break;
    case SDL_CONTROLLERBUTTONDOWN: {
      const Control c = controlOfButton(world.service<PlayerSettings>(),
                                        static_cast<SDL_GameControllerButton>(e.cbutton.button));
      if (c == Control::Pause) input.pausePressed = true;
      if (c == Control::Bucket) input.bucketPressed = true;
      break;
    }
    case SDL_CONTROLLERBUTTONUP:
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
          e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
        input.backReleased = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
          !pointerTaken)
        pointer(Kind::Down, 0, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      // Releases always go through, so a press is never left hanging.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        pointer(Kind::Up, 0, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
        pointer(Kind::Move, 0, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEWHEEL:
      input.zoomSteps +=
          static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const Kind kind = e.type == SDL_FINGERDOWN ? Kind::Down
                        : e.type == SDL_FINGERUP ? Kind::Up
                                                 : Kind::Move;
      pointer(kind, static_cast<int>(e.tfinger.fingerId), e.tfinger.x * windowWidth,
              e.tfinger.y * windowHeight);
      break;
    }
    default:
      break;
  }
}

void controlAxes(const ControlStates& held, const Uint8* keys, const std::vector<PadAxes>& pads,
                 InputState& input) {
  auto on = [&held](Control c) {
    return std::clamp(held[static_cast<std::size_t>(c)], 0.0f, 1.0f);
  };
  float throttle = 0.0f, steering = 0.0f, brake = 0.0f;
  // A control held as far as it is (a wheel's axis, a pedal), an arrow key all the way.
  auto either = [&](Control c, SDL_Scancode arrow) { return keys[arrow] ? 1.0f : on(c); };
  throttle += either(Control::Accelerate, SDL_SCANCODE_UP);
  throttle -= either(Control::Reverse, SDL_SCANCODE_DOWN);
  steering += either(Control::SteerRight, SDL_SCANCODE_RIGHT);
  steering -= either(Control::SteerLeft, SDL_SCANCODE_LEFT);
  brake = on(Control::Brake);
  float leftY = 0.0f, rightX = 0.0f, rightY = 0.0f;
  for (const PadAxes& p : pads) {
    steering += deadZone(p.leftX);
    throttle += deadZone(p.rightTrigger, 0.05f);
    brake = std::max(brake, deadZone(p.leftTrigger, 0.05f));
    leftY -= deadZone(p.leftY);  // SDL's y grows downwards
    rightX += deadZone(p.rightX);
    rightY -= deadZone(p.rightY);
  }
  input.throttle = std::clamp(throttle, -1.0f, 1.0f);
  input.steering = std::clamp(steering, -1.0f, 1.0f);
  input.brake = std::clamp(brake, 0.0f, 1.0f);
  input.leftStickY = std::clamp(leftY, -1.0f, 1.0f);
  input.rightStickX = std::clamp(rightX, -1.0f, 1.0f);
  input.rightStickY = std::clamp(rightY, -1.0f, 1.0f);
  for (int slot = 0; slot < kArmSlots; ++slot) {
    const auto up = static_cast<Control>(static_cast<int>(Control::Arm1Up) + 2 * slot);
    const auto down = static_cast<Control>(static_cast<int>(Control::Arm1Down) + 2 * slot);
    input.armKeys[static_cast<std::size_t>(slot)] = on(up) - on(down);
  }
  input.drillHeld = on(Control::Drill) >= 0.5f;
}

void InputSdl::pollControls(World& world, InputState& input) const {
  const PlayerSettings& settings = world.service<PlayerSettings>();
  std::vector<PadAxes> pads;
  for (auto* p : pads_)
    pads.push_back({axis(p, SDL_CONTROLLER_AXIS_LEFTX), axis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
                    axis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT), axis(p, SDL_CONTROLLER_AXIS_LEFTY),
                    axis(p, SDL_CONTROLLER_AXIS_RIGHTX), axis(p, SDL_CONTROLLER_AXIS_RIGHTY)});
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  controlAxes(heldControls(settings, keys, pads_, joysticks_), keys, pads, input);
  for (int slot = 0; slot < kArmSlots; ++slot)
    input.armKeyNames[static_cast<std::size_t>(slot)] = armKeyNames(settings, slot);
  // The right stick works the arms while a machine panel is up, else it looks around.
  const bool arms = SliderKeys::panelShown();
  input.lookX = arms ? 0.0f : input.rightStickX;
  input.lookY = arms ? 0.0f : input.rightStickY;
}

}  // namespace quarry::frontend
