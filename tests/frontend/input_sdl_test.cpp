// Keys and controller axes into the driving axes of the frame.

#include "frontend/input_sdl.h"

#include <gtest/gtest.h>

#include <array>

#include "runtime/core/input_state.h"

namespace quarry::frontend {
namespace {

TEST(InputSdl, KeysAndControllersDrive) {
  struct Case {
    const char* what;
    std::vector<SDL_Scancode> held;
    std::vector<PadAxes> pads;
    float throttle, steering, brake;
  } cases[] = {
      {"nothing", {}, {}, 0, 0, 0},
      {"up and right", {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}, {}, 1, 1, 0},
      {"WASD reverse left", {SDL_SCANCODE_S, SDL_SCANCODE_A}, {}, -1, -1, 0},
      {"both ways cancel", {SDL_SCANCODE_LEFT, SDL_SCANCODE_D}, {}, 0, 0, 0},
      {"space brakes", {SDL_SCANCODE_SPACE}, {}, 0, 0, 1},
      {"stick in its dead zone", {}, {{0.1f, 0.0f, 0.0f}}, 0, 0, 0},
      {"stick full left, half trigger", {}, {{-1.0f, 0.525f, 0.0f}}, 0.5f, -1, 0},
      {"left trigger brakes", {}, {{0.0f, 0.0f, 1.0f}}, 0, 0, 1},
      {"key and stick add up, clamped", {SDL_SCANCODE_RIGHT}, {{1.0f, 1.0f, 0.0f}}, 1, 1, 0},
      {"two pads", {}, {{-0.575f, 0, 0}, {-0.575f, 0, 0}}, 0, -1, 0},
  };
  for (const auto& c : cases) {
    std::array<Uint8, SDL_NUM_SCANCODES> keys{};
    for (auto k : c.held) keys[k] = 1;
    InputState in;
    in.brake = 0.7f;  // last frame's value is replaced, not kept
    drivingAxes(keys.data(), c.pads, in);
    EXPECT_NEAR(in.throttle, c.throttle, 1e-5f) << c.what;
    EXPECT_NEAR(in.steering, c.steering, 1e-5f) << c.what;
    EXPECT_NEAR(in.brake, c.brake, 1e-5f) << c.what;
  }
}

}  // namespace
}  // namespace quarry::frontend
