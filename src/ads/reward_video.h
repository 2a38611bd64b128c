// SPDX-License-Identifier: MIT
#pragma once
// RewardVideo: shows a rewarded video from ad network #1, else network #2, else tells the
// HUD that none is available, and grants the reward through UIHandler at most once per
// video.

#include <string>

#include "platform/ads_primary.h"
#include "platform/ads_secondary.h"
#include "platform/engine.h"

namespace quarry {

class RewardVideo : public Component {
  QUARRY_COMPONENT(RewardVideo)
 public:
  /// The RewardVideo created last.
  static Ref<RewardVideo> instance;
  /// ShowAd has started a video whose reward is still owed. False at launch.
  static bool giveReward;

 private:
  /// The ad unit of the last load, copied from ID.
  std::string adUnitId;
  /// The request of the last load.
  ads1::AdRequest request;
  /// Network #1's rewarded-video singleton, taken when started.
  ads1::RewardedVideoAd* rewardedVideo = nullptr;

 public:
  // --- Set in the scene ----------------------------------------------------------
  /// Network #1's rewarded-video ad unit.
  std::string ID;

 private:
  /// The reward of the video now playing has been granted; cleared when a video opens.
  bool check = false;

 public:
  void onCreated() override;
  void onStarted() override;

  /// Plays network #1's video if loaded, else network #2's if ready, else reports none.
  void ShowAd();
  /// Starts a new load of network #1's video.
  void RequestRewardedVideo();

  // --- Events of network #1's rewarded video ---------------------------------------
  void HandleRewardedVideoLoaded(ads1::AdObject& sender, const ads1::EventArgs& args);
  void HandleRewardedVideoFailedToLoad(ads1::AdObject& sender, const ads1::FailedToLoadArgs& args);
  void HandleRewardedVideoOpened(ads1::AdObject& sender, const ads1::EventArgs& args);
  void HandleRewardedVideoStarted(ads1::AdObject& sender, const ads1::EventArgs& args);
  void HandleRewardedVideoRewarded(ads1::AdObject& sender, const ads1::RewardArgs& args);
  void HandleRewardedVideoClosed(ads1::AdObject& sender, const ads1::EventArgs& args);
  void HandleRewardedVideoLeftApplication(ads1::AdObject& sender, const ads1::EventArgs& args);

 private:
  /// Network #2's result callback for the video ShowAd started.
  void HandleShowResult(ads2::ShowResult result);
};

}  // namespace quarry
