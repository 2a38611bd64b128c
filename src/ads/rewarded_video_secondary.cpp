// SPDX-License-Identifier: MIT
#include "ads/rewarded_video_secondary.h"

#include "ads/ad_settings.h"

namespace quarry {

Ref<RewardedVideoSecondary> RewardedVideoSecondary::data;

QUARRY_STATIC_RESET(RewardedVideoSecondary) {
  RewardedVideoSecondary::data.reset();
}

QUARRY_DESCRIBE(RewardedVideoSecondary) {
  d.field("Android_Id", &RewardedVideoSecondary::Android_Id);
  d.field("IOS_Id", &RewardedVideoSecondary::IOS_Id);
  d.operation("AdShow", &RewardedVideoSecondary::AdShow);
  d.operation("ShowRewardedAd", &RewardedVideoSecondary::ShowRewardedAd);
}

void RewardedVideoSecondary::onCreated() {
  data = this;
  // An identifier the scene leaves empty comes from the settings file.
  adsettings::defaultFromSettings(Android_Id, "secondaryGameId");
  // Must follow the settings lookup above, which may have just filled in the identifier.
  ads2::initialize(Android_Id, false);
}

void RewardedVideoSecondary::AdShow() {
  if (ads2::isReady()) ads2::show();
}

void RewardedVideoSecondary::ShowRewardedAd() {
  if (!ads2::isReady()) return;
  Ref<RewardedVideoSecondary> self(this);
  ads2::ShowOptions options;
  // The Ref is tested when the result arrives, so the handler is not called on a component that no
  // longer resolves.
  options.resultCallback = [self](ads2::ShowResult r) {
    if (RewardedVideoSecondary* s = self.get()) s->HandleShowResult(r);
  };
  ads2::show(options);
}

void RewardedVideoSecondary::HandleShowResult(ads2::ShowResult result) {
  // Logged only: this component grants nothing.
  switch (result) {
    case ads2::ShowResult::Finished:
      log::debug("The ad was successfully shown.");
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
