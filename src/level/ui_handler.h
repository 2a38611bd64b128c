#pragma once
// UIHandler: the gameplay scene's heads-up display and the owner of a level's outcome
// (countdown, failure offers and their rings, completion and failure panels, pause,
// navigation, control scheme, and the answers to the offers).

#include <string>

#include "platform/engine.h"
#include "platform/vehicle.h"

namespace quarry {

class UIHandler : public Component {
  QUARRY_COMPONENT(UIHandler)
 public:
  /// The UIHandler of the loaded gameplay scene; set when created.
  static Ref<UIHandler> manager;

  // --- Set in the scene ----------------------------------------------------------
  Ref<SceneObject> Excav, Damper, RadLoader, Complete, Fail, Pause, Objective, RateUs;
  Ref<Text> timerVal, Statement;
  Ref<Image> DumperInst;
  Ref<SceneObject> TimeFail, HealthFail;
  Ref<Image> timeFill, healthFill, renchFill;
  Ref<SceneObject> Drill, DrillImage;
  Ref<Image> touchControl, touchControl1, steeringControl, steeringControl1;

  // --- Shared across scenes (static) ---------------------------------------------
  /// The countdown runs while true.
  static bool timeCheck;
  /// Remaining countdown, seconds.
  static float time;
  /// The unloading instruction may be shown.
  static bool isIn;
  static bool isTimeFail;
  static bool isHealthFail;
  static bool otherFail;

  // --- Hooks -----------------------------------------------------------------------
  void onCreated() override;
  void onStarted() override;
  void onFrame() override;

  // --- Entry points of other components (on `manager`) ---------------------------
  void Func_Complete();
  void Func_Fail();
  void Health_Fail();
  void Time_Fail();
  void Ins();
  void UpdateUI();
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
  void onRewardedVideoShowSuccess();
  void onRewardedVideoLoadingFail();

 private:
  VehicleSettings* Settings();
  Sequence dia_Ins();

  VehicleSettings* vehicleSettingsInstance = nullptr;
};

}  // namespace quarry
