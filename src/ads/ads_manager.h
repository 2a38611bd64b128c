// SPDX-License-Identifier: MIT
#pragma once
// AdsManager: the one surviving ads component; initialises both ad networks, keeps a
// banner and an interstitial of network #1 loaded, and alternates interstitials between
// the two networks.

#include <memory>
#include <string>

#include "platform/ads_primary.h"
#include "platform/engine.h"

namespace quarry {

class AdsManager : public Component {
  QUARRY_COMPONENT(AdsManager)
 public:
  enum class Mode : int { Live = 0, Test = 1 };
  enum class TestingDevice : int { galaxyE7 = 0, J7 = 1, galaxyTabA = 2 };

  /// The live AdsManager; empty until the first one is created.
  static Ref<AdsManager> instance;
  /// Network of the next interstitial: 0 network #1, 1 network #2, else neither. 0 each launch.
  static int adsCount;

  /// The one banner; replaced by each RequestBanner.
  std::unique_ptr<ads1::BannerView> bannerView;
  /// The one interstitial; replaced by each RequestInterstitial.
  std::unique_ptr<ads1::InterstitialAd> interstitial;
  /// Declared only; RewardVideo keeps its own.
  ads1::RewardedVideoAd* rewardedVideo = nullptr;
  /// Declared only.
  int counter = 0;

 private:
  /// Live unless the definition says otherwise; not set from the scene.
  Mode gameMode = Mode::Live;

 public:
  // --- Set in the scene ----------------------------------------------------------
  TestingDevice device = TestingDevice::galaxyE7;
  /// gameMode is Test; fixed when created.
  bool isTestMode = false;
  std::string androidPrimaryAppId;
  std::string androidPrimaryBanner;
  std::string androidPrimaryInterstitial;
  std::string androidPrimaryTestAppId;         ///< SetUpTestIds
  std::string androidPrimaryTestBanner;        ///< SetUpTestIds
  std::string androidPrimaryTestInterstitial;  ///< SetUpTestIds
  std::string iosPrimaryAppId, iosPrimaryBanner, iosPrimaryInterstitial;
  std::string iosPrimaryTestAppId, iosPrimaryTestBanner,
      iosPrimaryTestInterstitial;  ///< SetUpTestIds
  /// The configured game identifier of network #2.
  std::string androidSecondaryId;
  std::string iosSecondaryId;
  /// In effect: set when started, by RequestBanner and by RequestInterstitial.
  std::string appId;
  std::string adUnitIdBanner;
  std::string adUnitIdInterstitial;
  /// The test device added to every request (SetTestDeviceID).
  std::string deviceID;

  // --- Hooks -----------------------------------------------------------------------
  void onCreated() override;
  void onStarted() override;

  // --- Operations ------------------------------------------------------------------
  /// An interstitial point: tries exactly one network, then requests again.
  void ShowInterstitial();
  void ShowBanner();
  void HideBanner();
  /// Destroys the banner but keeps it in bannerView.
  void DesroyBanner();
  /// Initialises network #2 again, alternating the game identifier ("secondary").
  void RequestSecondaryAd();
  void RequestBanner();
  void RequestInterstitial();
  void SetUpTestIds();
  void SetTestDeviceID();
  ads1::AdRequest CreateAdRequest();

  // --- Events of the banner --------------------------------------------------------
  void HandleAdLoaded(ads1::AdObject& sender, const ads1::EventArgs& args);
  void HandleAdFailedToLoad(ads1::AdObject& sender, const ads1::FailedToLoadArgs& args);
  void HandleAdOpened(ads1::AdObject& sender, const ads1::EventArgs& args);
  void HandleAdClosed(ads1::AdObject& sender, const ads1::EventArgs& args);
  void HandleAdLeftApplication(ads1::AdObject& sender, const ads1::EventArgs& args);

  // --- Events of the interstitial --------------------------------------------------
  void HandleInterstitialLoaded(ads1::AdObject& sender, const ads1::EventArgs& args);
  void HandleInterstitialFailedToLoad(ads1::AdObject& sender, const ads1::FailedToLoadArgs& args);
  void HandleInterstitialOpened(ads1::AdObject& sender, const ads1::EventArgs& args);
  void HandleInterstitialClosed(ads1::AdObject& sender, const ads1::EventArgs& args);
  void HandleInterstitialLeftApplication(ads1::AdObject& sender, const ads1::EventArgs& args);
};

}  // namespace quarry
