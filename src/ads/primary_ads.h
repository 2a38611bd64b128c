// SPDX-License-Identifier: MIT
#pragma once
// PrimaryAds: a self-contained set of sixteen banner placements of ad network #1 with an
// interstitial on demand and two paced interstitial points. Switched off for good by the
// preference "RemoveAds" = 1 at creation.

#include <array>
#include <memory>
#include <string>

#include "platform/ads_primary.h"
#include "platform/engine.h"

namespace quarry {

class PrimaryAds : public Component {
  QUARRY_COMPONENT(PrimaryAds)
 public:
  /// The one PrimaryAds of the run: the first created (a later copy destroys itself).
  static Ref<PrimaryAds> Ads;
  /// Level-failed pacing counter, 0 or 1; 0 each launch.
  static int FailAd;
  /// Pause-or-complete pacing counter, 0 or 1; 0 each launch.
  static int PauseOrCompleteAd;

  // --- The sixteen banners (RequestBanner) -----------------------------------------
  std::unique_ptr<ads1::BannerView> bannerViewtopsmallbanner;
  std::unique_ptr<ads1::BannerView> bannerViewbottomsmallbanner;
  std::unique_ptr<ads1::BannerView> bannerViewtopsmartbanner;
  std::unique_ptr<ads1::BannerView> bannerViewbottomsmartbanner;
  std::unique_ptr<ads1::BannerView> bannerViewtoprightbanner;
  std::unique_ptr<ads1::BannerView> bannerViewtopleftbanner;
  std::unique_ptr<ads1::BannerView> bannerViewbottomleftbanner;
  std::unique_ptr<ads1::BannerView> bannerViewbottomrightbanner;
  std::unique_ptr<ads1::BannerView> bannerViewtoprightcubebanner;
  std::unique_ptr<ads1::BannerView> bannerViewtopleftcubebanner;
  std::unique_ptr<ads1::BannerView> bannerViewbottomleftcubebanner;
  std::unique_ptr<ads1::BannerView> bannerViewbottomrightcubebanner;
  std::unique_ptr<ads1::BannerView> bannerViewtoplargeportraitbanner;
  std::unique_ptr<ads1::BannerView> bannerViewbottomlargeportraitbanner;
  std::unique_ptr<ads1::BannerView> bannerViewtoplargelandscapebanner;
  std::unique_ptr<ads1::BannerView> bannerViewbottomlargelandscapebanner;

 private:
  std::unique_ptr<ads1::InterstitialAd> interstitial;

 public:
  // --- Set in the scene ----------------------------------------------------------
  /// The banner ad unit all sixteen placements use.
  std::string Android_Banner_Id;
  std::string Android_Interstitial_Id;
  std::string IOS_Banner_Id;
  std::string IOS_Interstitial_Id;

 private:
  bool isRemovedAds = false;

 public:
  /// One placement: its banner field, size and screen position.
  struct Placement {
    std::unique_ptr<ads1::BannerView> PrimaryAds::*field;
    ads1::AdSize size;
    ads1::AdPosition position;
  };
  /// The placements in the order RequestBanner creates them.
  static const std::array<Placement, 16>& placements();

  void onCreated() override;
  void onStarted() override;

  void RequestBanner();
  void RequestInterstitial();
  void RemoveAllBanners();
  bool IsInterstitialAvailable();
  void ShowInterstitial();
  /// Every second call tries an interstitial (FailAd).
  void LevelFailedAdsCall();
  /// Every second call tries an interstitial (PauseOrCompleteAd).
  void LevelCompleteOrPauseAdsCall();
  void SecondaryCall();

  void ShowTopSmallBanner();
  void RemoveTopSmallBanner();
  void ShowBottomSmallBanner();
  void RemoveBottomSmallBanner();
  void ShowTopSmartBanner();
  void RemoveTopSmartBanner();
  void ShowBottomSmartBanner();
  void RemoveBottomSmartBanner();
  void ShowTopRightBanner();
  void RemoveTopRightBanner();
  void ShowTopLeftBanner();
  void RemoveTopLeftBanner();
  void ShowBottomLeftBanner();
  void RemoveBottomLeftBanner();
  void ShowBottomRightBanner();
  void RemoveBottomRightBanner();
  void ShowTopLeftCubeBanner();
  void RemoveTopLeftCubeBanner();
  void ShowTopRightCubeBanner();
  void RemoveTopRightCubeBanner();
  void ShowBottomLeftCubeBanner();
  void RemoveBottomLeftCubeBanner();
  void ShowBottomRightCubeBanner();
  void RemoveBottomRightCubeBanner();
  void ShowTopLargeLandscapeBanner();
  void RemoveTopLargeLandscapeBanner();
  void ShowBottomLargeLandscapeBanner();
  void RemoveBottomLargeLandscapeBanner();
  void ShowTopLargePortraitBanner();
  void RemoveTopLargePortraitBanner();
  void ShowBottomLargePortraitBanner();
  void RemoveBottomLargePortraitBanner();

  // --- Events of the banners -------------------------------------------------------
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

 private:
  ads1::AdRequest createAdRequest();
  void showPlacement(std::unique_ptr<ads1::BannerView> PrimaryAds::*field);
  void hidePlacement(std::unique_ptr<ads1::BannerView> PrimaryAds::*field);
  void tryInterstitial();
  void pace(int& counter);
};

}  // namespace quarry
