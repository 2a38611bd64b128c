// SPDX-License-Identifier: MIT
// UIHandler: set-up of the display, the countdown and the offer rings, and the two
// outcome entry points through which every level ends.

#include "level/ui_handler.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "ads/ads_manager.h"
#include "level/scene_guards.h"
#include "platform/ads_primary.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"

namespace quarry {

Ref<UIHandler> UIHandler::manager;
// These statics are shared with other components: LevelReport takes the start of the level's time
// from timeCheck and the countdown left from time. For a new display onCreated sets time and
// onStarted clears the three fail flags.
bool UIHandler::timeCheck = false;
float UIHandler::time = 0.0f;
bool UIHandler::isIn = true;
bool UIHandler::isTimeFail = false;
bool UIHandler::isHealthFail = false;
bool UIHandler::otherFail = false;

QUARRY_STATIC_RESET(UIHandler) {
  UIHandler::manager.reset();
  UIHandler::timeCheck = false;
  UIHandler::time = 0.0f;
  UIHandler::isIn = true;
  UIHandler::isTimeFail = false;
  UIHandler::isHealthFail = false;
  UIHandler::otherFail = false;
}

QUARRY_DESCRIBE(UIHandler) {
  d.field("Excav", &UIHandler::Excav);
  d.field("Damper", &UIHandler::Damper);
  d.field("RadLoader", &UIHandler::RadLoader);
  d.field("Complete", &UIHandler::Complete);
  d.field("Fail", &UIHandler::Fail);
  d.field("Pause", &UIHandler::Pause);
  d.field("Objective", &UIHandler::Objective);
  d.field("RateUs", &UIHandler::RateUs);
  d.field("timerVal", &UIHandler::timerVal);
  d.field("Statement", &UIHandler::Statement);
  d.field("DumperInst", &UIHandler::DumperInst);
  d.field("TimeFail", &UIHandler::TimeFail);
  d.field("HealthFail", &UIHandler::HealthFail);
  d.field("timeFill", &UIHandler::timeFill);
  d.field("healthFill", &UIHandler::healthFill);
  d.field("renchFill", &UIHandler::renchFill);
  d.field("Drill", &UIHandler::Drill);
  d.field("DrillImage", &UIHandler::DrillImage);
  d.field("touchControl", &UIHandler::touchControl);
  d.field("touchControl1", &UIHandler::touchControl1);
  d.field("steeringControl", &UIHandler::steeringControl);
  d.field("steeringControl1", &UIHandler::steeringControl1);

  d.operation("Func_Complete", &UIHandler::Func_Complete);
  d.operation("Func_Fail", &UIHandler::Func_Fail);
  d.operation("Health_Fail", &UIHandler::Health_Fail);
  d.operation("Time_Fail", &UIHandler::Time_Fail);
  d.operation("Ins", &UIHandler::Ins);
  d.operation("UpdateUI", &UIHandler::UpdateUI);
  d.operation("OK", &UIHandler::OK);
  d.operation("BucketCase", &UIHandler::BucketCase);
  d.operation("OnPause", &UIHandler::OnPause);
  d.operation("OnResume", &UIHandler::OnResume);
  d.operation("OnNext", &UIHandler::OnNext);
  d.operation("OnHome", &UIHandler::OnHome);
  d.operation("Restart", &UIHandler::Restart);
  d.operation("Rate", &UIHandler::Rate);
  d.operation("RateLater", &UIHandler::RateLater);
  d.operation("OnClickTouchControlls", &UIHandler::OnClickTouchControlls);
  d.operation("OnClickSteeringControlls", &UIHandler::OnClickSteeringControlls);
  d.operation("ControlsSwitching", &UIHandler::ControlsSwitching);
  d.operation("show_RewardedVideo", &UIHandler::show_RewardedVideo);
  d.operation("Revive", &UIHandler::Revive);
  d.operation("repair", &UIHandler::repair);
  d.operation("noThanks", &UIHandler::noThanks);
  d.operation("noAds", &UIHandler::noAds);
  d.operation("onRewardedVideoLoadingSuccess", &UIHandler::onRewardedVideoLoadingSuccess);
  d.operation("onRewardedVideoShowSuccess", &UIHandler::onRewardedVideoShowSuccess);
  d.operation("onRewardedVideoLoadingFail", &UIHandler::onRewardedVideoLoadingFail);
}

namespace {

/// `t` as a plain decimal number (240 shows as "240"), the shortest exact form.
std::string plainNumber(float t) {
  char buf[32];
  // to_chars writes no terminating null, so the length has to come from r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, t);
  return std::string(buf, r.ptr);
}

/// Plays the audio source of the object named `name` (the level's jingles).
void playSoundOf(const char* name, const char* where) {
  SceneObject* o = guard::need(find(name), where, name);
  if (!o) return;
  if (AudioSource* s =
          guard::need(o->getComponent<AudioSource>(), where, std::string(name) + " audio source"))
    s->play();
}

}  // namespace

void UIHandler::showInterstitial(const char* op) {
  if (AdsManager* ads = guard::need(AdsManager::instance, op, "AdsManager.instance"))
    ads->ShowInterstitial();
}

void UIHandler::restoreVolume() {
  audio::setListenerVolume(prefs::getFloat(keys::kSound));
}

quarry::VehicleSettings* UIHandler::VehicleSettings() {
  if (!vehicleSettingsInstance) vehicleSettingsInstance = quarry::VehicleSettings::instance();
  return vehicleSettingsInstance;
}

void UIHandler::setControllerType(int type, const char* op) {
  // The type is written quarry::VehicleSettings because the method of the same name hides it
  // inside the class.
  if (quarry::VehicleSettings* s = guard::need(VehicleSettings(), op, "vehicle settings object"))
    s->mobileControllerType = type;
}

// --- Creation and start --------------------------------------------------------------

void UIHandler::onCreated() {
  GameConstants::StoneCount = 0;
  rewardedVideo = ads1::RewardedVideoAd::instance();
  UpdateUI();
  restoreVolume();
  manager = this;
  const int level = GameConstants::CurrentLevel;
  // (A level beyond the table has nothing to play: GamePlay says so; its countdown is 0.)
  const auto row = static_cast<std::size_t>(level);
  const bool known = level >= 0 && row < GameConstants::Timer.size() &&
                     row < GameConstants::MissionStatement.size();
  time = known ? static_cast<float>(GameConstants::Timer[row]) : 0.0f;
  guard::setText(timerVal, plainNumber(time), "UIHandler.onCreated", "timerVal");
  guard::setText(Statement, known ? GameConstants::MissionStatement[row] : std::string(),
                 "UIHandler.onCreated", "Statement");
  guard::setActive(Objective, true, "UIHandler.onCreated", "Objective");
  // The game stands still behind the objective panel on level 7 and before any completion.
  if (level != 7 && prefs::getInt(keys::kLevels) != 0)
    quarry::time::setScale(1.0f);
  else
    quarry::time::setScale(0.0f);
}

void UIHandler::onStarted() {
  constexpr const char* where = "UIHandler.onStarted";
  // Flags and rings are reset together: onFrame drains a ring from whatever fill it has, so a flag
  // left set beside an empty ring would fail the level in the first frame.
  otherFail = false;
  isTimeFail = false;
  isHealthFail = false;
  guard::setFill(timeFill, 1.0f, where, "timeFill");
  guard::setFill(healthFill, 1.0f, where, "healthFill");
  guard::setFill(renchFill, 1.0f, where, "renchFill");
  GameConstants::StoneCount = 0;

  // Scheme 0 selects controller type 0 and scheme 1 selects type 2, each with its own image
  // enabled. Another stored value leaves type and images as they are.
  const int scheme = prefs::getInt(keys::kControls);
  if (scheme == 0) {
    setControllerType(0, where);
    guard::setImageEnabled(touchControl, true, where, "touchControl");
    guard::setImageEnabled(steeringControl, false, where, "steeringControl");
  } else if (scheme == 1) {
    setControllerType(2, where);
    guard::setImageEnabled(touchControl, false, where, "touchControl");
    guard::setImageEnabled(steeringControl, true, where, "steeringControl");
  }

  if (GameConstants::CurrentLevel == 13) {
    for (const auto* o : {&Drill, &DrillImage}) {
      SceneObject* obj = guard::need(*o, where, o == &Drill ? "Drill" : "DrillImage");
      if (!obj) continue;
      if (Image* img = guard::need(obj->getComponent<Image>(), where, obj->name() + " image"))
        img->setEnabled(false);
    }
  }
}

UIHandler::MachinePanels UIHandler::PanelsOf(int level) {
  MachinePanels shown;
  switch (level) {
    case 3:
    case 10:
    case 11:
    case 13:
    case 14:
      shown.excav = true;
      break;
    case 4:
      shown.loader = true;
      break;
    case 6:
      shown.dumper = true;
      break;
    default:
      break;
  }
  return shown;
}

void UIHandler::UpdateUI() {
  const MachinePanels shown = PanelsOf(GameConstants::CurrentLevel);
  guard::setActive(Excav, shown.excav, "UIHandler.UpdateUI", "Excav");
  guard::setActive(RadLoader, shown.loader, "UIHandler.UpdateUI", "RadLoader");
  guard::setActive(Damper, shown.dumper, "UIHandler.UpdateUI", "Damper");
}

// --- Every frame ---------------------------------------------------------------------

void UIHandler::onFrame() {
  // Every frame: a missing widget is reported once.
  constexpr const char* where = "UIHandler.onFrame";
  const float dt = quarry::time::deltaTime();

  // Not clamped: the step that crosses zero shows the negative remainder, the next one
  // raises the time-out.
  if (timeCheck) {
    // The flag drops before the call, so one run of the countdown raises one time-out. Time_Fail
    // sets isTimeFail, and the ring below starts to drain in this same frame.
    if (time <= 0.0f) {
      timeCheck = false;
      Time_Fail();
    } else {
      time -= dt;
      if (Text* t = guard::needOnce(timerVal, *this, where, "timerVal"))
        t->setText(TimeFormat(time));
    }
  }

  // A full ring lasts about 6.7 s at 0.15 a second, and the health ring below about 8.3 s at 0.12.
  // Each flag is cleared before Func_Fail so that the ring, now empty, does not call it again in
  // the next frame.
  if (isTimeFail) {
    if (Image* ring = guard::needOnce(timeFill, *this, where, "timeFill")) {
      ring->setFillAmount(ring->fillAmount() - 0.15f * dt);
      if (ring->fillAmount() <= 0.0f) {
        isTimeFail = false;
        Func_Fail();
      }
    }
  }

  if (isHealthFail) {
    if (Image* ring = guard::needOnce(healthFill, *this, where, "healthFill")) {
      ring->setFillAmount(ring->fillAmount() - 0.12f * dt);
      if (ring->fillAmount() <= 0.0f) {
        isHealthFail = false;
        Func_Fail();
      }
    }
  }

  // Func_Fail can run twice on this path. While otherFail is set it may show the skip offer and
  // leave the flag up, so this ring drains behind it. Once the ring is empty the flag is cleared
  // first, and the second call therefore takes the other branch and stops the game. Refilling the
  // ring readies it for another failure.
  if (otherFail) {
    if (Image* ring = guard::needOnce(renchFill, *this, where, "renchFill")) {
      ring->setFillAmount(ring->fillAmount() - 0.15f * dt);
      if (ring->fillAmount() <= 0.0f) {
        otherFail = false;
        ring->setFillAmount(1.0f);
        Func_Fail();
      }
    }
  }
}

std::string UIHandler::TimeFormat(float t) {
  // Minutes are floored and seconds truncated: 125 gives 02:05, while the small negative remainder
  // after the countdown crosses zero, say -0.01, gives minute -1 and second 0, shown as -01:00.
  const int minutes = static_cast<int>(std::floor(t / 60.0f));
  const int seconds = static_cast<int>(t) % 60;  // truncated, with the sign of t
  // Each number at least two digits, the minus sign in front of the digits: -1 is "-01".
  auto twoDigits = [](int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%02d", n < 0 ? "-" : "", n < 0 ? -n : n);
    return std::string(buf);
  };
  return twoDigits(minutes) + ":" + twoDigits(seconds);
}

// --- Failures --------------------------------------------------------------------------

void UIHandler::Time_Fail() {
  // One failure is pending at a time, so the other two flags are cleared and a single ring drains.
  // The level is not over yet: Func_Fail follows when that ring is empty.
  isTimeFail = true;
  otherFail = false;
  isHealthFail = false;
  audio::setListenerVolume(0.0f);
  guard::setActive(TimeFail, true, "UIHandler.Time_Fail", "TimeFail");
}

void UIHandler::Health_Fail() {
  isHealthFail = true;
  isTimeFail = false;
  otherFail = false;
  // The countdown must stop here; if it ran out while the health ring drained, Time_Fail would
  // clear isHealthFail and put its own panel up.
  timeCheck = false;
  audio::setListenerVolume(0.0f);
  guard::setActive(HealthFail, true, "UIHandler.Health_Fail", "HealthFail");
}

void UIHandler::Func_Complete() {
  constexpr const char* where = "UIHandler.Func_Complete";
  const int level = GameConstants::CurrentLevel;
  const int before = prefs::getInt(keys::kLevels);
  // The stored count rises just when the level played is the next one due: level 4 with a count of
  // 4 makes it 5, while replaying level 1 leaves it at 4.
  if (before == level) prefs::setInt(keys::kLevels, before + 1);
  quarry::time::setScale(0.0f);
  // Read again because the count may just have risen: finishing level 1 for the first time gives
  // 2, which brings an interstitial and the rating panel. The count alone decides, so a replay at
  // 2 or 6 asks for a rating again.
  const int levels = prefs::getInt(keys::kLevels);
  if (levels >= 2) showInterstitial(where);
  const bool askRating = levels == 2 || levels == 6;
  guard::setActive(RateUs, askRating, where, "RateUs");
  // One of the two panels comes up, never both; LevelReport waits for either.
  guard::setActive(Complete, !askRating, where, "Complete");
  playSoundOf("LevelCompleteSound", where);
}

void UIHandler::Func_Fail() {
  constexpr const char* where = "UIHandler.Func_Fail";
  audio::setListenerVolume(0.0f);
  guard::setActive(TimeFail, false, where, "TimeFail");
  guard::setActive(Fail, true, where, "Fail");

  const int level = GameConstants::CurrentLevel;
  const int levels = prefs::getInt(keys::kLevels);
  // The offer is for the next level due: level 5 with a count of 5 and otherFail set gets it, with
  // a count of 8 it does not. Time and health failures take the other branch, since Time_Fail and
  // Health_Fail clear otherFail.
  const bool skipOffer = level >= 2 && level <= 12 && level == levels && !isTimeFail && otherFail;
  if (skipOffer) {
    // The skip ring keeps draining: time scale and flags stay.
    guard::setChildActive(Fail, 0, false, where, "Fail");
    guard::setChildActive(Fail, 1, true, where, "Fail");
    guard::setChildActive(Fail, 2, false, where, "Fail");
  } else {
    quarry::time::setScale(0.0f);
    guard::setChildActive(Fail, 0, true, where, "Fail");
    guard::setChildActive(Fail, 1, false, where, "Fail");
    guard::setChildActive(Fail, 2, false, where, "Fail");
    // With all three flags down no ring drains behind the panel and calls Func_Fail again.
    otherFail = false;
    isTimeFail = false;
    isHealthFail = false;
  }
  if (levels >= 2) showInterstitial(where);
  playSoundOf("LevelFailSound", where);
}

// --- Objective, instruction, bucket page -----------------------------------------------

void UIHandler::OK() {
  // Starts the countdown in onFrame; the next line undoes the zero time scale that onCreated may
  // have set behind the panel.
  timeCheck = true;
  quarry::time::setScale(1.0f);
  guard::setActive(Objective, false, "UIHandler.OK", "Objective");
}

void UIHandler::Ins() {
  if (isIn) startSequence(dia_Ins(), "dia_Ins");
}

Sequence UIHandler::dia_Ins() {
  // Cleared as the first step and not raised again at the end, so further calls of Ins start no
  // second sequence, neither during the four seconds nor after them.
  isIn = false;
  guard::setObjectActive(DumperInst, true, "UIHandler.dia_Ins", "DumperInst");
  co_await waitSeconds(4.0);
  guard::setObjectActive(DumperInst, false, "UIHandler.dia_Ins", "DumperInst");
}

void UIHandler::BucketCase() {
  // UpdateUI turns Excav on for level 13, which this relies on: a child switched on under an
  // inactive parent would not show.
  if (GameConstants::CurrentLevel == 13)
    guard::setChildActive(Excav, 2, true, "UIHandler.BucketCase", "Excav");
}

}  // namespace quarry
