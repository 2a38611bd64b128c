// SPDX-License-Identifier: MIT
#pragma once
// Widgets that answer the keys and the gamepad as well as the pointer, so that a player
// without a touch screen can do what a finger does:
//   KeyShortcut  on a Button: the key of its action presses it, as a finger pressed at its
//                centre would (only while nothing covers that centre: of two buttons with
//                one action, the front-most one shown takes the key);
//   SliderKeys   on a Slider: the keys of its slot move it up and down, and a gamepad
//                stick chosen by the player's arm pattern (platform/settings.h).
// The frontend's control table says which keys and buttons (InputState).

#include <string>

#include "platform/engine.h"

namespace quarry {

struct InputState;

class KeyShortcut : public Component {
  QUARRY_COMPONENT(KeyShortcut)
 public:
  /// "pause" (pressed and released), "bucket" (likewise) or "drill" (held while the key is).
  std::string action;

  /// Presses the buttons whose actions' keys went down this frame and releases those
  /// whose keys came up (the UI system's input stage).
  static void dispatch(World& world, const InputState& input);
};

class SliderKeys : public Component {
  QUARRY_COMPONENT(SliderKeys)
 public:
  /// The pair of keys that moves the slider (0: R/F, 1: T/G, 2: Y/H, 3: U/J by default).
  int slot = 0;
  /// The stick that moves it in each arm pattern: "leftY", "rightX", "rightY" or "" none.
  std::string isoStick, saeStick;
  /// Share of the slider's range a held key moves it per second of game time.
  float speed = 1.0f;
  /// Optional: the text that shows the slot's keys.
  Ref<Text> hint;

  void onEnabled() override;
  /// Moves the slider by the keys and the stick (game time: paused, it stays).
  void onFrame() override;

  /// A slider moved by keys is on screen (a machine panel is shown): the right stick is
  /// the arms', not the camera's.
  static bool panelShown();
};

}  // namespace quarry
