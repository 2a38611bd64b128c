/*
 * Adds ad services and a HUD to a world and sums up the simulated ad calls by kind. Builders
 * create the objects, the menus cause the calls, and adRequests reads the totals afterwards.
 */
#include "menus/menus_support.h"

#include "ads/ads_manager.h"
#include "ads/native_ads.h"
#include "level/ui_handler.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"

namespace quarry::test::menus {

using adsim::Network;
using adsim::SimulatedAds;

void makeAdServices(World& w, bool adsManager, bool nativeAds) {
  // The ads manager is created before the native-ad panel when both are wanted.
  if (adsManager) w.createObject("AdsManager").addComponent<AdsManager>();
  if (nativeAds) w.createObject("NativeAds").addComponent<NativeAds>();
}

AdRequests adRequests() {
  const SimulatedAds& ads = SimulatedAds::current();
  AdRequests r;
  r.banners = static_cast<int>(ads.count(Network::Primary, "BannerView.show"));
  // Every ShowInterstitial asks exactly one network whether an ad is ready.
  r.interstitials = static_cast<int>(ads.count(Network::Primary, "InterstitialAd.isLoaded") +
                                     ads.count(Network::Secondary, "isReady"));
  // The simulation logs calls by name, so these strings must match its spelling exactly.
  r.nativeMain = static_cast<int>(ads.count(Network::Native, "showNativeRelative"));
  r.nativeRemovals = static_cast<int>(ads.count(Network::Native, "removeNative"));
  return r;
}

void makeHud(World& w) {
  auto& o = w.createObject("HUD");
  // Deactivated first, because a component added to an active object could begin its set-up.
  o.setActive(false);
  UIHandler::manager = &o.addComponent<UIHandler>();
}

}  // namespace quarry::test::menus
