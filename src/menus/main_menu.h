// SPDX-License-Identifier: MIT
#pragma once
// Main: the main menu (scene 0). Sets the game up when the menu starts and serves the
// menu's buttons: play, exit, more games, rate us, sound on and sound off.

#include "platform/engine.h"

namespace quarry {

class Main : public Component {
  QUARRY_COMPONENT(Main)
 public:
  /// Screen awake, time running, volume from "Sound" (switched on at the first launch),
  /// banner and native ad shown.
  void onStarted() override;

  /// Play button: starts dia_Play.
  void Play();
  /// Exit button: quits at the end of this frame.
  void Exit();
  /// More-games button: the studio's developer page in the store.
  void More();
  /// Rate-us button: this game's details page in the store.
  void OnRateUs();
  /// Sound buttons: store 1.0 / 0.0 under "Sound" and apply it to the listener.
  void SoundOn();
  void SoundOff();

 private:
  /// Removes the native ad, waits 0.1 s of game time, loads the next scene.
  Sequence dia_Play();
  void applySound(float volume);
};

}  // namespace quarry
