#pragma once
// RewardVideo: shows a rewarded video from ad network #1, else network #2, and grants the
// reward through UIHandler. (The advertising work fills in the rest of this class.)

#include "platform/engine.h"

namespace quarry {

class RewardVideo : public Component {
  QUARRY_COMPONENT(RewardVideo)
 public:
  /// The RewardVideo created last.
  static Ref<RewardVideo> instance;

  void ShowAd();
  void RequestRewardedVideo();
};

}  // namespace quarry
