// SPDX-License-Identifier: MIT
// AdsManager: alternating interstitials, the "secondary" game identifier, the request it
// builds, the test device table, the single surviving instance and the banner.

#include "ads/ads_manager.h"

#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "platform/os.h"
#include "state/pref_keys.h"

namespace quarry {
namespace {

using adsim::Fill;
using adsim::Network;

class AdsManagerTest : public test::AdsTest {
 protected:
  // Set by the first scene build only: a later scene's copy destroys itself, and pointing here at
  // that copy would leave the tests with a dead object.
  AdsManager* manager = nullptr;

  /// A scene whose one object carries an AdsManager with live identifiers.
  void addManagerScene(const std::string& name, int testingDevice = 0) {
    // The builder runs when the scene loads, so `manager` stays null until `world.boot`. The
    // identifiers are in place before the component starts, which happens in the first tick.
    world.addScene(name, [this, testingDevice](World& w) {
      auto& m = w.createObject("Ads").addComponent<AdsManager>();
      // The cast lets the device tests hand over a plain number, -1 included.
      m.device = static_cast<AdsManager::TestingDevice>(testingDevice);
      m.androidPrimaryAppId = "live-app";
      m.androidPrimaryBanner = "live-banner";
      m.androidPrimaryInterstitial = "live-interstitial";
      m.androidSecondaryId = "7654321";
      if (!manager) manager = &m;
    });
  }
  /// Boots the manager's scene and lets its loads finish.
  void start(int testingDevice = 0) {
    // The order matters: boot builds the scene, the tick starts the component and sends its
    // requests, and the 0.6 s of settling outlasts the 0.5 s load delay. Anything that should
    // influence the first requests, such as a preference or a fill rule, has to be set before this
    // call.
    addManagerScene("Menu", testingDevice);
    world.boot(0);
    tick();
    settle();
  }
  // A preference that was never written reads as 0, the state in which the built-in identifier is
  // used first.
  int secondary() const { return prefs::getInt(keys::kSecondary, 0); }
};

// With both networks filled, `adsCount` works as a toggle: at 0 network #1 shows and it becomes 1,
// at 1 network #2 shows and it returns to 0. Three points therefore give 1, 2, 1.
TEST_F(AdsManagerTest, InterstitialsAlternateBetweenTheNetworksWhenBothAreReady) {
  start();
  ASSERT_EQ(AdsManager::adsCount, 0);
  std::vector<int> counts;
  std::vector<std::size_t> replaced;
  for (int i = 0; i < 3; ++i) {
    // Taken before each call so that the difference holds only what this one call created, without
    // the interstitial from the start or from earlier rounds.
    const auto created = ads.count(Network::Primary, "InterstitialAd.create");
    AdsManager::instance->ShowInterstitial();
    counts.push_back(AdsManager::adsCount);
    replaced.push_back(ads.count(Network::Primary, "InterstitialAd.create") - created);
    tick(frames(2.0));  // the ad closes, the next ones load
  }
  EXPECT_EQ(interstitialShows(), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(counts, (std::vector<int>{1, 0, 1}));
  // A network #1 show replaces the interstitial twice, a network #2 show once (the tail).
  EXPECT_EQ(replaced, (std::vector<std::size_t>{2, 1, 2}));
}

// The counter moves on only after a network #1 show, so with no fill it stays at 0 and network
// #2's turn never comes. The creations add up to 7: one at the start and two for each of the three
// points.
TEST_F(AdsManagerTest, WhileNetworkOneHasNothingEveryPointTriesItAgain) {
  ads.setFill(Network::Primary, Fill::never());
  start();
  for (int i = 0; i < 3; ++i) {
    AdsManager::instance->ShowInterstitial();
    EXPECT_EQ(AdsManager::adsCount, 0);
    tick(frames(2.0));
  }
  EXPECT_TRUE(interstitialShows().empty());
  EXPECT_EQ(ads.count(Network::Secondary, "isReady"), 0u);  // network #2 is never asked
  // Each point requested the interstitial twice (its row, then the common tail).
  EXPECT_EQ(ads.count(Network::Primary, "InterstitialAd.create"), 1u + 3u * 2u);
}

// The preference picks the identifier for the next initialisation and is flipped by it: at 0 the
// built-in one is used and 1 is stored, at 1 the scene's own is used and 0 is stored. Traced here:
// the start goes 0 to 1, the network #1 point 1 to 0, and the network #2 point 0 to 1 to 0.
TEST_F(AdsManagerTest, ANetworkOneCallFlipsSecondaryOnceANetworkTwoCallTwice) {
  start();
  // Started: one RequestSecondaryAd, the built-in identifier first.
  EXPECT_EQ(secondary(), 1);
  // Read from the settings file that the fixture loaded, so the expectation follows the file if
  // the identifier changes there.
  const std::string builtIn = os::setting("ads.secondaryBuiltInGameId");
  EXPECT_EQ(secondaryInits(), (std::vector<std::string>{builtIn}));

  AdsManager::instance->ShowInterstitial();  // network #1
  EXPECT_EQ(secondary(), 0);
  EXPECT_EQ(secondaryInits(), (std::vector<std::string>{builtIn, "7654321"}));
  tick(frames(2.0));

  AdsManager::instance->ShowInterstitial();  // network #2: back to where it stood
  EXPECT_EQ(secondary(), 0);
  EXPECT_EQ(secondaryInits(), (std::vector<std::string>{builtIn, "7654321", builtIn, "7654321"}));
}

// Neither identifier belongs to a value such as 5, so no initialisation happens and nothing flips
// the value back into range. Both routes are tried: the direct request and the one inside an
// interstitial point.
TEST_F(AdsManagerTest, SecondaryOutsideZeroAndOneStopsNetworkTwoInitialising) {
  prefs::setInt(keys::kSecondary, 5);
  start();
  AdsManager::instance->RequestSecondaryAd();
  AdsManager::instance->ShowInterstitial();
  EXPECT_TRUE(secondaryInits().empty());
  EXPECT_EQ(secondary(), 5);
}

// The comparison is by position, so reordering the builder's calls fails the test even if the
// content stays the same. PrimaryAds builds a similar list, but with `childDirected` true and its
// two extras the other way round.
TEST_F(AdsManagerTest, RequestsCarryTheBuilderStepsInOrder) {
  start();
  const std::vector<std::string> expected{"testDevice=SIMULATOR", "testDevice=" + manager->deviceID,
                                          "keyword=game",         "gender=male",
                                          "birthday=1985-01-01",  "childDirected=false",
                                          "extra:npa=1",          "extra:color_bg=9B30FF"};
  // A freshly built request is compared first, then the ones already sent, which shows that the
  // loads use this same builder.
  EXPECT_EQ(steps(manager->CreateAdRequest()), expected);
  // Both loads of the start went out with it.
  ASSERT_EQ(ads.requests().size(), 2u);
  // The banner is requested before the interstitial, and the tests below rely on that order when
  // they index the requests.
  EXPECT_EQ(ads.requests()[0].kind, "banner");
  EXPECT_EQ(ads.requests()[1].kind, "interstitial");
  for (const auto& r : ads.requests()) EXPECT_EQ(steps(r.request), expected);
}

// The scene sets no mode, so this covers the default: the live identifiers reach the requests,
// while the test identifiers are still read from the settings into their own fields.
TEST_F(AdsManagerTest, LiveModeUsesTheLiveIdentifiersAndStillAddsTheTestDevices) {
  start();
  EXPECT_FALSE(manager->isTestMode);
  EXPECT_EQ(manager->appId, "live-app");
  EXPECT_EQ(ads.count(Network::Primary, "initialize"), 1u);
  EXPECT_EQ(ads.calls().front().detail, "true");  // the background pause option came first
  ASSERT_EQ(ads.requests().size(), 2u);
  EXPECT_EQ(ads.requests()[0].adUnitId, "live-banner");
  EXPECT_EQ(ads.requests()[1].adUnitId, "live-interstitial");
  // The test identifiers are filled all the same.
  EXPECT_EQ(manager->androidPrimaryTestAppId, os::setting("ads.primaryTestAppIdAndroid"));
  // Checked apart from the comparison above, which two empty strings would also pass.
  EXPECT_FALSE(manager->androidPrimaryTestAppId.empty());
}

TEST_F(AdsManagerTest, TestModeUsesTheTestIdentifiers) {
  addManagerScene("Menu");
  world.boot(0);
  // This has to happen between boot and the first tick: the component exists by now but has not
  // started, and its start is what chooses the identifiers. No settling is needed, because
  // requests are recorded when they are sent.
  manager->isTestMode = true;  // as a definition with gameMode Test would have it
  tick();
  EXPECT_EQ(manager->appId, os::setting("ads.primaryTestAppIdAndroid"));
  ASSERT_EQ(ads.requests().size(), 2u);
  EXPECT_EQ(ads.requests()[0].adUnitId, os::setting("ads.primaryTestBannerAndroid"));
  EXPECT_EQ(ads.requests()[1].adUnitId, os::setting("ads.primaryTestInterstitialAndroid"));
}

// Each pair holds the device number and the settings key, without its "ads." prefix, whose value
// should end up in `deviceID`.
class AdsManagerDeviceTest : public AdsManagerTest,
                             public ::testing::WithParamInterface<std::pair<int, const char*>> {};

// The length is asserted before the comparison so that two empty strings cannot count as a match.
TEST_P(AdsManagerDeviceTest, TestDeviceTable) {
  const auto [device, setting] = GetParam();
  start(device);
  const std::string expected = os::setting(std::string("ads.") + setting);
  ASSERT_EQ(expected.size(), 32u);
  EXPECT_EQ(manager->deviceID, expected);
}

// 0 to 2 have entries of their own; 3 and -1, one on each side of that range, both end at the
// placeholder.
INSTANTIATE_TEST_SUITE_P(Devices, AdsManagerDeviceTest,
                         ::testing::Values(std::pair{0, "testDeviceGalaxyE7"},
                                           std::pair{1, "testDeviceJ7"},
                                           std::pair{2, "testDeviceGalaxyTabA"},
                                           std::pair{3, "testDevicePlaceholder"},
                                           std::pair{-1, "testDevicePlaceholder"}));

// The four identifiers must differ from one another, or the table test above could not tell a
// wrong row from the right one.
TEST_F(AdsManagerTest, TestDevicesAreDistinctAndThePlaceholderIsTheBannerPlacementsOne) {
  std::vector<std::string> ids;
  for (const char* k :
       {"testDeviceGalaxyE7", "testDeviceJ7", "testDeviceGalaxyTabA", "testDevicePlaceholder"}) {
    const std::string id = os::setting(std::string("ads.") + k);
    EXPECT_EQ(id.size(), 32u) << k;
    // `npos` means that no character outside the set was found, so the whole identifier is
    // upper-case hexadecimal.
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << k;
    // `ids` holds just the earlier identifiers at this point, so none is compared with itself; the
    // four passes make 0 + 1 + 2 + 3 = 6 comparisons.
    for (const auto& other : ids) EXPECT_NE(id, other) << k;
    ids.push_back(id);
  }
}

// Both scenes bring a manager, as happens when the player moves between scenes. The first must
// survive the load, and the later copy must go before it can start.
TEST_F(AdsManagerTest, ASecondManagerInALaterSceneDestroysItself) {
  addManagerScene("Menu");
  addManagerScene("Selection");
  world.boot(0);
  tick();
  AdsManager* first = AdsManager::instance.get();
  ASSERT_NE(first, nullptr);
  // Scenes are numbered in the order they were added, so 1 is "Selection". The request is carried
  // out by the next tick.
  world.requestSceneLoad(1);
  tick();  // the copy is created and destroyed in the load
  tick(frames(1.0));
  EXPECT_EQ(AdsManager::instance.get(), first);
  // Counting over the world's objects finds a leftover copy that `instance` alone would not
  // reveal.
  int managers = 0;
  for (SceneObject* o : world.objects()) managers += o->getComponent<AdsManager>() ? 1 : 0;
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(ads.count(Network::Primary, "initialize"), 1u);  // the copy never started
  EXPECT_EQ(first->object().name(), "Ads");
}

TEST_F(AdsManagerTest, BannerIsSmartAtTheTopAndDestroyKeepsItUntilTheNextRequest) {
  start();
  ASSERT_TRUE(manager->bannerView);
  // Kept as a value, because `bannerView` refers to a different banner by the end of the test.
  const auto id = manager->bannerView->id();
  // The later checks look the banner up by `id` again instead of reusing this pointer, since the
  // record disappears once the banner is replaced.
  const adsim::BannerState* b = ads.banner(id);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->size, ads1::AdSize::smart());
  EXPECT_EQ(b->position, ads1::AdPosition::Top);
  manager->HideBanner();
  EXPECT_FALSE(ads.banner(id)->onScreen());
  manager->ShowBanner();
  EXPECT_TRUE(ads.banner(id)->onScreen());
  manager->DesroyBanner();
  // After the destroy call the field still holds the same view, now marked destroyed. That is why
  // the next request finds it and destroys it a second time, giving the count of 2 below.
  ASSERT_TRUE(manager->bannerView);
  EXPECT_EQ(manager->bannerView->id(), id);
  EXPECT_TRUE(ads.banner(id)->destroyed);
  manager->RequestBanner();
  EXPECT_EQ(ads.count(Network::Primary, "BannerView.destroy"),
            2u);  // destroyed again, then replaced
  EXPECT_NE(manager->bannerView->id(), id);
  // The old record is gone only now: destroying a banner marks it, replacing it removes it.
  EXPECT_EQ(ads.banner(id), nullptr);
}

TEST_F(AdsManagerTest, HandlersLogTheirLinesOnTheMainLoop) {
  start();
  EXPECT_TRUE(logged("HandleAdLoaded event received"));
  EXPECT_TRUE(logged("HandleInterstitialLoaded event received"));
  // Even an instant load answers on the next pass, not inside the request.
  ads.config(Network::Primary).loadDelaySeconds = 0.0;
  // The start has already logged this line, so the test compares against a count instead of asking
  // whether the line exists.
  const auto before = world.log().count("HandleAdLoaded event received");
  manager->RequestBanner();
  EXPECT_EQ(world.log().count("HandleAdLoaded event received"), before);
  tick();
  EXPECT_EQ(world.log().count("HandleAdLoaded event received"), before + 1);
}

// The fill rule and the message are set before `start`, because the first tick already sends both
// requests. The network's text must arrive unchanged at the end of each handler's line.
TEST_F(AdsManagerTest, FailedLoadsAreLoggedWithTheMessage) {
  ads.setFill(Network::Primary, Fill::never());
  ads.config(Network::Primary).noFillMessage = "Out of ads";
  start();
  EXPECT_TRUE(logged("HandleFailedToReceiveAd event received with message: Out of ads"));
  EXPECT_TRUE(logged("HandleInterstitialFailedToLoad event received with message: Out of ads"));
}

}  // namespace
}  // namespace quarry
