// SPDX-License-Identifier: MIT
// UIHandler: the answers to the three failure offers (time-out, health, level skip):
// rewarded video, Revive, repair, declining, and the no-video notice.

#include "ads/reward_video.h"
#include "level/game_controller.h"
#include "level/scene_guards.h"
#include "level/ui_handler.h"
#include "state/pref_keys.h"

namespace quarry {

namespace {
constexpr float kVideoExtraTime = 60.0f;
constexpr float kReviveExtraTime = 45.0f;
constexpr int kLevelSelection = 1;

/// Shows one page of the failure panel (0 final, 1 skip offer, 2 no video).
void showFailPage(const Ref<SceneObject>& fail, int page, const char* where) {
  for (int i = 0; i < 3; ++i) guard::setChildActive(fail, i, i == page, where, "Fail");
}

/// Refills the display's health bar of the vehicle in use and runs its damage routine.
void repairVehicleInUse(const char* where) {
  GameController* vehicle = guard::need(GameController::instance, where, "GameController.instance");
  if (!vehicle) return;
  guard::setFill(vehicle->healthFill, 1.0f, where, "GameController.healthFill");
  vehicle->repair();
}
}  // namespace

void UIHandler::show_RewardedVideo() {
  if (RewardVideo* video = guard::need(RewardVideo::instance, "UIHandler.show_RewardedVideo",
                                       "RewardVideo.instance"))
    video->ShowAd();
}

void UIHandler::onRewardedVideoShowSuccess() {
  constexpr const char* where = "UIHandler.onRewardedVideoShowSuccess";
  if (isTimeFail) {
    isTimeFail = otherFail = isHealthFail = false;
    addTimeAndCloseTimeOffer(kVideoExtraTime, where);
  } else if (otherFail) {
    isTimeFail = otherFail = isHealthFail = false;
    showFailPage(Fail, 0, where);
    // The skip offer is only shown while CurrentLevel equals "Levels": this unlocks the
    // level after the current one.
    prefs::setInt(keys::kLevels, prefs::getInt(keys::kLevels) + 1);
    scenes::load(kLevelSelection);
  } else if (isHealthFail) {
    isTimeFail = otherFail = isHealthFail = false;
    if (GameController* vehicle =
            guard::need(GameController::instance, where, "GameController.instance"))
      guard::setFill(vehicle->healthFill, 1.0f, where, "GameController.healthFill");
    quarry::time::setScale(1.0f);
    timeCheck = true;
    guard::setFill(healthFill, 1.0f, where, "healthFill");
    restoreVolume();
    guard::setActive(HealthFail, false, where, "HealthFail");
    if (GameController* vehicle = GameController::instance.get()) vehicle->repair();
  }
  // No offer open (its ring ran out while the video played): nothing to answer.
}

void UIHandler::Revive() {
  constexpr const char* where = "UIHandler.Revive";
  isTimeFail = false;
  otherFail = false;
  addTimeAndCloseTimeOffer(kReviveExtraTime, where);
}

void UIHandler::addTimeAndCloseTimeOffer(float seconds, const char* where) {
  time += seconds;
  guard::setText(timerVal, TimeFormat(time), where, "timerVal");
  quarry::time::setScale(1.0f);
  timeCheck = true;
  guard::setFill(timeFill, 1.0f, where, "timeFill");
  restoreVolume();
  guard::setActive(TimeFail, false, where, "TimeFail");
}

void UIHandler::repair() {
  constexpr const char* where = "UIHandler.repair";
  isHealthFail = false;
  guard::setActive(HealthFail, false, where, "HealthFail");
  timeCheck = true;
  guard::setFill(healthFill, 1.0f, where, "healthFill");
  restoreVolume();
  // The health offer never changed the time scale, so it is left as it is.
  repairVehicleInUse(where);
}

void UIHandler::noThanks() {
  constexpr const char* where = "UIHandler.noThanks";
  isTimeFail = false;
  otherFail = false;
  quarry::time::setScale(0.0f);
  audio::setListenerVolume(0.0f);
  guard::setActive(TimeFail, false, where, "TimeFail");
  guard::setActive(Fail, true, where, "Fail");
  showFailPage(Fail, 0, where);
}

void UIHandler::onRewardedVideoLoadingFail() {
  showFailPage(Fail, 2, "UIHandler.onRewardedVideoLoadingFail");
}

void UIHandler::noAds() {
  showFailPage(Fail, 0, "UIHandler.noAds");
}

void UIHandler::onRewardedVideoLoadingSuccess() {
  showFailPage(Fail, 0, "UIHandler.onRewardedVideoLoadingSuccess");
}

}  // namespace quarry
