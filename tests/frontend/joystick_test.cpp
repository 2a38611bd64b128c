// SPDX-License-Identifier: MIT
// Game controllers and plain joysticks through SDL's virtual devices (no display needed): a
// pad present at the start is opened once and closed as often, a wheel SDL does not know as
// a controller drives through the controls' gamepad bindings (its axes as far as they are
// pushed from where they rest, its buttons), "press the new button" binds its axes and
// buttons, and controller mappings come from the player's file and SDL_GAMECONTROLLERCONFIG.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>

#include "frontend/bindings_sdl.h"
#include "frontend/controls_sdl.h"
#include "frontend/input_sdl.h"
#include "runtime/core/input_state.h"
#include "runtime/settings/player_settings.h"
#include "support/scratch_dir.h"
#include "support/world_fixture.h"

namespace quarry::frontend {
namespace {

using settings::Device;

class Joysticks : public test::WorldTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    world.service<PlayerSettings>().setControls(settingsControls());
  }
  void TearDown() override {
    input.reset();
    for (int index : attached) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  }
  int attach(SDL_JoystickType type, int axes, int buttons) {
    const int index = SDL_JoystickAttachVirtual(type, axes, buttons, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    attached.insert(attached.begin(), index);  // detached last first
    return index;
  }
  /// The window's handling of the queued events, then of the held controls.
  InputState events() {
    InputState in;
    WindowRequests requests;
    SDL_Event e;
    SDL_JoystickUpdate();
    while (SDL_PollEvent(&e)) input->handle(e, world, in, requests, 1280, 720, false);
    input->pollControls(world, in);
    return in;
  }
  static std::size_t control(Control c) { return static_cast<std::size_t>(c); }
  std::unique_ptr<InputSdl> input;
  std::vector<int> attached;
};

TEST_F(Joysticks, APadPresentAtTheStartIsOpenedOnce) {
  const int index = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15);
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  input = std::make_unique<InputSdl>();
  EXPECT_EQ(input->controllers(), 1);
  events();  // its arrival, announced at the start, opens it no second time
  EXPECT_EQ(input->controllers(), 1);
  EXPECT_EQ(input->joysticks(), 0) << "a controller is not also a plain joystick";
  input.reset();
  EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr) << "closed as often as it was opened";
  EXPECT_EQ(SDL_JoystickFromInstanceID(id), nullptr);
}

TEST_F(Joysticks, AWheelDrivesThroughItsBoundAxesAndButtons) {
  const int index = attach(SDL_JOYSTICK_TYPE_WHEEL, 3, 8);
  ASSERT_FALSE(SDL_IsGameController(index)) << "SDL knows no mapping for the wheel";
  input = std::make_unique<InputSdl>();
  EXPECT_EQ(input->controllers(), 0);
  EXPECT_EQ(input->joysticks(), 1);
  SDL_Joystick* wheel = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(wheel, nullptr);
  // The pedals rest at one end of their axes, the wheel in the middle.
  SDL_JoystickSetVirtualAxis(wheel, 1, -32768);
  SDL_JoystickSetVirtualAxis(wheel, 2, -32768);
  events();
  PlayerSettings& s = world.service<PlayerSettings>();
  s.bind(control(Control::SteerRight), Device::Gamepad, "+a0");
  s.bind(control(Control::SteerLeft), Device::Gamepad, "-a0");
  s.bind(control(Control::Accelerate), Device::Gamepad, "a1");  // pedals: their whole travel
  s.bind(control(Control::Reverse), Device::Gamepad, "a2");
  s.bind(control(Control::Pause), Device::Gamepad, "b2");
  struct Step {
    const char* what;
    Sint16 wheelAxis, gas, brake;
    float steering, throttle;
  };
  const Step steps[] = {
      {"at rest", 0, -32768, -32768, 0.0f, 0.0f},
      {"half right, gas down", 16384, 32767, -32768, (0.5f - 0.1f) / 0.9f, 1.0f},
      {"full left, gas half", -32768, 0, -32768, -1.0f, (0.5f - 0.1f) / 0.9f},
      {"brake down, reversing", 0, -32768, 32767, 0.0f, -1.0f},
  };
  for (const Step& step : steps) {
    SDL_JoystickSetVirtualAxis(wheel, 0, step.wheelAxis);
    SDL_JoystickSetVirtualAxis(wheel, 1, step.gas);
    SDL_JoystickSetVirtualAxis(wheel, 2, step.brake);
    const InputState in = events();
    EXPECT_NEAR(in.steering, step.steering, 0.01f) << step.what;
    EXPECT_NEAR(in.throttle, step.throttle, 0.01f) << step.what;
  }
  SDL_JoystickSetVirtualButton(wheel, 2, SDL_PRESSED);
  EXPECT_TRUE(events().pausePressed) << "its button 2 pauses";
  SDL_JoystickSetVirtualButton(wheel, 2, SDL_RELEASED);
  EXPECT_FALSE(events().pausePressed);
}

TEST_F(Joysticks, PressTheNewButtonBindsAWheelsAxesAndButtons) {
  const int index = attach(SDL_JOYSTICK_TYPE_WHEEL, 3, 8);
  input = std::make_unique<InputSdl>();
  SDL_Joystick* wheel = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(wheel, nullptr);
  SDL_JoystickSetVirtualAxis(wheel, 2, -32768);  // a pedal, at rest
  events();
  PlayerSettings& s = world.service<PlayerSettings>();

  // A small push is not taken; past halfway it is.
  s.startCapture(control(Control::Brake), Device::Gamepad);
  SDL_JoystickSetVirtualAxis(wheel, 2, -20000);
  events();
  EXPECT_TRUE(s.capture().has_value()) << "a touch of the pedal is not a choice";
  SDL_JoystickSetVirtualAxis(wheel, 2, 20000);
  events();
  EXPECT_FALSE(s.capture().has_value());
  EXPECT_EQ(s.bound(control(Control::Brake), Device::Gamepad), "a2") << "the pedal's whole travel";
  EXPECT_EQ(padLabel("a2"), "Axis 2");
  // The wheel, from the middle: half its axis.
  s.startCapture(control(Control::SteerLeft), Device::Gamepad);
  SDL_JoystickSetVirtualAxis(wheel, 0, -30000);
  events();
  EXPECT_EQ(s.bound(control(Control::SteerLeft), Device::Gamepad), "-a0");
  EXPECT_EQ(padLabel("-a0"), "Axis 0-");
  SDL_JoystickSetVirtualAxis(wheel, 0, 0);
  events();

  s.startCapture(control(Control::Bucket), Device::Gamepad);
  SDL_JoystickSetVirtualButton(wheel, 5, SDL_PRESSED);
  const InputState in = events();
  EXPECT_FALSE(in.bucketPressed) << "the press that binds does not reach the game";
  EXPECT_EQ(s.bound(control(Control::Bucket), Device::Gamepad), "b5");
  EXPECT_EQ(padLabel("b5"), "Button 5");
  SDL_JoystickSetVirtualButton(wheel, 5, SDL_RELEASED);
  events();

  // Waiting for a key: the wheel's buttons do not end the wait.
  s.startCapture(control(Control::Pause), Device::Keyboard);
  SDL_JoystickSetVirtualButton(wheel, 1, SDL_PRESSED);
  events();
  EXPECT_TRUE(s.capture().has_value());
  s.cancelCapture();
}

TEST_F(Joysticks, ControllerMappingsComeFromTheFileAndTheEnvironment) {
  const test::ScratchDir scratch("quarry_mappings");
  // A wheel of some maker's, by its USB vendor and product.
  const char* guid = "03000000341200007856000001010000";
  const std::string mapping =
      std::string(guid) + ",Test wheel,a:b0,b:b1,leftx:a0,righttrigger:a1,platform:Linux,";
  auto known = [guid] {
    char* m = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    const bool found = m && std::string(m).find("Test wheel") != std::string::npos;
    SDL_free(m);
    return found;
  };
  ASSERT_FALSE(known());
  const auto file = scratch.path() / "gamecontrollerdb.txt";
  std::ofstream(file) << "# the player's mappings\n" << mapping << "\nnot a mapping\n";
  input = std::make_unique<InputSdl>(file);
  EXPECT_EQ(input->mappingsNote(), "gamepad: 1 controller mapping(s) from " + file.string());
  EXPECT_TRUE(known());
  input.reset();

  // No file: nothing said, nothing read.
  EXPECT_EQ(InputSdl(scratch.path() / "none.txt").mappingsNote(), "");

  // From the environment, which SDL reads when its controller support starts: the window's
  // start keeps it.
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  ASSERT_FALSE(known());
  ::setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
  ::unsetenv("SDL_GAMECONTROLLERCONFIG");
  input = std::make_unique<InputSdl>(scratch.path() / "none.txt");
  EXPECT_TRUE(known());
}

TEST(JoystickNames, StoredNamesAndAxisLevels) {
  const std::pair<const char*, JoystickInput> names[] = {
      {"b0", {JoystickInput::Kind::Button, 0, 0, false}},
      {"b12", {JoystickInput::Kind::Button, 12, 0, false}},
      {"+a1", {JoystickInput::Kind::Axis, 1, 1, false}},
      {"-a3", {JoystickInput::Kind::Axis, 3, -1, false}},
      {"a2", {JoystickInput::Kind::Axis, 2, 1, true}},
      {"a2~", {JoystickInput::Kind::Axis, 2, -1, true}},
      {"b", {}},
      {"b01", {}},
      {"b1x", {}},
      {"a", {}},
      {"a~", {}},
      {"+a", {}},
      {"b1234", {}},
      {"start", {}},
  };
  for (const auto& [name, expected] : names) {
    const JoystickInput j = joystickInputOf(name);
    EXPECT_EQ(j.kind, expected.kind) << name;
    if (j.kind == JoystickInput::Kind::None) continue;
    EXPECT_EQ(j.index, expected.index) << name;
    EXPECT_EQ(j.direction, expected.direction) << name;
    EXPECT_EQ(j.whole, expected.whole) << name;
    EXPECT_EQ(joystickInputName(j), name);
  }
  struct Level {
    const char* input;
    int value;
    float level;
  };
  const Level levels[] = {
      {"+a0", 0, 0.0f},      {"+a0", 32767, 1.0f}, {"-a0", -32768, 1.0f}, {"+a0", -32768, 0.0f},
      {"+a0", 2000, 0.0f},   {"a0", 32767, 1.0f},  {"a0", -32768, 0.0f},  {"a0", 0, 0.4444f},
      {"a0~", -32768, 1.0f}, {"a0~", 32767, 0.0f},
  };
  for (const Level& l : levels)
    EXPECT_NEAR(axisLevel(l.value, joystickInputOf(l.input)), l.level, 0.001f)
        << l.input << " at " << l.value;
  struct Push {
    int rest, value;
    const char* name;
  };
  const Push pushes[] = {
      {0, 20000, "+a4"}, {0, -20000, "-a4"},    {0, 10000, ""},
      {-32768, 0, "a4"}, {32767, -5000, "a4~"}, {-32768, -20000, ""},
  };
  for (const Push& p : pushes)
    EXPECT_EQ(joystickInputName(axisPushed(4, p.rest, p.value)), p.name)
        << p.rest << " to " << p.value;
}

}  // namespace
}  // namespace quarry::frontend
