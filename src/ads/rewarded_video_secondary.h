// SPDX-License-Identifier: MIT
#pragma once
// RewardedVideoSecondary: shows ad network #2's default placement on its own; grants
// nothing. Available to scene buttons and events.

#include <string>

#include "platform/ads_secondary.h"
#include "platform/engine.h"

namespace quarry {

class RewardedVideoSecondary : public Component {
  QUARRY_COMPONENT(RewardedVideoSecondary)
 public:
  /// The RewardedVideoSecondary created last.
  static Ref<RewardedVideoSecondary> data;

  // --- Set in the scene ----------------------------------------------------------
  /// Network #2's game identifier.
  std::string Android_Id;
  std::string IOS_Id;

  void onCreated() override;

  /// Shows the default placement without a result callback, when ready.
  void AdShow();
  /// Shows the default placement with HandleShowResult, when ready.
  void ShowRewardedAd();

 private:
  void HandleShowResult(ads2::ShowResult result);
};

}  // namespace quarry
