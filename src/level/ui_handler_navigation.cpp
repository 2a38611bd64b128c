// SPDX-License-Identifier: MIT
// UIHandler: pause, leaving a level, the rating request and the choice of driving
// controls (touch-screen buttons or steering wheel), remembered under "Controlls".

#include "ads/ads_manager.h"
#include "level/scene_guards.h"
#include "level/ui_handler.h"
#include "platform/os.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"

namespace quarry {

namespace {
constexpr int kLevelSelection = 1;
constexpr int kMainMenu = 0;
}  // namespace

// Only the pause panel's own markers are refreshed, from the stored scheme, just before the panel
// appears. A stored value other than 0 or 1 leaves them as they were.
void UIHandler::OnPause() {
  constexpr const char* where = "UIHandler.OnPause";
  const int scheme = prefs::getInt(keys::kControls);
  if (scheme == 0) {
    guard::setImageEnabled(touchControl1, true, where, "touchControl1");
    guard::setImageEnabled(steeringControl1, false, where, "steeringControl1");
  } else if (scheme == 1) {
    guard::setImageEnabled(touchControl1, false, where, "touchControl1");
    guard::setImageEnabled(steeringControl1, true, where, "steeringControl1");
  }
  guard::setActive(Pause, true, where, "Pause");
  // The countdown and the offer rings run in scaled frame time, so a scale of 0 holds them for as
  // long as the pause lasts.
  quarry::time::setScale(0.0f);
  audio::setListenerVolume(0.0f);
}

void UIHandler::OnResume() {
  guard::setActive(Pause, false, "UIHandler.OnResume", "Pause");
  quarry::time::setScale(1.0f);
  // The volume comes back from the stored "Sound" value rather than a fixed 1, so a player who
  // switched sound off stays muted.
  restoreVolume();
}

void UIHandler::OnClickTouchControlls() {
  constexpr const char* where = "UIHandler.OnClickTouchControlls";
  setControllerType(0, where);
  guard::setImageEnabled(touchControl, true, where, "touchControl");
  guard::setImageEnabled(steeringControl, false, where, "steeringControl");
  guard::setImageEnabled(touchControl1, true, where, "touchControl1");
  guard::setImageEnabled(steeringControl1, false, where, "steeringControl1");
  prefs::setInt(keys::kControls, 0);
}

void UIHandler::OnClickSteeringControlls() {
  constexpr const char* where = "UIHandler.OnClickSteeringControlls";
  // Two numberings meet here: the vehicle package gets type 2 for the wheel, while "Controlls"
  // stores 1, the value OnPause tests for.
  setControllerType(2, where);
  guard::setImageEnabled(touchControl, false, where, "touchControl");
  guard::setImageEnabled(steeringControl, true, where, "steeringControl");
  guard::setImageEnabled(touchControl1, false, where, "touchControl1");
  guard::setImageEnabled(steeringControl1, true, where, "steeringControl1");
  prefs::setInt(keys::kControls, 1);
}

// Flips only the in-memory value between 0 and 1; the stored scheme and the markers are untouched,
// and any other value stays.
void UIHandler::ControlsSwitching() {
  if (GameConstants::controls == 0)
    GameConstants::controls = 1;
  else if (GameConstants::controls == 1)
    GameConstants::controls = 0;
}

// The navigation buttons request an interstitial every time, whatever the progress.
void UIHandler::OnNext() {
  showInterstitial("UIHandler.OnNext");
  // Time may still be stopped at this point; LevelSelection::onCreated sets the scale back to 1.
  scenes::load(kLevelSelection);
}

void UIHandler::OnHome() {
  showInterstitial("UIHandler.OnHome");
  scenes::load(kMainMenu);
}

void UIHandler::Restart() {
  showInterstitial("UIHandler.Restart");
  scenes::load(scenes::activeBuildNumber());
}

void UIHandler::Rate() {
  os::openUrl(os::setting("storeAddress"), "/store/apps/details",
              {{"id", os::applicationIdentifier()}});
  // Closing the request here too means the completion panel is already up when the player returns
  // from the store.
  RateLater();
}

void UIHandler::RateLater() {
  guard::setActive(RateUs, false, "UIHandler.RateLater", "RateUs");
  guard::setActive(Complete, true, "UIHandler.RateLater", "Complete");
}

}  // namespace quarry
