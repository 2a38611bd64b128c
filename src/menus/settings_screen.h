// SPDX-License-Identifier: MIT
#pragma once
// SettingsScreen: the SETTINGS screen of the main menu and of the pause panel. Two pages:
// GENERAL (master and music volume, window or fullscreen, vsync, the quality preset with
// a frame-time readout, pausing when the window loses focus) and CONTROLS (the keys and
// gamepad buttons of every control, remapped by pressing the new one, the gamepad's arm
// pattern, a reset to defaults). Every change is a player setting (platform/settings.h),
// saved by the run and applied from the next frame on.
//
// Its object stays active (it also pauses a running level when the window loses focus,
// if the player wants that); `panel` is the screen itself, shown by Open.

#include <vector>

#include "platform/engine.h"

namespace quarry {

class SettingsScreen : public Component {
  QUARRY_COMPONENT(SettingsScreen)
 public:
  // --- Set in the scene -------------------------------------------------------------
  /// The screen: hidden until Open.
  Ref<SceneObject> panel;
  /// The pages (0 general, 1 controls) and their tab buttons' images, in that order.
  std::vector<Ref<SceneObject>> pages;
  std::vector<Ref<Image>> tabs;
  Ref<Slider> masterSlider, musicSlider, effectsSlider;
  Ref<Text> masterValue, musicValue, effectsValue;
  /// Choice buttons' images, one per value in value order (0 off / 1 on; 0 window / 1
  /// fullscreen; 0 low, 1 medium, 2 high; 0 ISO / 1 SAE). The chosen one is highlighted.
  std::vector<Ref<Image>> display, vsync, quality, focusPause, armPattern;
  Ref<Text> frameTime;
  /// Control rows: children "Label" (a text), "Key" and "Pad" (buttons with a "Label"
  /// text). Rows beyond the window's controls are hidden.
  std::vector<Ref<SceneObject>> rows;
  /// The line under the rows: what a capture waits for, or the arm pattern's layout.
  Ref<Text> prompt;

  void onCreated() override;
  void onFrame() override;

  // --- Buttons ----------------------------------------------------------------------
  void Open();
  void Close();
  void ShowPage(int page);
  void SetFullscreen(int on);
  void SetVsync(int on);
  void SetQuality(int preset);
  void SetPauseOnFocusLoss(int on);
  void SetArmPattern(int pattern);
  /// Row k's key button: the next key pressed becomes control k's.
  void CaptureKey(int k);
  /// Row k's gamepad button: the next gamepad button pressed becomes control k's.
  void CaptureButton(int k);
  void ResetControls();

  /// "80 %": a volume as the screen shows it.
  static std::string Percent(float volume);
  /// What the arm pattern puts on the two sticks.
  static std::string PatternLayout(int pattern);

 private:
  void refresh();
  void pauseOnFocusLoss();
  int page = 0;
  float smoothedFrame = 0.0f;  ///< seconds, unscaled
};

}  // namespace quarry
