// SPDX-License-Identifier: MIT
#pragma once
// NativeAds: owns the native-ad plugin (initialised once per copy), survives scene loads
// as a single instance, logs the plugin's events and offers three native placements.

#include <string>

#include "platform/engine.h"
#include "platform/native_ads.h"

namespace quarry {

class NativeAds : public Component {
  QUARRY_COMPONENT(NativeAds)
 public:
  /// The surviving NativeAds; empty until the first one starts.
  static Ref<NativeAds> instance;

 private:
  /// The plugin's shared main object, taken by initNativePlugin.
  nativeads::Plugin* ad = nullptr;

 public:
  // --- Set in the scene (replaced by the built-in values in initNativePlugin) --------
  std::string appID;
  std::string nativeBannerID;

  void onStarted() override;
  void onFrame() override;

  /// 120 x 200 at the middle left (main menu).
  void ShowNativeMain();
  /// 150 x 120 at the middle left.
  void ShowNativeLS();
  /// 300 x 40 at the top centre.
  void ShowNativeGP();
  /// Removes the native ad "defaultNativeBanner".
  void removeNative();
  void initNativePlugin();

  // --- Plugin events (name, message) -----------------------------------------------
  void onBannerEvent(const std::string& eventName, const std::string& msg);
  void onInterstitialEvent(const std::string& eventName, const std::string& msg);
  void onRewardedVideoEvent(const std::string& eventName, const std::string& msg);
  void onNativeBannerEvent(const std::string& eventName, const std::string& msg);
};

}  // namespace quarry
