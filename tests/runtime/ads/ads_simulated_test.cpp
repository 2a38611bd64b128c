// SPDX-License-Identifier: MIT
// The simulated ad networks: load delays on the unscaled clock, fill, the lives of
// banners, interstitials and videos, and events that arrive on the main loop only.

#include "runtime/ads/ads_simulated.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/world_fixture.h"

namespace quarry {
namespace {

using adsim::Fill;
using adsim::Network;
using adsim::SimulatedAds;
using adsim::VideoOutcome;

/// A component that only owns event bindings.
class AdListener : public Component {
  QUARRY_COMPONENT(AdListener)
 public:
  std::vector<std::string> heard;
  // Has the signature of an ads1 event handler taking EventArgs, so tests can bind it as a member
  // of this component to loaded and to leavingApplication alike.
  void onLoaded(ads1::AdObject&, const ads1::EventArgs&) { heard.push_back("loaded"); }
};
QUARRY_DESCRIBE(AdListener) {}

// Fixture that plays both sides: tests call the ad objects as a game would, then look at the
// simulator through ads. Loads and shows move on as the test ticks, and frames(s) gives the ticks
// for s seconds. Many checks stop one frame early or go one frame further to pin down when
// something happens.
class SimulatedAdsTest : public test::WorldTest {
 protected:
  SimulatedAds& ads = SimulatedAds::current();
  /// What the handlers heard, in order.
  std::vector<std::string> heard;

  // Turns each event into a word in heard, so that one comparison checks which events came, how
  // often and in what order. The handlers capture the fixture and belong to no component, so no
  // component's end unbinds them.
  void listen(ads1::AdEvents& e) {
    e.loaded.subscribe(
        [this](ads1::AdObject&, const ads1::EventArgs&) { heard.push_back("loaded"); });
    e.failedToLoad.subscribe([this](ads1::AdObject&, const ads1::FailedToLoadArgs& a) {
      heard.push_back("failed:" + a.message);
    });
    e.opening.subscribe(
        [this](ads1::AdObject&, const ads1::EventArgs&) { heard.push_back("opening"); });
    e.closed.subscribe(
        [this](ads1::AdObject&, const ads1::EventArgs&) { heard.push_back("closed"); });
  }
  // The video has its own events instead of an AdEvents, with started and rewarded added. The
  // video object is shared, so a test calls this once; a second call would note each event twice.
  void listen(ads1::RewardedVideoAd& v) {
    v.loaded.subscribe(
        [this](ads1::AdObject&, const ads1::EventArgs&) { heard.push_back("loaded"); });
    v.failedToLoad.subscribe([this](ads1::AdObject&, const ads1::FailedToLoadArgs& a) {
      heard.push_back("failed:" + a.message);
    });
    v.opening.subscribe(
        [this](ads1::AdObject&, const ads1::EventArgs&) { heard.push_back("opening"); });
    v.started.subscribe(
        [this](ads1::AdObject&, const ads1::EventArgs&) { heard.push_back("started"); });
    v.rewarded.subscribe([this](ads1::AdObject&, const ads1::RewardArgs& r) {
      // The cast drops any fraction, so a reward of 10 coins reads "rewarded:coins:10".
      heard.push_back("rewarded:" + r.type + ":" + std::to_string(static_cast<int>(r.amount)));
    });
    v.closed.subscribe(
        [this](ads1::AdObject&, const ads1::EventArgs&) { heard.push_back("closed"); });
  }
};

TEST_F(SimulatedAdsTest, LoadCompletesAfterItsDelayOnTheUnscaledClock) {
  world.setTimeScale(0.0f);  // game time stands still; ads do not
  ads1::InterstitialAd ad("unit");
  listen(ad.events);
  ad.loadAd(ads1::AdRequest::Builder().build());
  // One frame short of the default 0.5 s delay. The single tick further down completes it, which
  // pins the load to its exact frame.
  tick(frames(0.5) - 1);
  EXPECT_FALSE(ad.isLoaded());
  EXPECT_TRUE(heard.empty());
  tick();
  EXPECT_TRUE(ad.isLoaded());
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded"}));
}

TEST_F(SimulatedAdsTest, ConfiguredDelayAndNoFillMessage) {
  ads.config(Network::Primary).loadDelaySeconds = 0.1;
  ads.config(Network::Primary).noFillMessage = "Nothing to serve";
  // Delay, message and fill are all set before loadAd(), so that the load runs under them from its
  // start.
  ads.setFill(Network::Primary, Fill::never());
  ads1::BannerView banner("unit", ads1::AdSize::standard(), ads1::AdPosition::Bottom);
  listen(banner.events);
  banner.loadAd(ads1::AdRequest::Builder().build());
  tick(frames(0.1));
  EXPECT_EQ(heard, (std::vector<std::string>{"failed:Nothing to serve"}));
  // A failed load leaves the banner's record in place, with its loaded flag false.
  EXPECT_FALSE(ads.banner(banner.id())->loaded);
}

TEST_F(SimulatedAdsTest, SeededFillRepeatsAndMixes) {
  // Setting the fill anew restarts its sequence from the seed, so the pattern depends on the seed
  // alone and draw(7) gives the same 64 digits twice.
  auto draw = [&](std::uint32_t seed) {
    ads.setFill(Network::Secondary, Fill::chance(0.5, seed));
    std::string pattern;
    for (int i = 0; i < 64; ++i) pattern += ads.drawFill(Network::Secondary) ? '1' : '0';
    return pattern;
  };
  const std::string a = draw(7);
  EXPECT_EQ(a, draw(7));
  EXPECT_NE(a, draw(8));
  // Both digits must occur, or a chance of 0.5 that acted like always or never would pass unseen.
  // The seed is fixed, so the outcome does not vary between runs.
  EXPECT_NE(a.find('0'), std::string::npos);
  EXPECT_NE(a.find('1'), std::string::npos);
}

TEST_F(SimulatedAdsTest, EventsNeverArriveInsideTheCallThatCausedThem) {
  ads1::InterstitialAd ad("unit");
  // True only while loadAd() or show() is running. The handler counts each event that arrives in
  // that time, and the count must end at 0.
  bool inCall = false;
  int reentrant = 0;
  auto check = [&](ads1::AdObject&, const ads1::EventArgs&) { reentrant += inCall ? 1 : 0; };
  ad.events.loaded.subscribe(check);
  ad.events.opening.subscribe(check);
  inCall = true;
  ad.loadAd(ads1::AdRequest::Builder().build());
  inCall = false;
  tick(frames(0.5));
  ASSERT_TRUE(ad.isLoaded());
  inCall = true;
  ad.show();
  EXPECT_EQ(ads.pendingEvents(), 1u);  // the opening waits for a pass
  inCall = false;
  // The game is held behind the ad (1 s): what it raised reaches the game the frame after.
  tick(frames(1.0));
  EXPECT_FALSE(ads.interstitialShowing());
  EXPECT_EQ(ads.pendingEvents(), 2u);  // opening, closed
  // The queue held 1 event after show() and 2 once the ad had closed. This first frame with the
  // game released delivers both.
  tick();
  EXPECT_EQ(ads.pendingEvents(), 0u);
  EXPECT_EQ(reentrant, 0);
}

TEST_F(SimulatedAdsTest, InterstitialShowsOnceAndClosesByAnswerOrByItself) {
  // Without a duration the interstitial has no timed close and stays up until closeInterstitial()
  // is called.
  ads.config(Network::Primary).interstitialSeconds.reset();
  ads1::InterstitialAd ad("unit");
  listen(ad.events);
  ad.show();  // nothing loaded: nothing happens
  tick();
  EXPECT_FALSE(ads.interstitialShowing());
  ad.loadAd(ads1::AdRequest::Builder().build());
  tick(frames(0.5));
  ad.show();
  tick(frames(5.0));
  EXPECT_TRUE(ads.interstitialShowing());  // waits for an answer
  EXPECT_FALSE(ad.isLoaded());             // one show per load
  EXPECT_TRUE(ads.closeInterstitial());
  // Opening and closed both arrive in this frame, because the game was held from the show until
  // the answer.
  tick();
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "opening", "closed"}));

  // With a duration again, the same ad object can be loaded and shown a second time, and it closes
  // with no answer given.
  ads.config(Network::Primary).interstitialSeconds = 1.0;
  ad.loadAd(ads1::AdRequest::Builder().build());
  tick(frames(0.5));
  ad.show();
  tick(frames(1.0));
  EXPECT_FALSE(ads.interstitialShowing());
}

TEST_F(SimulatedAdsTest, DestroyedAdsRaiseNothing) {
  auto ad = std::make_unique<ads1::InterstitialAd>("unit");
  listen(ad->events);
  ad->loadAd(ads1::AdRequest::Builder().build());
  tick(frames(0.5));
  ad->show();
  // Comes before any tick after show(), so the opening event is still waiting. It must be dropped
  // too, which is why heard ends with "loaded" alone.
  ad->destroy();  // taken down while on screen (the ads manager does this)
  tick();
  EXPECT_TRUE(ads.interstitialShowing());  // the overlay stays until answered
  // Closing the overlay of a destroyed ad and then freeing its object must raise no closed event
  // either.
  ads.closeInterstitial();
  ad.reset();
  tick();
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded"}));
}

TEST_F(SimulatedAdsTest, BannerVisibilitySizeAndPosition) {
  ads1::BannerView banner("unit-b", ads1::AdSize::custom(300, 250), ads1::AdPosition::TopLeft);
  const auto id = banner.id();
  // Hidden before it has loaded: the load must not bring the banner up, so it ends loaded but not
  // on screen until show().
  banner.hide();
  banner.loadAd(ads1::AdRequest::Builder().build());
  tick(frames(0.5));
  const adsim::BannerState* b = ads.banner(id);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->size, ads1::AdSize::custom(300, 250));
  EXPECT_EQ(b->position, ads1::AdPosition::TopLeft);
  EXPECT_TRUE(b->loaded);
  EXPECT_FALSE(b->onScreen());
  banner.show();
  EXPECT_TRUE(ads.banner(id)->onScreen());
  banner.destroy();
  banner.show();  // a destroyed banner stays down
  EXPECT_FALSE(ads.banner(id)->onScreen());
  {
    ads1::BannerView other("unit-c", ads1::AdSize::smart(), ads1::AdPosition::Top);
    // The destroyed banner still counts here. Its record goes when the object is freed, not at
    // destroy(), so the two are banner and other.
    EXPECT_EQ(ads.banners().size(), 2u);
  }
  EXPECT_EQ(ads.banners().size(), 1u);  // freed banners leave the screen
}

TEST_F(SimulatedAdsTest, RewardedVideoEndsWatchedByItselfOrAsAnswered) {
  // One object serves the whole program, so the handlers added below stay bound through all the
  // cases of the loop, and heard has to be cleared for each.
  ads1::RewardedVideoAd& video = *ads1::RewardedVideoAd::instance();
  EXPECT_EQ(&video, ads1::RewardedVideoAd::instance());
  listen(video);
  ads.config(Network::Primary).videoSeconds = 2.0;
  video.loadAd(ads1::AdRequest::Builder().build(), "unit-v");
  tick(frames(0.5));
  video.show();
  // One frame before the 2 s are over the video is still up; the next tick ends it.
  tick(frames(2.0) - 1);
  EXPECT_TRUE(ads.videoShowing());
  tick();
  EXPECT_FALSE(ads.videoShowing());
  EXPECT_EQ(heard, std::vector<std::string>{"loaded"}) << "the game hears of it the frame after";
  // The whole life of the video reaches the game in this one frame, with the reward ahead of the
  // close.
  tick();
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "opening", "started", "rewarded:coins:10",
                                             "closed"}));

  struct Case {
    VideoOutcome outcome;
    bool rewarded;
  };
  // Only a watched video pays the reward. All four outcomes end with closed, a failed one
  // included.
  for (const Case c : {Case{VideoOutcome::Watched, true}, Case{VideoOutcome::Skipped, false},
                       Case{VideoOutcome::Failed, false}, Case{VideoOutcome::ClosedEarly, false}}) {
    SCOPED_TRACE(adsim::toString(c.outcome));
    // With the automatic answers cleared the video waits for finishVideo(), so it is still up
    // after 10 s.
    ads.setAutoAnswers(std::nullopt, std::nullopt);
    heard.clear();
    video.loadAd(ads1::AdRequest::Builder().build(), "unit-v");
    tick(frames(0.5));
    video.show();
    tick(frames(10.0));
    EXPECT_TRUE(ads.videoShowing());
    EXPECT_TRUE(ads.finishVideo(c.outcome));
    // The first answer took the video down, so a second one finds nothing to finish and returns
    // false.
    EXPECT_FALSE(ads.finishVideo(c.outcome));
    tick();
    std::vector<std::string> expected{"loaded", "opening", "started"};
    if (c.rewarded) expected.push_back("rewarded:coins:10");
    expected.push_back("closed");
    EXPECT_EQ(heard, expected);
  }
}

TEST_F(SimulatedAdsTest, SecondaryPlacementFillsAfterInitialiseAndAnswersTheCallback) {
  EXPECT_FALSE(ads2::isReady());
  // Starts the load by itself; this network has no separate load call in the test.
  ads2::initialize("1234567", false);
  tick(frames(0.5));
  ASSERT_TRUE(ads2::isReady());
  EXPECT_EQ(ads.secondaryGame(), "1234567");

  struct Case {
    VideoOutcome outcome;
    ads2::ShowResult result;
  };
  // Four outcomes map to three results: a video closed early is reported as Skipped, just like one
  // that was skipped.
  for (const Case c : {Case{VideoOutcome::Watched, ads2::ShowResult::Finished},
                       Case{VideoOutcome::Skipped, ads2::ShowResult::Skipped},
                       Case{VideoOutcome::ClosedEarly, ads2::ShowResult::Skipped},
                       Case{VideoOutcome::Failed, ads2::ShowResult::Failed}}) {
    SCOPED_TRACE(adsim::toString(c.outcome));
    ads.config(Network::Secondary).autoOutcome = c.outcome;
    std::vector<ads2::ShowResult> results;
    ads2::ShowOptions options;
    // Guards against a callback made from inside show(): it is cleared only after show() has
    // returned, and the callback checks it.
    bool inShow = true;
    options.resultCallback = [&](ads2::ShowResult r) {
      EXPECT_FALSE(inShow);
      results.push_back(r);
    };
    ASSERT_TRUE(ads2::isReady());
    ads2::show(options);
    inShow = false;
    // The show uses up the loaded video at once, not when the video ends.
    EXPECT_FALSE(ads2::isReady());
    tick(frames(1.0));
    EXPECT_TRUE(results.empty()) << "the game is held until the frame after the video";
    tick();
    EXPECT_EQ(results, std::vector<ads2::ShowResult>{c.result});
    tick(frames(0.5));  // the placement fills again after a show
  }
}

TEST_F(SimulatedAdsTest, SecondaryShowWithoutAReadyVideoDoesNothing) {
  // Must come before initialize(), which starts the load that is to get no fill.
  ads.setFill(Network::Secondary, Fill::never());
  ads2::initialize("1", false);
  tick(frames(0.5));
  bool called = false;
  ads2::ShowOptions options;
  options.resultCallback = [&](ads2::ShowResult) { called = true; };
  // With no video ready the callback is not called at all. That differs from a show refused
  // because another ad is on screen, which answers Failed.
  ads2::show(options);
  // Well past the 1 s that a default video takes, so a late callback would be noticed.
  tick(frames(2.0));
  EXPECT_FALSE(called);
  EXPECT_FALSE(ads.videoShowing());
}

TEST_F(SimulatedAdsTest, BindingsEndWithTheirComponent) {
  SceneObject& o = make("Listener");
  auto& listener = o.addComponent<AdListener>();
  ads1::InterstitialAd ad("unit");
  // Naming the component ties the binding to its life. A plain lambda, as in listen(), has no such
  // owner.
  ad.events.loaded.subscribe(listener, &AdListener::onLoaded);
  EXPECT_EQ(ad.events.loaded.subscriberCount(), 1u);
  destroy(o);
  tick();  // destroyed at the end of this frame
  EXPECT_EQ(ad.events.loaded.subscriberCount(), 0u);
  ad.loadAd(ads1::AdRequest::Builder().build());
  tick(frames(0.5));  // delivering to the dead binding must not touch it
  EXPECT_TRUE(ad.isLoaded());
}

TEST_F(SimulatedAdsTest, BindingsOfDestroyedOwnersDoNotPileUpOnAnEventThatNeverFires) {
  // A long-lived ad: every scene load's components bind to it again, and some of its
  // events never fire to clear the dead bindings away.
  ads1::InterstitialAd ad("unit");
  for (int load = 0; load < 100; ++load) {
    SceneObject& o = make("Listener");
    auto& listener = o.addComponent<AdListener>();
    // Nothing in this test raises leavingApplication, so no delivery ever gets the chance to sweep
    // out dead bindings.
    ad.events.leavingApplication.subscribe(listener, &AdListener::onLoaded);
    destroy(o);
    tick();
  }
  // The first count leaves out bindings whose owner is gone; the second counts what is still
  // stored. After 100 rounds at most one dead binding may remain, so the earlier ones were dropped
  // without the event firing.
  EXPECT_EQ(ad.events.leavingApplication.subscriberCount(), 0u);
  EXPECT_LE(ad.events.leavingApplication.keptCount(), 1u);
}

TEST_F(SimulatedAdsTest, AHandlerThatFreesTheSenderStopsTheDelivery) {
  auto ad = std::make_unique<ads1::InterstitialAd>("unit");
  int calls = 0;
  // Resetting the pointer frees the ad in the middle of its own delivery, and with it the list of
  // handlers being walked. The delivery has to notice this and touch neither the ad nor the list
  // again.
  ad->events.loaded.subscribe([&](ads1::AdObject&, const ads1::EventArgs&) {
    ++calls;
    ad.reset();
  });
  ad->events.loaded.subscribe([&](ads1::AdObject&, const ads1::EventArgs&) { ++calls; });
  ad->loadAd(ads1::AdRequest::Builder().build());
  tick(frames(0.5));
  // The second handler was bound to the freed ad, so it must not run: a count of 2 would mean the
  // delivery went on after the free.
  EXPECT_EQ(calls, 1);
}

TEST_F(SimulatedAdsTest, CallsAndRequestsAreRecordedWithTheBuilderContents) {
  ads1::initialize("app");
  ads1::InterstitialAd ad("unit-i");
  const auto request = ads1::AdRequest::Builder()
                           .addTestDevice(ads1::kSimulatorTestDevice)
                           .addKeyword("game")
                           .setBirthday({1985, 1, 1})
                           .addExtra("npa", "1")
                           .build();
  ad.loadAd(request);
  EXPECT_EQ(ads.count(Network::Primary, "initialize"), 1u);
  ASSERT_EQ(ads.requests().size(), 1u);
  EXPECT_EQ(ads.requests()[0].kind, "interstitial");
  EXPECT_EQ(ads.requests()[0].adUnitId, "unit-i");
  // The parts appear in the order they were added, joined by spaces. The birthday {1985, 1, 1} is
  // padded to 1985-01-01, and an extra carries its own key after "extra:".
  EXPECT_EQ(ads.requests()[0].request.describe(),
            "testDevice=SIMULATOR keyword=game birthday=1985-01-01 extra:npa=1");
  EXPECT_TRUE(
      world.log().contains("ads1: InterstitialAd.loadAd #" + std::to_string(ad.id()) +
                           " testDevice=SIMULATOR keyword=game birthday=1985-01-01 extra:npa=1"));
}

TEST_F(SimulatedAdsTest, ALongRunKeepsOnlyTheNewestRecordsUnlessAllAreAskedFor) {
  // A thousand loads of one interstitial, as many gameplay loads would ask for.
  const auto playLoads = [&] {
    // Freed when the lambda returns, so one run records 1002 calls: a create, 1000 loads and a
    // free. Only the id outlives it.
    ads1::InterstitialAd ad("unit-i");
    for (int i = 0; i < 1000; ++i) ad.loadAd(ads1::AdRequest::Builder().addKeyword("game").build());
    return ad.id();
  };
  const std::uint64_t first = playLoads();
  EXPECT_EQ(ads.calls().size(), SimulatedAds::kKeptRecords);
  EXPECT_EQ(ads.requests().size(), SimulatedAds::kKeptRecords);
  EXPECT_EQ(ads.calls().back().call, "InterstitialAd.free");  // the newest are the ones kept
  EXPECT_EQ(ads.calls().back().adId, first);
  // The create was the oldest record of the run, so it is the first to be pushed out. count() sees
  // only the records still kept and gives 0.
  EXPECT_EQ(ads.count(Network::Primary, "InterstitialAd.create"), 0u);

  // Empties the history first, so that the counts and the front record below belong to the second
  // run alone.
  ads.clearRecords();
  ads.keepAllRecords(true);
  playLoads();
  EXPECT_EQ(ads.count(Network::Primary, "InterstitialAd.loadAd"), 1000u);
  EXPECT_EQ(ads.requests().size(), 1000u);
  EXPECT_EQ(ads.calls().front().call, "InterstitialAd.create");

  // Back to the ring: the history is cut down to its size at once.
  ads.keepAllRecords(false);
  EXPECT_EQ(ads.calls().size(), SimulatedAds::kKeptRecords);
  EXPECT_EQ(ads.requests().size(), SimulatedAds::kKeptRecords);
}

TEST_F(SimulatedAdsTest, NativeAdsReplaceOneAnotherByInstanceName) {
  auto& plugin = nativeads::Plugin::shared();
  SceneObject& o = make("Owner");
  auto& owner = o.addComponent<AdListener>();
  std::vector<std::string> events;
  plugin.addNativeBannerEventHandler(
      owner, [&](const std::string& n, const std::string& m) { events.push_back(n + ":" + m); });
  plugin.showNativeRelative(120, 200, nativeads::anchor::kMiddleLeft, 0, "unit-n", "a");
  // The same instance name as the call before, so this ad takes the place of the first one. The
  // name "b" below gets an ad of its own, which makes two ads from three calls.
  plugin.showNativeRelative(300, 40, nativeads::anchor::kTopCentre, 0, "unit-n", "a");
  plugin.showNativeRelative(10, 10, nativeads::anchor::kCentre, 5, "unit-n", "b");
  ASSERT_EQ(ads.natives().size(), 2u);
  // Width and anchor come from the second call for "a"; nothing of the first, 120 wide at the
  // middle left, is left.
  EXPECT_EQ(ads.natives()[0].width, 300);
  EXPECT_EQ(ads.natives()[0].anchorCode, 2);
  tick(frames(0.5));
  // The replaced ad's load is forgotten: one loaded event per shown name.
  EXPECT_EQ(events, (std::vector<std::string>{"onAdLoaded:a", "onAdLoaded:b"}));
  plugin.removeNative("a");
  ASSERT_EQ(ads.natives().size(), 1u);
  EXPECT_EQ(ads.natives()[0].instanceName, "b");
}

TEST_F(SimulatedAdsTest, PluginPreloadsAnInterstitialOnInit) {
  auto& plugin = nativeads::Plugin::shared();
  SceneObject& o = make("Owner");
  auto& owner = o.addComponent<AdListener>();
  std::vector<std::string> events;
  plugin.addInterstitialEventHandler(
      owner, [&](const std::string& n, const std::string&) { events.push_back(n); });
  // init() starts the interstitial's load itself; the test makes no load call before showing it.
  plugin.init("app", nativeads::Properties{true});
  tick(frames(0.5));
  plugin.showInterstitial();
  tick(frames(1.0) + 1);  // it closes after 1 s; the game hears the frame after
  EXPECT_EQ(events, (std::vector<std::string>{"onAdLoaded", "onAdOpened", "onAdClosed"}));
  plugin.showInterstitial();  // used up: nothing more
  tick(frames(1.0));
  // Still the three events of the first show: the second raises neither an opening nor a failure,
  // and no new load has reported in the meantime.
  EXPECT_EQ(events.size(), 3u);
}

}  // namespace
}  // namespace quarry
