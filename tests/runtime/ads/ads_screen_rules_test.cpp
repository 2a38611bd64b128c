// SPDX-License-Identifier: MIT
// The screen rules every simulated network keeps: one full-screen ad at a time, none while
// the consent panel asks the player, and the game held behind a full-screen ad while the
// ad's own clock runs on.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads_consent.h"
#include "runtime/ads/ads_simulated.h"
#include "support/world_fixture.h"

namespace quarry {
namespace {

using adsim::SimulatedAds;

/// Owns the plugin handler of the test.
class PluginListener : public Component {
  QUARRY_COMPONENT(PluginListener)
};
QUARRY_DESCRIBE(PluginListener) {}

/// The game's side: notes its frame steps among what it hears from the ads.
class FrameNotes : public Component {
  QUARRY_COMPONENT(FrameNotes)
 public:
  std::vector<std::string>* notes = nullptr;
  void onFrame() override { notes->push_back("frame"); }
};
QUARRY_DESCRIBE(FrameNotes) {}

class AdsScreenRules : public test::WorldTest {
 protected:
  SimulatedAds& ads = SimulatedAds::current();
  std::vector<std::string> heard;

  AdsScreenRules() {
    ads.setAutoAnswers(std::nullopt, std::nullopt);  // the player answers
    nativeads::Plugin::shared().addInterstitialEventHandler(
        listener(), [this](const std::string& name, const std::string& message) {
          heard.push_back("native " + name + (message.empty() ? "" : ": " + message));
        });
  }
  Component& listener() {
    if (!listener_) listener_ = &make("Listener").addComponent<PluginListener>();
    return *listener_;
  }
  std::unique_ptr<ads1::InterstitialAd> loadedInterstitial(const std::string& name) {
    auto ad = std::make_unique<ads1::InterstitialAd>("unit");
    ad->events.failedToLoad.subscribe(
        [this, name](ads1::AdObject&, const ads1::FailedToLoadArgs& a) {
          heard.push_back(name + " failed: " + a.message);
        });
    ad->events.opening.subscribe([this, name](ads1::AdObject&, const ads1::EventArgs&) {
      heard.push_back(name + " opening");
    });
    ad->loadAd(ads1::AdRequest::Builder().build());
    return ad;
  }
  /// Loads every network's full-screen ads (0.5 s of the device clock).
  void settle() { tick(frames(0.6)); }
  std::size_t up() const { return ads.fullScreen().size(); }

 private:
  Component* listener_ = nullptr;
};

TEST_F(AdsScreenRules, AShowWhileAnotherAdIsUpFailsWithItsFailureEvent) {
  auto first = loadedInterstitial("first");
  auto second = loadedInterstitial("second");
  ads1::RewardedVideoAd& video = *ads1::RewardedVideoAd::instance();
  video.failedToLoad.subscribe([this](ads1::AdObject&, const ads1::FailedToLoadArgs& a) {
    heard.push_back("video failed: " + a.message);
  });
  video.loadAd(ads1::AdRequest::Builder().build(), "video-unit");
  ads2::initialize("game", false);
  nativeads::Plugin::shared().init("app", {});
  settle();
  heard.clear();

  first->show();
  ASSERT_EQ(up(), 1u);
  // Every other full-screen show, on any network, fails while it is up.
  std::vector<ads2::ShowResult> results;
  second->show();
  video.show();
  ads2::ShowOptions options;
  options.resultCallback = [&results](ads2::ShowResult r) { results.push_back(r); };
  ads2::show(options);
  nativeads::Plugin::shared().showInterstitial();
  EXPECT_EQ(up(), 1u);
  tick(5);
  EXPECT_TRUE(heard.empty()) << "the game is held behind the ad: it hears nothing yet";
  EXPECT_TRUE(results.empty());
  ASSERT_TRUE(ads.closeInterstitial());
  tick();
  const std::string taken = SimulatedAds::kScreenTaken;
  EXPECT_EQ(heard, (std::vector<std::string>{"first opening", "second failed: " + taken,
                                             "video failed: " + taken,
                                             "native onAdFailedToLoad: " + taken}));
  EXPECT_EQ(results, (std::vector<ads2::ShowResult>{ads2::ShowResult::Failed}));
  EXPECT_TRUE(logged("ads1: InterstitialAd.show #" + std::to_string(second->id()) +
                     " refused: the interstitial is still on screen"));
  // Refused is not shown: once the screen is free the second one goes up.
  EXPECT_TRUE(second->isLoaded());
  second->show();
  EXPECT_EQ(up(), 1u);
  EXPECT_EQ(ads.fullScreen().back().adId, second->id());
}

TEST_F(AdsScreenRules, AFullScreenAdHoldsTheGameWhileItsOwnClockRunsOn) {
  ads.config(adsim::Network::Primary).interstitialSeconds = 2.0;  // it closes by itself
  FrameNotes& game = make("Game").addComponent<FrameNotes>();
  game.notes = &heard;
  tick();
  for (float scale : {1.0f, 0.5f, 0.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    auto ad = loadedInterstitial("ad");
    ad->events.closed.subscribe(
        [this](ads1::AdObject&, const ads1::EventArgs&) { heard.push_back("ad closed"); });
    world.setTimeScale(scale);
    settle();
    const TimeUnits gameTime = world.gameTime(), unscaled = world.unscaledTime();
    const TimeUnits device = world.deviceTime();
    heard.clear();
    ad->show();
    // Two seconds of the device clock: the ad's; the game's clocks and steps stand still.
    const int held = frames(2.0);
    tick(held);
    EXPECT_FALSE(ads.interstitialShowing()) << "the ad's own clock stood still";
    EXPECT_TRUE(heard.empty()) << "the game ran or heard something behind the ad";
    EXPECT_EQ(world.gameTime(), gameTime);
    EXPECT_EQ(world.unscaledTime(), unscaled);
    EXPECT_EQ(world.deviceTime(), device + held * 50'000);
    // The frame after it closed: the game is back, hears the ad first, then steps.
    tick();
    EXPECT_FALSE(world.held());
    EXPECT_EQ(heard, (std::vector<std::string>{"ad opening", "ad closed", "frame"}));
    EXPECT_EQ(world.timeScale(), scale) << "the time scale the game set is what it reads";
  }
}

TEST_F(AdsScreenRules, FullScreenAdsWaitForTheConsentAnswer) {
  auto first = loadedInterstitial("first");
  auto second = loadedInterstitial("second");
  settle();
  adconsent::setPanelShown(true);
  first->show();
  second->show();
  tick(frames(5.0));
  EXPECT_EQ(up(), 0u) << "nothing covers the consent panel";
  EXPECT_EQ(ads.heldShows(), 2u);
  // Answered: the first one that waited goes up, the next finds the screen taken.
  adconsent::setPanelShown(false);
  EXPECT_EQ(ads.heldShows(), 0u);
  ASSERT_EQ(up(), 1u);
  EXPECT_EQ(ads.fullScreen().back().adId, first->id());
  ASSERT_TRUE(ads.closeInterstitial());
  tick();
  EXPECT_EQ(heard, (std::vector<std::string>{"first opening", std::string("second failed: ") +
                                                                  SimulatedAds::kScreenTaken}));
}

TEST_F(AdsScreenRules, AnAdThatWaitedAndWentAwayIsNotShown) {
  auto ad = loadedInterstitial("gone");
  settle();
  adconsent::setPanelShown(true);
  ad->show();
  const std::uint64_t id = ad->id();
  ad.reset();  // its owner replaced it meanwhile
  adconsent::setPanelShown(false);
  EXPECT_EQ(up(), 0u);
  EXPECT_EQ(ads.count("InterstitialAd.show"), 1u) << "only the held show of #" << id;
}

}  // namespace
}  // namespace quarry
