// SPDX-License-Identifier: MIT
// NativeAds: the plugin's start-up, the three placements under one instance name, the
// interstitial shown on its loaded event and the single surviving instance.

#include "ads/native_ads.h"

#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "platform/os.h"
#include "runtime/core/input_state.h"

namespace quarry {
namespace {

using adsim::Network;
using nativeads::Plugin;

class NativeAdsTest : public test::AdsTest {
 protected:
  // Unlike the other fixtures' `start`, this one does not settle: after a single tick the plugin's
  // preloaded interstitial is still loading, so a test can look at the state before it arrives.
  void start() {
    world.addScene("MainMenu",
                   [](World& w) { w.createObject("NativeAd").addComponent<NativeAds>(); });
    world.boot(0);
    tick();
  }
  // Expects exactly one native ad. The check records a failure but does not stop, and `front()`
  // needs an element, so call this only while a placement is up.
  const adsim::NativeState& shown() const {
    EXPECT_EQ(ads.natives().size(), 1u);
    return ads.natives().front();
  }
};

// One tick is enough, since start-up registers the handlers and initialises the plugin at once.
// The initialisation must also be the last recorded call, because its detail is read from the back
// of the list.
TEST_F(NativeAdsTest, StartInitialisesThePluginInTestingModeWithTheBuiltInIdentifiers) {
  start();
  ASSERT_TRUE(NativeAds::instance);
  EXPECT_EQ(NativeAds::instance->appID, os::setting("ads.nativeAppId"));
  EXPECT_EQ(NativeAds::instance->nativeBannerID, os::setting("ads.nativeBannerId"));
  EXPECT_EQ(ads.count(Network::Native, "init"), 1u);
  EXPECT_EQ(ads.calls().back().detail, "appId=" + os::setting("ads.nativeAppId") + " testing=true");
  // One handler on each of the four channels; a second registration would make every event act
  // twice.
  for (auto c : {Plugin::Channel::Banner, Plugin::Channel::Interstitial,
                 Plugin::Channel::RewardedVideo, Plugin::Channel::NativeBanner})
    EXPECT_EQ(Plugin::shared().handlerCount(c), 1u);
}

// Each placement is checked through `shown()`, which also expects a single native ad, so a
// placement that was added beside the previous one instead of replacing it fails here.
TEST_F(NativeAdsTest, PlacementsReplaceOneAnotherUnderOneName) {
  start();
  NativeAds::instance->ShowNativeMain();
  EXPECT_EQ(shown().width, 120);
  EXPECT_EQ(shown().height, 200);
  EXPECT_EQ(shown().anchorCode, 4);
  EXPECT_EQ(shown().instanceName, "defaultNativeBanner");
  EXPECT_EQ(shown().adUnitId, os::setting("ads.nativeBannerId"));
  NativeAds::instance->ShowNativeGP();
  EXPECT_EQ(shown().width, 300);
  EXPECT_EQ(shown().height, 40);
  EXPECT_EQ(shown().anchorCode, 2);
  NativeAds::instance->ShowNativeLS();
  EXPECT_EQ(shown().width, 150);
  EXPECT_EQ(shown().height, 120);
  EXPECT_EQ(shown().anchorCode, 4);
  EXPECT_EQ(shown().yOffset, 0);
  // Only the last placement is given time to load. The plugin reports it by instance name, which
  // is the message in the log line below.
  settle();
  EXPECT_TRUE(shown().loaded);
  EXPECT_TRUE(logged("handler onNativeBannerEvent---onAdLoaded  message: defaultNativeBanner"));
  NativeAds::instance->removeNative();
  EXPECT_TRUE(ads.natives().empty());
}

TEST_F(NativeAdsTest, TheInterstitialIsShownOnItsLoadedEventOnly) {
  start();
  // Nothing may be shown yet: the load takes about half a second and only one tick has passed.
  EXPECT_EQ(ads.count(Network::Native, "showInterstitial"), 0u);
  settle();  // the plugin's preloaded interstitial arrives
  EXPECT_TRUE(logged("handler onInterstitialEvent---onAdLoaded  message: "));
  EXPECT_EQ(ads.count(Network::Native, "showInterstitial"), 1u);
  // Asserted, not just expected, because the next line indexes the list.
  ASSERT_EQ(ads.fullScreen().size(), 1u);
  EXPECT_EQ(ads.fullScreen()[0].kind, adsim::FullScreen::Kind::NativeInterstitial);
  // Loaded events of the other three handlers are only logged.
  for (auto c :
       {Plugin::Channel::Banner, Plugin::Channel::RewardedVideo, Plugin::Channel::NativeBanner})
    for (auto& h : Plugin::shared().liveHandlers(c)) h(nativeads::kAdLoaded, "m");
  EXPECT_TRUE(logged("handler onRewardedVideoEvent---onAdLoaded  rewarded: m"));
  EXPECT_TRUE(logged("handler onBannerEvent---onAdLoaded  message: m"));
  // Still the one show from the real load: the events fed in by hand reached the other three
  // channels without adding a second.
  EXPECT_EQ(ads.count(Network::Native, "showInterstitial"), 1u);
  // Other interstitial events do not show anything either.
  for (auto& h : Plugin::shared().liveHandlers(Plugin::Channel::Interstitial))
    h(nativeads::kAdClosed, "");
  EXPECT_EQ(ads.count(Network::Native, "showInterstitial"), 1u);
}

TEST_F(NativeAdsTest, ReturningToTheMenuKeepsTheFirstInstance) {
  // This scene is built twice, at boot and on the return, so a second NativeAds really comes into
  // being.
  world.addScene("MainMenu",
                 [](World& w) { w.createObject("NativeAd").addComponent<NativeAds>(); });
  // Holds no NativeAds, so the first instance has to outlive its own scene to be there afterwards.
  world.addScene("LevelSelection", [](World&) {});
  world.boot(0);
  tick();
  NativeAds* first = NativeAds::instance.get();
  world.requestSceneLoad(1);
  tick();
  world.requestSceneLoad(0);
  tick(2);  // the menu's copy starts, initialises the plugin and destroys itself
  EXPECT_EQ(NativeAds::instance.get(), first);
  // The copy initialises the plugin before it finds the first instance and gives way, hence 2.
  // AdsManager's copy, by contrast, goes before it starts.
  EXPECT_EQ(ads.count(Network::Native, "init"), 2u);
  int copies = 0;
  for (SceneObject* o : world.objects()) copies += o->getComponent<NativeAds>() ? 1 : 0;
  EXPECT_EQ(copies, 1);
  // The copy's handlers went with it.
  EXPECT_EQ(Plugin::shared().handlerCount(Plugin::Channel::Interstitial), 1u);
  // The survivor must still work after the copy has gone, not merely exist.
  NativeAds::instance->ShowNativeMain();
  EXPECT_EQ(shown().width, 120);
}

TEST_F(NativeAdsTest, TheBackKeyIsOnlyLogged) {
  start();
  // Written straight into the input state in place of a real key; the following tick is when the
  // component reads it.
  world.service<InputState>().backReleased = true;
  tick();
  EXPECT_TRUE(logged("Escape-----------------"));
  EXPECT_TRUE(NativeAds::instance);
  // The key neither left the scene nor removed the component.
  EXPECT_EQ(world.activeSceneBuildNumber(), 0);
}

}  // namespace
}  // namespace quarry
