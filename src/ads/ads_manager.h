#pragma once
// AdsManager: the one surviving ads component; initialises both ad networks, keeps a
// banner and an interstitial loaded, and alternates interstitials between the networks.
// (The advertising work fills in the rest of this class; the operations below are the
// ones other parts of the game call.)

#include "platform/engine.h"

namespace quarry {

class AdsManager : public Component {
  QUARRY_COMPONENT(AdsManager)
 public:
  /// The live AdsManager; empty until the first one is created.
  static Ref<AdsManager> instance;

  void ShowInterstitial();
  void ShowBanner();
  void HideBanner();
  void DesroyBanner();
  void RequestSecondaryAd();
};

}  // namespace quarry
