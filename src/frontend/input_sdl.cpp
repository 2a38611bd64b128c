#include "frontend/input_sdl.h"

#include <algorithm>
#include <cmath>

#include "frontend/ui_layout.h"
#include "runtime/core/input_state.h"
#include "runtime/core/world.h"
#include "runtime/settings/player_settings.h"

namespace quarry::frontend {

namespace {

float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
  const float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
  return std::clamp(v, -1.0f, 1.0f);
}

float deadZone(float v, float dz = 0.15f) {
  if (std::fabs(v) < dz) return 0.0f;
  return (v - std::copysign(dz, v)) / (1.0f - dz);
}

}  // namespace

InputSdl::InputSdl() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i))
      if (auto* p = SDL_GameControllerOpen(i)) pads_.push_back(p);
}

InputSdl::~InputSdl() {
  for (auto* p : pads_) SDL_GameControllerClose(p);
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
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11) requests.toggleFullscreen = true;
      if (e.key.keysym.sym == SDLK_F3) requests.toggleDebug = true;
      if (e.key.keysym.sym == SDLK_p) input.pausePressed = true;
      if (e.key.keysym.sym == SDLK_c) input.viewPressed = true;
      break;
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
        input.backReleased = true;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (auto* p = SDL_GameControllerOpen(e.cdevice.which)) {
        if (std::find(pads_.begin(), pads_.end(), p) == pads_.end()) pads_.push_back(p);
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
    case SDL_CONTROLLERBUTTONDOWN:
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START) input.pausePressed = true;
      break;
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

void drivingAxes(const Uint8* keys, const std::vector<PadAxes>& pads, InputState& input) {
  float throttle = 0.0f, steering = 0.0f, brake = 0.0f;
  if (keys[SDL_SCANCODE_UP] || keys[SDL_SCANCODE_W]) throttle += 1.0f;
  if (keys[SDL_SCANCODE_DOWN] || keys[SDL_SCANCODE_S]) throttle -= 1.0f;
  if (keys[SDL_SCANCODE_RIGHT] || keys[SDL_SCANCODE_D]) steering += 1.0f;
  if (keys[SDL_SCANCODE_LEFT] || keys[SDL_SCANCODE_A]) steering -= 1.0f;
  if (keys[SDL_SCANCODE_SPACE]) brake = 1.0f;
  for (const PadAxes& p : pads) {
    steering += deadZone(p.leftX);
    throttle += deadZone(p.rightTrigger, 0.05f);
    brake = std::max(brake, deadZone(p.leftTrigger, 0.05f));
  }
  input.throttle = std::clamp(throttle, -1.0f, 1.0f);
  input.steering = std::clamp(steering, -1.0f, 1.0f);
  input.brake = std::clamp(brake, 0.0f, 1.0f);
}

void InputSdl::pollAxes(InputState& input) const {
  std::vector<PadAxes> pads;
  for (auto* p : pads_)
    pads.push_back({axis(p, SDL_CONTROLLER_AXIS_LEFTX), axis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
                    axis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT)});
  drivingAxes(SDL_GetKeyboardState(nullptr), pads, input);
  // The right stick looks around (the camera takes it while no arm panel is up).
  input.lookX = input.lookY = 0.0f;
  for (auto* p : pads_) {
    input.lookX =
        std::clamp(input.lookX + deadZone(axis(p, SDL_CONTROLLER_AXIS_RIGHTX)), -1.0f, 1.0f);
    input.lookY =
        std::clamp(input.lookY - deadZone(axis(p, SDL_CONTROLLER_AXIS_RIGHTY)), -1.0f, 1.0f);
  }
}

}  // namespace quarry::frontend
