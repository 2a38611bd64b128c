// SPDX-License-Identifier: MIT
#pragma once
// UIHandler: the gameplay scene's heads-up display and the owner of a level's outcome
// (countdown, failure offers and their rings, completion and failure panels, pause,
// navigation, control scheme, and the answers to the offers).
//
// The class is one component, written in three files by concern:
//   ui_handler.cpp             set-up, countdown, rings, outcome entry points
//   ui_handler_navigation.cpp  pause, next / home / restart, rating, control scheme
//   ui_handler_offers.cpp      rewarded video, revive, repair, decline

#include <string>

#include "platform/engine.h"
#include "platform/vehicle.h"

namespace quarry {

namespace ads1 {
class RewardedVideoAd;
}

class UIHandler : public Component {
  QUARRY_COMPONENT(UIHandler)

  /// The vehicle package's settings object, cached by VehicleSettings().
  quarry::VehicleSettings* vehicleSettingsInstance = nullptr;

 public:
  /// The UIHandler of the loaded gameplay scene; set when created.
  static Ref<UIHandler> manager;

  // --- Set in the scene (and statics, in their place) ----------------------------
  /// Machine control panels: excavator (child 2 is the bucket page), dumper, loader.
  Ref<SceneObject> Excav, Damper, RadLoader;
  Ref<SceneObject> Complete;
  /// Failure panel; child 0 final page, child 1 level-skip offer, child 2 no-video notice.
  Ref<SceneObject> Fail;
  Ref<SceneObject> Pause, Objective, RateUs;
  /// The countdown runs while true; survives scene loads.
  static bool timeCheck;
  /// Remaining countdown, seconds; survives scene loads.
  static float time;
  Ref<Text> timerVal, Statement;
  /// The dumper's unloading instruction (its object's active flag is used).
  Ref<Image> DumperInst;
  /// Time-out and health-failure offer panels.
  Ref<SceneObject> TimeFail, HealthFail;
  /// Rings of the time-out, health and level-skip offers; 1 is full.
  Ref<Image> timeFill, healthFill, renchFill;
  /// Objects carrying the drill control's and the drill picture's images.
  Ref<SceneObject> Drill, DrillImage;
  /// The unloading instruction may be shown; survives scene loads.
  static bool isIn;
  /// The time-out offer is open.
  static bool isTimeFail;
  /// The health-failure offer is open.
  static bool isHealthFail;
  /// An accident happened; its level-skip offer is pending or open.
  static bool otherFail;
  /// Control-scheme markers: on the display (touchControl, steeringControl) and on the
  /// pause panel (touchControl1, steeringControl1).
  Ref<Image> touchControl, touchControl1, steeringControl, steeringControl1;
  /// Ad SDK #1's rewarded-video singleton, taken when created; nothing else uses it.
  ads1::RewardedVideoAd* rewardedVideo = nullptr;

  // --- Hooks -----------------------------------------------------------------------
  void onCreated() override;
  void onStarted() override;
  /// Countdown, then the three offer rings, in scaled frame time.
  void onFrame() override;

  // --- Entry points of other components (on `manager`) ---------------------------
  /// The level is done: unlocks the next level, stops time, shows the completion panel.
  void Func_Complete();
  /// The level is lost, or an accident's skip offer opens.
  void Func_Fail();
  /// Health fell to 0.15 or below: opens the health offer.
  void Health_Fail();
  /// The countdown ran out: opens the time-out offer.
  void Time_Fail();
  /// A dumper is in an unloading zone: shows the instruction once.
  void Ins();
  /// Shows the machine control panel of CurrentLevel.
  void UpdateUI();
  /// Which machine panels (`Excav`, `RadLoader`, `Damper`) UpdateUI shows on a level.
  struct MachinePanels {
    bool excav = false, loader = false, dumper = false;
  };
  static MachinePanels PanelsOf(int level);
  /// The countdown text of `t` seconds: "mm:ss" (minutes floored, seconds truncated).
  static std::string TimeFormat(float t);

  // --- Buttons -------------------------------------------------------------------
  void OK();
  void BucketCase();
  void OnPause();
  void OnResume();
  void OnNext();
  void OnHome();
  void Restart();
  void Rate();
  void RateLater();
  void OnClickTouchControlls();
  void OnClickSteeringControlls();
  void ControlsSwitching();
  void show_RewardedVideo();
  void Revive();
  void repair();
  void noThanks();
  void noAds();
  void onRewardedVideoLoadingSuccess();

  // --- Callbacks of the rewarded video -------------------------------------------
  /// A video was watched to its reward: answers the open offer.
  void onRewardedVideoShowSuccess();
  /// Neither network had a video: shows the no-video notice.
  void onRewardedVideoLoadingFail();

 private:
  /// The vehicle package's shared settings object (cached), or nullptr.
  quarry::VehicleSettings* VehicleSettings();
  /// Sets the mobile controller type, logging when there is no settings object.
  void setControllerType(int type, const char* op);
  /// Asks the ads manager for an interstitial, logging when there is none.
  static void showInterstitial(const char* op);
  /// Restores the listener volume from "Sound".
  static void restoreVolume();
  /// The time-out offer answered: `seconds` more on the countdown, which runs again.
  void addTimeAndCloseTimeOffer(float seconds, const char* where);
  Sequence dia_Ins();
};

}  // namespace quarry
