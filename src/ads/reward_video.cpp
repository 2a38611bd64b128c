// SPDX-License-Identifier: MIT
#include "ads/reward_video.h"

#include <charconv>

#include "ads/ad_settings.h"
#include "ads/ads_manager.h"
#include "level/ui_handler.h"
#include "state/pref_keys.h"

namespace quarry {

Ref<RewardVideo> RewardVideo::instance;
bool RewardVideo::giveReward = false;

// Puts both statics back to their initial values, so neither an old component nor an owed reward
// outlives a reset.
QUARRY_STATIC_RESET(RewardVideo) {
  RewardVideo::instance.reset();
  RewardVideo::giveReward = false;
}

QUARRY_DESCRIBE(RewardVideo) {
  d.field("ID", &RewardVideo::ID);
  d.operation("ShowAd", &RewardVideo::ShowAd);
  d.operation("RequestRewardedVideo", &RewardVideo::RequestRewardedVideo);
}

namespace {

/// The amount as the shortest decimal text that reads back the same ("10", "2.5").
std::string amountText(double amount) {
  char buf[64];
  // to_chars writes no terminating zero, so the string is built from the range up to end. The
  // shortest form of a double fits well within the buffer, which leaves "?" as a mere fallback.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
  if (ec != std::errc()) return "?";
  return std::string(buf, end);
}

/// The HUD controller, or an error line naming what was missing.
UIHandler* hud(const char* what) {
  // Null comes back after the error is logged, so each caller tests the result and skips its HUD
  // call.
  UIHandler* h = UIHandler::manager.get();
  if (!h) log::error(std::string("RewardVideo: no UIHandler for ") + what);
  return h;
}

}  // namespace

// ID has to be settled here, because onStarted begins a load that copies it.
void RewardVideo::onCreated() {
  instance = this;
  // An identifier the scene leaves empty comes from the settings file.
  adsettings::defaultFromSettings(ID, "rewardedVideo");
}

void RewardVideo::onStarted() {
  // The handlers are connected before the first load below, so its loaded or failed event finds
  // them in place.
  rewardedVideo = ads1::RewardedVideoAd::instance();
  rewardedVideo->loaded.subscribe(*this, &RewardVideo::HandleRewardedVideoLoaded);
  rewardedVideo->failedToLoad.subscribe(*this, &RewardVideo::HandleRewardedVideoFailedToLoad);
  rewardedVideo->opening.subscribe(*this, &RewardVideo::HandleRewardedVideoOpened);
  rewardedVideo->started.subscribe(*this, &RewardVideo::HandleRewardedVideoStarted);
  rewardedVideo->rewarded.subscribe(*this, &RewardVideo::HandleRewardedVideoRewarded);
  rewardedVideo->closed.subscribe(*this, &RewardVideo::HandleRewardedVideoClosed);
  rewardedVideo->leavingApplication.subscribe(*this,
                                              &RewardVideo::HandleRewardedVideoLeftApplication);
  // A missing ads manager is passed over without a word; a load that fails comes back as
  // the video's failure event (the networks' calls do not throw).
  if (AdsManager* m = AdsManager::instance.get()) m->RequestSecondaryAd();
  RequestRewardedVideo();
}

void RewardVideo::RequestRewardedVideo() {
  adUnitId = ID;
  request = ads1::AdRequest::Builder().build();
  // onStarted normally sets this pointer; the fallback lets a load be requested before it has run.
  if (!rewardedVideo) rewardedVideo = ads1::RewardedVideoAd::instance();
  rewardedVideo->loadAd(request, adUnitId);
}

void RewardVideo::ShowAd() {
  if (!rewardedVideo) rewardedVideo = ads1::RewardedVideoAd::instance();
  if (rewardedVideo->isLoaded()) {
    log::debug("Rewarded video of ad network #1 loaded");
    rewardedVideo->show();
    giveReward = true;
  } else if (ads2::isReady()) {
    log::debug("Rewarded video of ad network #2 loaded");
    // The callback tests the Ref when the result arrives, so a result for a component that no
    // longer resolves is dropped.
    Ref<RewardVideo> self(this);
    ads2::ShowOptions options;
    options.resultCallback = [self](ads2::ShowResult r) {
      if (RewardVideo* v = self.get()) v->HandleShowResult(r);
    };
    ads2::show(options);
    giveReward = true;
  } else {
    log::debug("Not Loaded");
    if (UIHandler* h = hud("onRewardedVideoLoadingFail")) h->onRewardedVideoLoadingFail();
    // Nothing was played, so a flag left by an earlier call must not let a later reward event pay.
    giveReward = false;
  }
  // Reached on all three paths: after a show it fetches the next video, and after a miss it serves
  // as the retry.
  RequestRewardedVideo();
  if (AdsManager* m = AdsManager::instance.get())
    m->RequestSecondaryAd();
  else
    log::error("RewardVideo.ShowAd: no AdsManager; ad network #2 is not initialised again");
}

// Example: ShowAd sets giveReward and the opening event clears check, so the first reward event
// pays and flips both flags. A second event for the same video then finds check true and
// giveReward false and pays nothing.
void RewardVideo::HandleRewardedVideoRewarded(ads1::AdObject&, const ads1::RewardArgs& args) {
  log::debug("HandleRewardedVideoRewarded event received for " + amountText(args.amount) + " " +
             args.type);
  // One grant per opened video, and only for a video that ShowAd started.
  if (!check && giveReward) {
    if (UIHandler* h = hud("onRewardedVideoShowSuccess")) h->onRewardedVideoShowSuccess();
    check = true;
    giveReward = false;
  }
}

void RewardVideo::HandleRewardedVideoOpened(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleRewardedVideoOpened event received");
  // Lets the new video pay once; giveReward must still be set as well.
  check = false;
}

void RewardVideo::HandleRewardedVideoLoaded(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleRewardedVideoLoaded event received");
}

void RewardVideo::HandleRewardedVideoFailedToLoad(ads1::AdObject&,
                                                  const ads1::FailedToLoadArgs& args) {
  log::debug("HandleRewardedVideoFailedToLoad event received with message: " + args.message);
  // Set by a failed load, whether or not the player had asked for a video, since loads also start
  // on their own.
  prefs::setInt(keys::kRewardedVideoFailed, 1);
}

void RewardVideo::HandleRewardedVideoStarted(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleRewardedVideoStarted event received");
}

void RewardVideo::HandleRewardedVideoClosed(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleRewardedVideoClosed event received");
}

void RewardVideo::HandleRewardedVideoLeftApplication(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleRewardedVideoLeftApplication event received");
}

// Network #2 reports its outcome as one value, so the result alone decides here: Finished pays,
// Skipped and Failed are only logged.
void RewardVideo::HandleShowResult(ads2::ShowResult result) {
  switch (result) {
    case ads2::ShowResult::Finished:
      log::debug("The ad was successfully shown.");
      if (UIHandler* h = hud("onRewardedVideoShowSuccess")) h->onRewardedVideoShowSuccess();
      break;
    case ads2::ShowResult::Skipped:
      log::debug("The ad was skipped before reaching the end.");
      break;
    case ads2::ShowResult::Failed:
      log::error("The ad failed to be shown.");
      break;
  }
}

}  // namespace quarry
