// SPDX-License-Identifier: MIT
// RewardVideo: which network plays, one grant per opened video, nothing granted for a
// video that was not watched, and the loads that follow every show.

#include "ads/reward_video.h"

#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "ads/ads_manager.h"
#include "ads/rewarded_video_secondary.h"
#include "level/ui_handler.h"
#include "state/pref_keys.h"

namespace quarry {
namespace {

using adsim::Fill;
using adsim::Network;
using adsim::VideoOutcome;

// Plays rewarded videos through simulated ad networks frame by frame and reads the result back
// from static flags. start() builds the scene, boots it, ticks once and settles, so the first
// loads are over when it returns; a fill or outcome meant for those loads has to be set before it.
// A test then opens an offer, calls ShowAd() and ticks until the network's answer reaches the
// game. A grant is seen only as UIHandler::isTimeFail turning false, so granted() means something
// only after openOffer(). The last fixture covers a separate component that shows network #2
// without rewarding.
class RewardVideoTest : public test::AdsTest {
 protected:
  RewardVideo* video = nullptr;
  SceneObject* failPanel = nullptr;

  /// The gameplay side: an ads manager (unless left out), the video and the HUD with its
  /// failure panel (pages 0 final, 1 skip offer, 2 no video).
  void start(bool withManager = true) {
    // The lambda runs when the world loads the scene, not here, so video and failPanel stay null
    // until boot(0) below. It captures withManager by value because that parameter is gone once
    // start() returns.
    world.addScene("Gameplay", [this, withManager](World& w) {
      if (withManager)
        w.createObject("Ads").addComponent<AdsManager>().androidSecondaryId = "7654321";
      video = &w.createObject("RewardVideo").addComponent<RewardVideo>();
      video->ID = "rewarded-unit";
      SceneObject& hud = w.createObject("HUD");
      failPanel = &w.createObject("Fail", &hud);
      // Creation order is what page(i) relies on: it looks the pages up by child index, so
      // "NoVideo" has to stay third to be page 2.
      for (const char* page : {"Final", "Skip", "NoVideo"}) w.createObject(page, failPanel);
      hud.addComponent<UIHandler>().Fail = failPanel;
    });
    world.boot(0);
    tick();
    settle();
  }
  /// Opens a time-out offer: a grant answers it (and clears the flag).
  void openOffer() { UIHandler::isTimeFail = true; }
  bool granted() const { return !UIHandler::isTimeFail; }
  bool page(int i) const { return failPanel->transform().child(i).object().activeSelf(); }
  // The networks log a show differently. Network #1 counts with an empty detail, network #2 only
  // when a callback was passed, so a show logged as "no callback" is left out.
  std::size_t shownOn(Network n) const {
    std::size_t k = 0;
    for (const auto& c : ads.calls()) {
      if (n == Network::Primary && c.call == "RewardedVideoAd.show" && c.detail.empty()) ++k;
      if (n == Network::Secondary && c.network == n && c.call == "show" &&
          c.detail == "with callback")
        ++k;
    }
    return k;
  }
  /// Network #1 raising its rewarded event (again) on its own.
  void raiseRewarded() {
    // Calls the subscribed handlers directly, so the event arrives whether or not a video was
    // opened. Type and amount make up the logged text "10 coins".
    auto& v = *ads1::RewardedVideoAd::instance();
    ads1::RewardArgs reward;
    reward.type = "coins";
    reward.amount = 10;
    for (auto& h : v.rewarded.liveHandlers()) h(v, reward);
  }
};

TEST_F(RewardVideoTest, NetworkOneIsPreferredAndAWatchedVideoGrantsOnce) {
  start();
  ASSERT_TRUE(ads.rewardedVideoLoaded());
  ASSERT_TRUE(ads.secondaryPlacementReady());
  openOffer();
  video->ShowAd();
  // ShowAd arms giveReward and the rewarded event uses it up, which is why it is true here and
  // false after the grant below.
  EXPECT_TRUE(RewardVideo::giveReward);
  EXPECT_FALSE(granted());  // the reward arrives later, with the event
  EXPECT_TRUE(logged("Rewarded video of ad network #1 loaded"));
  // The simulated video lasts one second. These ticks cover its whole length and still grant
  // nothing; the event is delivered in the one extra tick that follows.
  tick(frames(1.0));
  EXPECT_FALSE(granted()) << "the game is held behind the video";
  tick();  // the frame after it ends
  EXPECT_TRUE(granted());
  EXPECT_FALSE(RewardVideo::giveReward);
  EXPECT_EQ(shownOn(Network::Primary), 1u);
  EXPECT_EQ(shownOn(Network::Secondary), 0u);
  EXPECT_TRUE(logged("HandleRewardedVideoRewarded event received for 10 coins"));
}

TEST_F(RewardVideoTest, ASecondRewardedEventForTheSameVideoGrantsNothing) {
  start();
  // Without automatic answers a video stays open until finishVideo() is called, so the test
  // decides when and how it ends.
  ads.setAutoAnswers(std::nullopt, std::nullopt);
  openOffer();
  video->ShowAd();
  tick();  // opened
  ads.finishVideo(VideoOutcome::Watched);
  tick();
  EXPECT_TRUE(granted());
  // A fresh offer makes a wrong second grant visible: the first grant already cleared the flag, so
  // without this line granted() would be true anyway.
  openOffer();
  raiseRewarded();
  EXPECT_FALSE(granted());
  // The next opened video may grant again.
  settle();
  // The settle before this gives the load that followed the first show time to complete, so there
  // is a video to open again.
  video->ShowAd();
  tick();
  ads.finishVideo(VideoOutcome::Watched);
  tick();
  EXPECT_TRUE(granted());
}

TEST_F(RewardVideoTest, NoGrantWithoutShowAd) {
  start();
  openOffer();
  // The event is received and logged, but no ShowAd has armed giveReward, so the open offer stays
  // unanswered.
  raiseRewarded();
  EXPECT_FALSE(granted());
  EXPECT_TRUE(logged("HandleRewardedVideoRewarded event received for 10 coins"));
}

TEST_F(RewardVideoTest, NetworkOneClosedEarlyGrantsNothing) {
  start();
  ads.setAutoAnswers(std::nullopt, std::nullopt);
  openOffer();
  video->ShowAd();
  tick();
  ads.finishVideo(VideoOutcome::ClosedEarly);
  tick();
  EXPECT_FALSE(granted());
  EXPECT_TRUE(logged("HandleRewardedVideoClosed event received"));
}

// One way a network #2 video can end, whether it should answer the offer, and the log line
// expected for it.
struct SecondaryCase {
  VideoOutcome outcome;
  bool grants;
  const char* line;
};

class RewardVideoSecondaryNetworkTest : public RewardVideoTest,
                                        public ::testing::WithParamInterface<SecondaryCase> {};

TEST_P(RewardVideoSecondaryNetworkTest, NetworkTwoPlaysWhenNetworkOneHasNothing) {
  const SecondaryCase c = GetParam();
  // Both settings come before start() because the first loads happen inside it; set later, network
  // #1 would already hold a video and be preferred.
  ads.setFill(Network::Primary, Fill::never());
  ads.config(Network::Secondary).autoOutcome = c.outcome;
  start();
  ASSERT_TRUE(ads.secondaryPlacementReady());
  openOffer();
  video->ShowAd();
  EXPECT_TRUE(logged("Rewarded video of ad network #2 loaded"));
  EXPECT_EQ(shownOn(Network::Secondary), 1u);
  EXPECT_TRUE(RewardVideo::giveReward);
  tick(frames(1.0) + 1);  // the video, then the frame the game hears of it
  // Watched clears isTimeFail, so granted() is true; Skipped and Failed leave it set, so the same
  // call gives false.
  EXPECT_EQ(granted(), c.grants);
  EXPECT_TRUE(logged(c.line));
  // Network #2's answer leaves giveReward as ShowAd set it.
  EXPECT_TRUE(RewardVideo::giveReward);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardVideoSecondaryNetworkTest,
    ::testing::Values(SecondaryCase{VideoOutcome::Watched, true, "The ad was successfully shown."},
                      SecondaryCase{VideoOutcome::Skipped, false,
                                    "The ad was skipped before reaching the end."},
                      SecondaryCase{VideoOutcome::Failed, false, "The ad failed to be shown."}));

TEST_F(RewardVideoTest, NeitherNetworkTellsTheHud) {
  ads.setFill(Network::Primary, Fill::never());
  ads.setFill(Network::Secondary, Fill::never());
  start();
  // Set by hand so that the check after ShowAd proves the flag was cleared, not merely that it was
  // never set.
  RewardVideo::giveReward = true;
  openOffer();
  video->ShowAd();
  EXPECT_TRUE(logged("Not Loaded"));
  EXPECT_FALSE(RewardVideo::giveReward);
  EXPECT_FALSE(page(0));
  EXPECT_FALSE(page(1));
  EXPECT_TRUE(page(2));
  EXPECT_FALSE(granted());
  EXPECT_FALSE(ads.videoShowing());
}

TEST_F(RewardVideoTest, EveryShowAdEndsWithANewLoadAndOneSecondaryRequest) {
  start();
  for (bool networkOneFills : {true, false}) {
    ads.setFill(Network::Primary, networkOneFills ? Fill::always() : Fill::never());
    settle();
    // Counts are taken just before the show, so the loads made by start() and by the earlier pass
    // do not matter and each pass checks a difference of exactly one.
    const auto loads = ads.count(Network::Primary, "RewardedVideoAd.loadAd");
    const auto inits = secondaryInits().size();
    const int secondary = prefs::getInt(keys::kSecondary);
    video->ShowAd();
    EXPECT_EQ(ads.count(Network::Primary, "RewardedVideoAd.loadAd"), loads + 1);
    EXPECT_EQ(secondaryInits().size(), inits + 1);
    // Only a change of the stored value is required here, not a particular number.
    EXPECT_NE(prefs::getInt(keys::kSecondary), secondary);
    // Two seconds outlast the one-second video, so the next pass does not begin behind it.
    tick(frames(2.0));
  }
  // Each load asks for the scene's ad unit with an empty request.
  EXPECT_EQ(ads.requests().back().adUnitId, "rewarded-unit");
  EXPECT_TRUE(ads.requests().back().request.steps().empty());
}

TEST_F(RewardVideoTest, AFailedLoadLeavesRVFailAtOneForGood) {
  ads.setFill(Network::Primary, Fill::never());
  start();
  EXPECT_EQ(prefs::getInt(keys::kRewardedVideoFailed), 1);
  EXPECT_TRUE(logged("HandleRewardedVideoFailedToLoad event received with message: No fill"));
  ads.setFill(Network::Primary, Fill::always());
  video->RequestRewardedVideo();
  settle();
  ASSERT_TRUE(ads.rewardedVideoLoaded());
  // The second request succeeded, yet the stored 1 remains: a later successful load does not reset
  // this preference, so it tells of a past failure, not of the present state.
  EXPECT_EQ(prefs::getInt(keys::kRewardedVideoFailed), 1);
}

TEST_F(RewardVideoTest, WithoutAnAdsManagerShowAdStillFinishes) {
  start(/*withManager=*/false);
  openOffer();
  // Only the renewed initialisation of network #2 depends on the manager. Network #1 still plays,
  // loads again and grants.
  video->ShowAd();
  EXPECT_TRUE(logged("RewardVideo.ShowAd: no AdsManager; ad network #2 is not initialised again"));
  EXPECT_EQ(ads.count(Network::Primary, "RewardedVideoAd.loadAd"), 2u);  // started, then ShowAd
  tick(frames(1.0) + 1);  // the video, then the frame the game hears of it
  EXPECT_TRUE(granted());
}

TEST_F(RewardVideoTest, TheLatestComponentIsTheInstanceAndOnlyItListens) {
  start();
  RewardVideo* first = video;
  EXPECT_EQ(RewardVideo::instance.get(), first);
  world.addScene("Gameplay again", [this](World& w) {
    video = &w.createObject("RewardVideo").addComponent<RewardVideo>();
    w.createObject("HUD").addComponent<UIHandler>();
  });
  // Index 1 is the scene just added, after "Gameplay" at 0. Loading it replaces the first
  // component.
  world.requestSceneLoad(1);
  tick(2);
  EXPECT_EQ(RewardVideo::instance.get(), video);
  // Exactly one subscriber means the first component took its handler off; a leftover one would
  // make this 2 and react to the same event as well.
  EXPECT_EQ(ads1::RewardedVideoAd::instance()->rewarded.subscriberCount(), 1u);
}

class RewardedVideoSecondaryTest : public test::AdsTest {};

TEST_F(RewardedVideoSecondaryTest, ShowsNetworkTwoAndGrantsNothing) {
  RewardedVideoSecondary* secondary = nullptr;
  bootScene([&](World& w) {
    secondary = &w.createObject("Secondary").addComponent<RewardedVideoSecondary>();
    // The id is assigned after addComponent returns, yet the recorded initialisation carries it,
    // so the component must not initialise the network while it is being added.
    secondary->Android_Id = "5550001";
    w.createObject("HUD").addComponent<UIHandler>();
  });
  EXPECT_EQ(RewardedVideoSecondary::data.get(), secondary);
  EXPECT_EQ(secondaryInits(), (std::vector<std::string>{"5550001"}));
  secondary->AdShow();  // not ready yet: nothing
  EXPECT_FALSE(ads.videoShowing());
  tick();
  settle();
  UIHandler::isTimeFail = true;
  secondary->ShowRewardedAd();
  EXPECT_TRUE(ads.videoShowing());
  tick(frames(1.0) + 1);  // the video, then the frame the game hears of it
  EXPECT_TRUE(logged("The ad was successfully shown."));
  EXPECT_TRUE(UIHandler::isTimeFail);  // no reward from this component
  settle();
  secondary->AdShow();
  // Two shows: the one from ShowRewardedAd and this AdShow. The early AdShow, made before anything
  // was ready, never reached the network.
  EXPECT_EQ(ads.count(Network::Secondary, "show"), 2u);
  EXPECT_EQ(ads.calls().back().detail, "no callback");
}

}  // namespace
}  // namespace quarry
