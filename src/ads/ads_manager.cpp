// SPDX-License-Identifier: MIT
#include "ads/ads_manager.h"

#include "ads/ad_settings.h"
#include "platform/ads_secondary.h"
#include "state/pref_keys.h"

namespace quarry {

Ref<AdsManager> AdsManager::instance;
int AdsManager::adsCount = 0;

// Puts both statics back to the values they are defined with, so neither an old instance nor an
// adsCount of 1 carries over. A new static of this class needs its own line here.
QUARRY_STATIC_RESET(AdsManager) {
  AdsManager::instance.reset();
  AdsManager::adsCount = 0;
}

// Ties each name to a member. The test identifiers, deviceID and isTestMode are absent because
// onCreated fills them itself, overwriting whatever they held.
QUARRY_DESCRIBE(AdsManager) {
  d.field("device", &AdsManager::device);
  d.field("androidPrimaryAppId", &AdsManager::androidPrimaryAppId);
  d.field("androidPrimaryBanner", &AdsManager::androidPrimaryBanner);
  d.field("androidPrimaryInterstitial", &AdsManager::androidPrimaryInterstitial);
  d.field("iosPrimaryAppId", &AdsManager::iosPrimaryAppId);
  d.field("iosPrimaryBanner", &AdsManager::iosPrimaryBanner);
  d.field("iosPrimaryInterstitial", &AdsManager::iosPrimaryInterstitial);
  d.field("androidSecondaryId", &AdsManager::androidSecondaryId);
  d.field("iosSecondaryId", &AdsManager::iosSecondaryId);
  d.operation("ShowInterstitial", &AdsManager::ShowInterstitial);
  d.operation("ShowBanner", &AdsManager::ShowBanner);
  d.operation("HideBanner", &AdsManager::HideBanner);
  d.operation("DesroyBanner", &AdsManager::DesroyBanner);
  d.operation("RequestSecondaryAd", &AdsManager::RequestSecondaryAd);
  d.operation("RequestBanner", &AdsManager::RequestBanner);
  d.operation("RequestInterstitial", &AdsManager::RequestInterstitial);
  d.operation("SetUpTestIds", &AdsManager::SetUpTestIds);
  d.operation("SetTestDeviceID", &AdsManager::SetTestDeviceID);
}

namespace {}  // namespace

void AdsManager::onCreated() {
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    // A later scene brought its own copy: the first one stays the only one.
    quarry::destroy(object());
  }
  markSurvivesSceneLoads(object());
  // Identifiers the scene leaves empty come from the settings file.
  adsettings::defaultFromSettings(androidPrimaryAppId, "primaryAppId");
  // Fills the field only when it is empty: a banner identifier set in the scene stays, while ""
  // takes the setting "ads.primaryBanner".
  adsettings::defaultFromSettings(androidPrimaryBanner, "primaryBanner");
  adsettings::defaultFromSettings(androidPrimaryInterstitial, "primaryInterstitial");
  adsettings::defaultFromSettings(androidSecondaryId, "secondaryGameId");
  SetUpTestIds();
  SetTestDeviceID();
  // The comparison is made once. Later code reads isTestMode and not gameMode, so changing
  // gameMode afterwards would switch nothing.
  isTestMode = gameMode == Mode::Test;
}

void AdsManager::onStarted() {
  // In Live mode this is androidPrimaryAppId, which onCreated has already filled. It has to be
  // chosen before network #1 is initialised with it, and that in turn comes before the banner and
  // interstitial requests.
  appId = isTestMode ? androidPrimaryTestAppId : androidPrimaryAppId;
  ads1::setPauseAppWhileBackgrounded(true);
  // Each step on its own: the networks' calls do not throw, and a load that fails comes
  // back as its ad's failure event, so one failing never stops the next.
  ads1::initialize(appId);
  RequestSecondaryAd();
  RequestBanner();
  RequestInterstitial();
}

// Overwrites the six fields on every call, unlike defaultFromSettings, which respects a value
// already there. A missing setting leaves its field empty.
void AdsManager::SetUpTestIds() {
  androidPrimaryTestAppId = adsettings::get("primaryTestAppIdAndroid");
  androidPrimaryTestBanner = adsettings::get("primaryTestBannerAndroid");
  androidPrimaryTestInterstitial = adsettings::get("primaryTestInterstitialAndroid");
  iosPrimaryTestAppId = adsettings::get("primaryTestAppIdIos");
  iosPrimaryTestBanner = adsettings::get("primaryTestBannerIos");
  iosPrimaryTestInterstitial = adsettings::get("primaryTestInterstitialIos");
}

// A device value outside the three named ones, 3 for example, lands in the default case and takes
// the placeholder setting. After a change of device this must run again before the next request,
// since CreateAdRequest reads deviceID and not device.
void AdsManager::SetTestDeviceID() {
  switch (device) {
    case TestingDevice::galaxyE7:
      deviceID = adsettings::get("testDeviceGalaxyE7");
      break;
    case TestingDevice::J7:
      deviceID = adsettings::get("testDeviceJ7");
      break;
    case TestingDevice::galaxyTabA:
      deviceID = adsettings::get("testDeviceGalaxyTabA");
      break;
    default:
      deviceID = adsettings::get("testDevicePlaceholder");
      break;
  }
}

// Builds a new request for each load; everything but deviceID is fixed. The child-directed tag is
// false here and true in PrimaryAds::createAdRequest, so the two builders cannot be swapped for
// each other.
ads1::AdRequest AdsManager::CreateAdRequest() {
  return ads1::AdRequest::Builder()
      .addTestDevice(ads1::kSimulatorTestDevice)
      .addTestDevice(deviceID)
      .addKeyword("game")
      .setGender(ads1::Gender::Male)
      .setBirthday({1985, 1, 1})
      .tagForChildDirectedTreatment(false)
      .addExtra("npa", "1")
      .addExtra("color_bg", "9B30FF")
      .build();
}

void AdsManager::RequestBanner() {
  adUnitIdBanner = isTestMode ? androidPrimaryTestBanner : androidPrimaryBanner;
  // The old banner is destroyed explicitly before the assignment below frees its object; on the
  // first call there is none.
  if (bannerView) bannerView->destroy();
  bannerView = std::make_unique<ads1::BannerView>(adUnitIdBanner, ads1::AdSize::smart(),
                                                  ads1::AdPosition::Top);
  // Taken after the assignment, because it refers into the new banner. Subscribing before loadAd
  // means that even an event raised during that call finds its handler.
  ads1::AdEvents& e = bannerView->events;
  e.loaded.subscribe(*this, &AdsManager::HandleAdLoaded);
  e.failedToLoad.subscribe(*this, &AdsManager::HandleAdFailedToLoad);
  e.opening.subscribe(*this, &AdsManager::HandleAdOpened);
  e.closed.subscribe(*this, &AdsManager::HandleAdClosed);
  e.leavingApplication.subscribe(*this, &AdsManager::HandleAdLeftApplication);
  bannerView->loadAd(CreateAdRequest());
}

// Replaces the current interstitial whatever its state, so one that was loaded but not yet shown
// is given up and isLoaded starts afresh with the new object.
void AdsManager::RequestInterstitial() {
  adUnitIdInterstitial = isTestMode ? androidPrimaryTestInterstitial : androidPrimaryInterstitial;
  if (interstitial) interstitial->destroy();
  interstitial = std::make_unique<ads1::InterstitialAd>(adUnitIdInterstitial);
  ads1::AdEvents& e = interstitial->events;
  e.loaded.subscribe(*this, &AdsManager::HandleInterstitialLoaded);
  e.failedToLoad.subscribe(*this, &AdsManager::HandleInterstitialFailedToLoad);
  e.opening.subscribe(*this, &AdsManager::HandleInterstitialOpened);
  e.closed.subscribe(*this, &AdsManager::HandleInterstitialClosed);
  e.leavingApplication.subscribe(*this, &AdsManager::HandleInterstitialLeftApplication);
  interstitial->loadAd(CreateAdRequest());
}

// Starting from adsCount 0, a loaded interstitial is shown and the count becomes 1; the next call
// then asks network #2, and a show there brings it back to 0. When the network whose turn it is
// has nothing ready, the count stays and the next call tries the same one again.
void AdsManager::ShowInterstitial() {
  // One network per call, no fallback; adsCount moves on only after an ad was shown.
  if (adsCount == 0) {
    if (interstitial && interstitial->isLoaded()) {
      interstitial->show();
      RequestInterstitial();
      adsCount = 1;
    } else {
      RequestInterstitial();
    }
  } else if (adsCount == 1) {
    if (ads2::isReady()) {
      ads2::show();
      RequestSecondaryAd();
      adsCount = 0;
    } else {
      RequestSecondaryAd();
    }
  }
  // Reached on every path, also when adsCount is neither 0 nor 1, so a call that showed nothing
  // still asks both networks for next time.
  RequestSecondaryAd();
  RequestInterstitial();
}

void AdsManager::RequestSecondaryAd() {
  // A missing preference reads as 0, so the first call uses the built-in game identifier and
  // stores 1; the second uses androidSecondaryId and stores 0. The stored number thus names the
  // identifier of the next call, and two calls in a row leave it where it began.
  if (prefs::getInt(keys::kSecondary, 0) == 0) {
    ads2::initialize(adsettings::get("secondaryBuiltInGameId"), false);
    prefs::setInt(keys::kSecondary, 1);
  } else if (prefs::getInt(keys::kSecondary, 0) == 1) {
    ads2::initialize(androidSecondaryId, false);
    prefs::setInt(keys::kSecondary, 0);
  }
  // Any other value stops the re-initialisation of network #2.
}

// Before the first RequestBanner there is no banner, so the call is logged and dropped instead of
// dereferencing null. HideBanner and DesroyBanner keep the same guard.
void AdsManager::ShowBanner() {
  if (!bannerView) return log::error("AdsManager.ShowBanner: no banner has been requested");
  bannerView->show();
}

void AdsManager::HideBanner() {
  if (!bannerView) return log::error("AdsManager.HideBanner: no banner has been requested");
  bannerView->hide();
}

void AdsManager::DesroyBanner() {
  if (!bannerView) return log::error("AdsManager.DesroyBanner: no banner has been requested");
  // The destroyed banner stays in bannerView until the next RequestBanner replaces it.
  bannerView->destroy();
}

// --- Events: a debug line each, nothing else -----------------------------------------

void AdsManager::HandleAdLoaded(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleAdLoaded event received");
}
// The logged text says HandleFailedToReceiveAd, not the method's name, which matters when
// searching a log.
void AdsManager::HandleAdFailedToLoad(ads1::AdObject&, const ads1::FailedToLoadArgs& args) {
  log::debug("HandleFailedToReceiveAd event received with message: " + args.message);
}
void AdsManager::HandleAdOpened(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleAdOpened event received");
}
void AdsManager::HandleAdClosed(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleAdClosed event received");
}
void AdsManager::HandleAdLeftApplication(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleAdLeftApplication event received");
}
void AdsManager::HandleInterstitialLoaded(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleInterstitialLoaded event received");
}
// Requests nothing itself. After a failed load the next ShowInterstitial is what asks again.
void AdsManager::HandleInterstitialFailedToLoad(ads1::AdObject&,
                                                const ads1::FailedToLoadArgs& args) {
  log::debug("HandleInterstitialFailedToLoad event received with message: " + args.message);
}
void AdsManager::HandleInterstitialOpened(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleInterstitialOpened event received");
}
void AdsManager::HandleInterstitialClosed(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleInterstitialClosed event received");
}
void AdsManager::HandleInterstitialLeftApplication(ads1::AdObject&, const ads1::EventArgs&) {
  log::debug("HandleInterstitialLeftApplication event received");
}

}  // namespace quarry
