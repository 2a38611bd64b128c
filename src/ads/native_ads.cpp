// SPDX-License-Identifier: MIT
#include "ads/native_ads.h"

#include "ads/ad_settings.h"
#include "platform/os.h"

namespace quarry {

Ref<NativeAds> NativeAds::instance;

QUARRY_STATIC_RESET(NativeAds) {
  NativeAds::instance.reset();
}

QUARRY_DESCRIBE(NativeAds) {
  d.field("appID", &NativeAds::appID);
  d.field("nativeBannerID", &NativeAds::nativeBannerID);
  d.operation("ShowNativeMain", &NativeAds::ShowNativeMain);
  d.operation("ShowNativeLS", &NativeAds::ShowNativeLS);
  d.operation("ShowNativeGP", &NativeAds::ShowNativeGP);
  d.operation("removeNative", &NativeAds::removeNative);
  d.operation("initNativePlugin", &NativeAds::initNativePlugin);
}

namespace {
/// All three placements share this name, so a new one replaces the one on screen.
constexpr const char* kInstanceName = "defaultNativeBanner";
}  // namespace

void NativeAds::onStarted() {
  log::debug("NativeAds start: initialising the native-ad plugin");
  // Every copy initialises the plugin before it looks for the surviving instance.
  initNativePlugin();
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    quarry::destroy(object());
  }
  // Also for a copy that destroyed itself: its destruction at the end of the frame wins.
  markSurvivesSceneLoads(object());
}

// Polls the back key each frame and only logs its release; nothing is closed or hidden.
void NativeAds::onFrame() {
  if (os::backKeyReleased()) log::debug("Escape-----------------");
}

// The identifiers are read first, as init needs appID and the placements later pass
// nativeBannerID. Handlers are added before init, so events raised while it runs are already
// heard.
void NativeAds::initNativePlugin() {
  appID = adsettings::get("nativeAppId");
  nativeBannerID = adsettings::get("nativeBannerId");
  nativeads::Properties properties;
  properties.testing = true;
  ad = &nativeads::Plugin::shared();
  // The lambdas capture this, so they may only be called while this component is alive.
  ad->addBannerEventHandler(
      *this, [this](const std::string& n, const std::string& m) { onBannerEvent(n, m); });
  ad->addInterstitialEventHandler(
      *this, [this](const std::string& n, const std::string& m) { onInterstitialEvent(n, m); });
  ad->addRewardedVideoEventHandler(
      *this, [this](const std::string& n, const std::string& m) { onRewardedVideoEvent(n, m); });
  ad->addNativeBannerEventHandler(
      *this, [this](const std::string& n, const std::string& m) { onNativeBannerEvent(n, m); });
  ad->init(appID, properties);
}

// The pointer ad is null until initNativePlugin has run, so an earlier call is logged and dropped;
// the other placements and removeNative check the same way.
void NativeAds::ShowNativeMain() {
  if (!ad) return log::error("NativeAds.ShowNativeMain: the native-ad plugin is not initialised");
  ad->showNativeRelative(120, 200, nativeads::anchor::kMiddleLeft, 0, nativeBannerID,
                         kInstanceName);
}

void NativeAds::ShowNativeLS() {
  if (!ad) return log::error("NativeAds.ShowNativeLS: the native-ad plugin is not initialised");
  ad->showNativeRelative(150, 120, nativeads::anchor::kMiddleLeft, 0, nativeBannerID,
                         kInstanceName);
}

void NativeAds::ShowNativeGP() {
  if (!ad) return log::error("NativeAds.ShowNativeGP: the native-ad plugin is not initialised");
  ad->showNativeRelative(300, 40, nativeads::anchor::kTopCentre, 0, nativeBannerID, kInstanceName);
}

// One call is enough for whichever placement is on screen, because all three were shown under
// kInstanceName.
void NativeAds::removeNative() {
  if (!ad) return log::error("NativeAds.removeNative: the native-ad plugin is not initialised");
  ad->removeNative(kInstanceName);
}

void NativeAds::onBannerEvent(const std::string& eventName, const std::string& msg) {
  log::debug("handler onBannerEvent---" + eventName + "  message: " + msg);
}

// The null check on ad covers a direct call made before initNativePlugin, as this method is
// public.
void NativeAds::onInterstitialEvent(const std::string& eventName, const std::string& msg) {
  log::debug("handler onInterstitialEvent---" + eventName + "  message: " + msg);
  // The plugin's interstitial is shown the moment it has loaded.
  if (eventName == nativeads::kAdLoaded && ad) ad->showInterstitial();
}

void NativeAds::onRewardedVideoEvent(const std::string& eventName, const std::string& msg) {
  log::debug("handler onRewardedVideoEvent---" + eventName + "  rewarded: " + msg);
}

void NativeAds::onNativeBannerEvent(const std::string& eventName, const std::string& msg) {
  log::debug("handler onNativeBannerEvent---" + eventName + "  message: " + msg);
}

}  // namespace quarry
