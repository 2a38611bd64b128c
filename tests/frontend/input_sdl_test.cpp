// SPDX-License-Identifier: MIT
// Keys and controller axes into the frame's input: the control table's keys (their
// defaults and the player's own), the arrows, the sticks and triggers.

#include "frontend/input_sdl.h"

#include <gtest/gtest.h>

#include <array>

#include "frontend/controls_sdl.h"
#include "runtime/core/input_state.h"
#include "runtime/settings/player_settings.h"
#include "support/world_fixture.h"

namespace quarry::frontend {
namespace {

// Checks how keys and pads become the frame's InputState, in two stages. Bindings kept in
// PlayerSettings turn raw key states into held controls, and controlAxes then combines those with
// the arrow keys and pad axes into clamped driving and arm values. The first two tests enter at
// the second stage with hand-built ControlStates, so they need no settings. The ControlTable tests
// load the table into the world's settings first, because the lookups from key to control go
// through it.
ControlStates holding(std::initializer_list<Control> controls) {
  ControlStates held{};
  for (Control c : controls) held[static_cast<std::size_t>(c)] = true;
  return held;
}

TEST(InputSdl, KeysAndControllersDrive) {
  struct Case {
    const char* what;
    ControlStates held;
    std::vector<SDL_Scancode> arrows;
    std::vector<PadAxes> pads;
    // Expected results. In the pads column the first number steers, the second is throttle and the
    // third is brake. Half throttle from a trigger at 0.525 fits a dead zone of 0.05 with the rest
    // rescaled: (0.525 - 0.05) / 0.95 = 0.5. In the last row neither pad may overwrite the other,
    // as both together must reach full left.
    float throttle, steering, brake;
  } cases[] = {
      {"nothing", {}, {}, {}, 0, 0, 0},
      {"up and right", {}, {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}, {}, 1, 1, 0},
      {"reverse left", holding({Control::Reverse, Control::SteerLeft}), {}, {}, -1, -1, 0},
      {"both ways cancel", holding({Control::SteerRight}), {SDL_SCANCODE_LEFT}, {}, 0, 0, 0},
      {"the hand brake", holding({Control::Brake}), {}, {}, 0, 0, 1},
      {"stick in its dead zone", {}, {}, {{0.1f, 0.0f, 0.0f}}, 0, 0, 0},
      {"stick full left, half trigger", {}, {}, {{-1.0f, 0.525f, 0.0f}}, 0.5f, -1, 0},
      {"left trigger brakes", {}, {}, {{0.0f, 0.0f, 1.0f}}, 0, 0, 1},
      {"key and stick add up, clamped",
       holding({Control::Accelerate}),
       {SDL_SCANCODE_RIGHT},
       {{1.0f, 1.0f, 0.0f}},
       1,
       1,
       0},
      {"two pads", {}, {}, {{-0.575f, 0, 0}, {-0.575f, 0, 0}}, 0, -1, 0},
  };
  for (const auto& c : cases) {
    // Zeroed anew for each row, so an arrow key from one case can't leak into the next.
    std::array<Uint8, SDL_NUM_SCANCODES> keys{};
    for (auto k : c.arrows) keys[k] = 1;
    InputState in;
    in.brake = 0.7f;  // last frame's value is replaced, not kept
    controlAxes(c.held, keys.data(), c.pads, in);
    EXPECT_NEAR(in.throttle, c.throttle, 1e-5f) << c.what;
    EXPECT_NEAR(in.steering, c.steering, 1e-5f) << c.what;
    EXPECT_NEAR(in.brake, c.brake, 1e-5f) << c.what;
  }
}

TEST(InputSdl, TheArmSlotsTakeTheirKeysAndTheFreeSticks) {
  std::array<Uint8, SDL_NUM_SCANCODES> keys{};
  InputState in;
  PadAxes pad;
  pad.leftY = -1.0f;  // pushed up (SDL's y grows downwards)
  pad.rightX = 0.1f;  // in the dead zone
  pad.rightY = 1.0f;  // pulled down
  controlAxes(holding({Control::Arm1Up, Control::Arm2Up, Control::Arm2Down, Control::Arm3Down,
                       Control::Drill}),
              keys.data(), {pad}, in);
  // One value a slot: up alone gives 1, up and down together cancel to 0, down alone gives -1, and
  // the untouched fourth slot stays 0.
  EXPECT_EQ(in.armKeys, (std::array<float, kArmSlots>{1, 0, -1, 0}));
  // The sign is turned round on the way: SDL's -1 for a stick pushed up arrives as +1, and the
  // right stick's +1 below as -1.
  EXPECT_FLOAT_EQ(in.leftStickY, 1.0f);
  EXPECT_FLOAT_EQ(in.rightStickX, 0.0f);
  EXPECT_FLOAT_EQ(in.rightStickY, -1.0f);
  EXPECT_TRUE(in.drillHeld);
  EXPECT_EQ(in.throttle, 0.0f) << "the free sticks do not drive";
}

class ControlTable : public test::WorldTest {
 protected:
  PlayerSettings& settings = world.service<PlayerSettings>();
  // The settings reference is a member, so it is bound before this body runs.
  ControlTable() { settings.setControls(settingsControls()); }
  static SDL_Event keyDown(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    return e;
  }
  // Window requests raised by the event are dropped here; the tests look only at the InputState.
  void handle(InputSdl& input, const SDL_Event& e, InputState& state) {
    WindowRequests requests;
    input.handle(e, world, state, requests, 1280, 720, false);
  }
};

TEST_F(ControlTable, EveryControlHasItsRowWithANameALabelAndADefaultKey) {
  const auto& table = controlTable();
  for (std::size_t i = 0; i < kControlCount; ++i) {
    // The enum value serves as the row index in bind() and in ControlStates, so a row out of order
    // would bind or hold the wrong control.
    EXPECT_EQ(static_cast<std::size_t>(table[i].control), i) << "rows in Control's order";
    EXPECT_NE(std::string(table[i].label), "") << table[i].id;
    // Keys are stored as SDL key names; a misspelt one would resolve to no scancode and the
    // control would have no working default.
    EXPECT_NE(SDL_GetScancodeFromName(table[i].key), SDL_SCANCODE_UNKNOWN) << table[i].id;
    for (std::size_t k = 0; k < i; ++k)
      EXPECT_STRNE(table[i].key, table[k].key) << "one key for two controls";
  }
  EXPECT_EQ(settings.controls().size(), kControlCount);
}

TEST_F(ControlTable, DefaultKeysHoldTheirControlsAndARemappedKeyReplacesTheOld) {
  std::array<Uint8, SDL_NUM_SCANCODES> keys{};
  keys[SDL_SCANCODE_R] = keys[SDL_SCANCODE_E] = 1;
  ControlStates held = heldControls(settings, keys.data(), {});
  EXPECT_TRUE(held[static_cast<std::size_t>(Control::Arm1Up)]);
  EXPECT_TRUE(held[static_cast<std::size_t>(Control::Drill)]);
  EXPECT_FALSE(held[static_cast<std::size_t>(Control::Accelerate)]);
  EXPECT_EQ(armKeyNames(settings, 0), "R/F");
  EXPECT_EQ(armKeyNames(settings, 2), "Y/H");
  // The player binds arm slider 1 up to K: R does nothing any more, K does.
  settings.bind(static_cast<std::size_t>(Control::Arm1Up), settings::Device::Keyboard, "K");
  // R is still down in the key array, so a false here comes from the new binding and not from a
  // released key.
  held = heldControls(settings, keys.data(), {});
  EXPECT_FALSE(held[static_cast<std::size_t>(Control::Arm1Up)]);
  keys[SDL_SCANCODE_K] = 1;
  EXPECT_TRUE(heldControls(settings, keys.data(), {})[static_cast<std::size_t>(Control::Arm1Up)]);
  EXPECT_EQ(armKeyNames(settings, 0), "K/F");
  // The reverse lookup, from a key or pad button to its control.
  EXPECT_EQ(controlOfKey(settings, SDL_SCANCODE_P), Control::Pause);
  EXPECT_EQ(controlOfButton(settings, SDL_CONTROLLER_BUTTON_START), Control::Pause);
}

TEST_F(ControlTable, PauseAndBucketKeysArePressesOfTheFrame) {
  InputSdl input;
  InputState state;
  handle(input, keyDown(SDL_SCANCODE_P), state);
  EXPECT_TRUE(state.pausePressed);
  handle(input, keyDown(SDL_SCANCODE_Q), state);
  EXPECT_TRUE(state.bucketPressed);
}

}  // namespace
}  // namespace quarry::frontend
