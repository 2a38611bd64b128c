// SPDX-License-Identifier: MIT
#include "menus/menus_fixture.h"

#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "ads/native_ads.h"
#include "level/ui_handler.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"
#include "runtime/os/os_services.h"
#include "runtime/os/url.h"

namespace quarry::test::menus {

using adsim::Network;
using adsim::SimulatedAds;

namespace {
OsServices& os() {
  return World::current()->service<OsServices>();
}
}  // namespace

void useGameSettings(World& w) {
  std::string error;
  const bool read =
      w.service<OsServices>().settings().loadFile(QUARRY_SOURCE_DIR "/assets/settings.json", error);
  // Not fatal: a settings file that cannot be read is reported with the loader's message, and the
  // test goes on without it.
  EXPECT_TRUE(read) << error;
}

std::vector<std::string> openedUrls() {
  return os().recordedUrls();
}
bool screenKeptAwake() {
  return os().screenAwakeWanted();
}
bool quitAsked() {
  return World::current()->quitRequested();
}
std::string setting(const std::string& key) {
  return os().settings().get(key);
}
std::string applicationIdentifier() {
  return setting("applicationIdentifier");
}
std::string expectedQueryValue(const std::string& value) {
  return os::percentEncode(value);
}

void makeAdServices(World& w, bool adsManager, bool nativeAds) {
  if (adsManager) w.createObject("AdsManager").addComponent<AdsManager>();
  if (nativeAds) w.createObject("NativeAds").addComponent<NativeAds>();
}

AdRequests adRequests() {
  // The counts add up over the run and are not reset by reading, so a test that wants one step's
  // requests must compare two readings.
  const SimulatedAds& ads = SimulatedAds::current();
  AdRequests r;
  r.banners = static_cast<int>(ads.count(Network::Primary, "BannerView.show"));
  // Every ShowInterstitial asks exactly one network whether an ad is ready.
  r.interstitials = static_cast<int>(ads.count(Network::Primary, "InterstitialAd.isLoaded") +
                                     ads.count(Network::Secondary, "isReady"));
  r.nativeMain = static_cast<int>(ads.count(Network::Native, "showNativeRelative"));
  r.nativeRemovals = static_cast<int>(ads.count(Network::Native, "removeNative"));
  return r;
}

void makeHud(World& w) {
  auto& o = w.createObject("HUD");
  // Has to come before the component is added, so that the HUD's own set-up does not run;
  // `manager` is then assigned by hand.
  o.setActive(false);
  UIHandler::manager = &o.addComponent<UIHandler>();
}

}  // namespace quarry::test::menus
