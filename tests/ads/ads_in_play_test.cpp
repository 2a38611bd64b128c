// SPDX-License-Identifier: MIT
// The ads as a player meets them in the game's own scenes: at most one full-screen ad per
// press of a button that asks both the ads manager and the paced placements, nothing over
// the consent panel on a first launch, and behind a full-screen ad the game standing still
// (its countdown and its offers' rings with it), as a phone holds a game behind an ad.

#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "ads/primary_ads.h"
#include "app/game_run.h"
#include "level/ui_handler.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"
#include "runtime/ui/ui_system.h"
#include "state/pref_keys.h"
#include "support/game_world.h"

namespace quarry::test {
namespace {

class AdsInPlay : public ::testing::Test {
 protected:
  World world{quietWorld()};
  adsim::SimulatedAds& ads = adsim::SimulatedAds::current();
  std::size_t mostAtOnce = 0;

  void SetUp() override {
    prepareGame(world);
    ads.keepAllRecords(true);
  }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      world.tick();
      mostAtOnce = std::max(mostAtOnce, ads.fullScreen().size());
    }
  }
  SceneObject& find(const std::string& root, const std::string& path) {
    for (SceneObject* o : world.objects())
      if (!o->transform().parent() && o->name() == root)
        if (Transform* t = o->transform().findChild(path)) return t->object();
    throw std::runtime_error("no " + root + "/" + path);
  }
  /// A press as a player makes it: down and up at the button's centre.
  void press(const std::string& root, const std::string& path) {
    ui::click(find(root, path));
    tick();
  }
  /// Shows the networks refused because another full-screen ad was up.
  std::size_t refusedShows() const {
    std::size_t n = 0;
    for (const auto& c : ads.calls()) n += c.detail.starts_with("(refused") ? 1 : 0;
    return n;
  }
};

TEST_F(AdsInPlay, EachPressShowsAtMostOneFullScreenAd) {
  prefs::setInt(keys::kLevels, 5);
  prefs::setInt(keys::kPolicy, 1);
  std::string error;
  ASSERT_TRUE(app::enterLevel(world, 3, error)) << error;
  tick(60 * 3);  // the native ad panel's interstitial comes and goes
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("press " + std::to_string(n));
    ASSERT_TRUE(UIHandler::manager);
    UIHandler::manager->Func_Fail();  // the final page, with its own interstitial
    tick(60 * 3);
    ASSERT_TRUE(ads.fullScreen().empty());
    mostAtOnce = 0;
    const std::size_t refusedBefore = refusedShows();
    // The ads manager's interstitial and the paced failure interstitial, on one press.
    press("HUD", "Fail/FinalPage/Restart");
    tick(60 * 3);
    EXPECT_EQ(mostAtOnce, 1u);
    // Every second press the pacing tries, finds the screen taken and counts its try.
    EXPECT_EQ(refusedShows() - refusedBefore, n % 2 == 0 ? 1u : 0u);
    EXPECT_EQ(PrimaryAds::FailAd, n % 2);
  }
  // Six loads of the gameplay scene later, one set of placements: the first.
  int placements = 0;
  for (SceneObject* o : world.objects()) placements += o->getComponent<PrimaryAds>() ? 1 : 0;
  EXPECT_EQ(placements, 1);
  EXPECT_EQ(ads.banners().size(), 16u + 1u) << "sixteen placements and the ads manager's banner";
  // Completed, then NEXT: the same rule on the completion panel.
  for (int n = 1; n <= 2; ++n) {
    UIHandler::manager->Func_Complete();
    tick(60 * 3);
    mostAtOnce = 0;
    press("HUD", "Complete/Next");
    tick(60 * 3);
    EXPECT_EQ(mostAtOnce, 1u);
    if (world.activeSceneName() == "LevelSelection") {
      press("SelectionCanvas", "Grid/Level3");
      tick(30);
    }
  }
}

// The game answered as in the window: the player closes an interstitial, and closes a video
// once its 5 s have run (or skips it).
class AdsHoldTheGame : public AdsInPlay {
 protected:
  static constexpr double kVideoSeconds = 5.0;  // the window's video

  void SetUp() override {
    AdsInPlay::SetUp();
    prefs::setInt(keys::kPolicy, 1);
  }
  /// Level `level` entered from the main menu with "Levels" at `level`, what the menu
  /// asked for answered, the objective answered: the countdown runs.
  void play(int level) {
    prefs::setInt(keys::kLevels, level);
    std::string error;
    ASSERT_TRUE(app::enterLevel(world, level, error)) << error;
    tick(60 * 3);  // the native ad panel's interstitial comes and goes by itself
    ASSERT_TRUE(ads.fullScreen().empty());
    ads.setAutoAnswers(std::nullopt, std::nullopt);
    for (auto n : {adsim::Network::Primary, adsim::Network::Secondary, adsim::Network::Native})
      ads.config(n).videoSeconds = kVideoSeconds;
    press("HUD", "Objective/OK");
    tick(30);
    ASSERT_TRUE(UIHandler::timeCheck);
  }
  /// The player looks at the ad on top for `seconds` (the game behind it stands still).
  void lookAtTheAd(double seconds) {
    ASSERT_FALSE(ads.fullScreen().empty()) << "no full-screen ad is up";
    tick(static_cast<int>(seconds * 60.0));
    ASSERT_FALSE(ads.fullScreen().empty()) << "the ad did not wait for the player";
  }
  /// Closes the interstitial on top, or skips the video (network #2's interstitial point).
  bool answer() { return ads.closeInterstitial() || ads.finishVideo(adsim::VideoOutcome::Skipped); }
};

TEST_F(AdsHoldTheGame, TheSkipOffersWatchPaysWithTheWindowsFiveSecondVideo) {
  play(4);
  // An accident, as the vehicle reports it: its skip ring drains from here, and two
  // seconds later Func_Fail shows the skip offer and asks for an interstitial.
  UIHandler::otherFail = true;
  UIHandler::timeCheck = false;
  tick(120);
  UIHandler::manager->Func_Fail();
  tick();
  ASSERT_TRUE(find("HUD", "Fail/SkipOffer").activeInHierarchy());
  Image& ring = *UIHandler::manager->renchFill;
  const float left = ring.fillAmount();
  EXPECT_NEAR(left, 1.0f - 0.15f * 2.0f, 0.02f);
  // The player reads the interstitial for three seconds before closing it: the ring waits.
  lookAtTheAd(3.0);
  EXPECT_EQ(ring.fillAmount(), left);
  ASSERT_TRUE(ads.closeInterstitial());
  tick(30);  // reads the offer: half a second of the ring
  // WATCH: the whole 5 s video, then its Close; the ring has under 4.7 s, yet it pays.
  press("HUD", "Fail/SkipOffer/Watch");
  ASSERT_TRUE(ads.videoShowing());
  const float atWatch = ring.fillAmount();
  lookAtTheAd(kVideoSeconds);
  EXPECT_EQ(ring.fillAmount(), atWatch);
  EXPECT_TRUE(UIHandler::otherFail) << "the offer ran out behind the video";
  ASSERT_TRUE(ads.finishVideo(adsim::VideoOutcome::Watched));
  tick(2);  // the reward arrives the frame after; the level selection loads at its end
  EXPECT_EQ(prefs::getInt(keys::kLevels), 5) << "the skip was not paid";
  EXPECT_EQ(world.activeSceneName(), "LevelSelection");
}

TEST_F(AdsHoldTheGame, TheCountdownAndTheTimeScaleStandStillBehindAnInterstitial) {
  play(3);
  // The countdown runs; an interstitial comes up (an interstitial point of the game).
  const float before = UIHandler::time;
  AdsManager::instance->ShowInterstitial();
  tick();
  lookAtTheAd(4.0);
  EXPECT_EQ(UIHandler::time, before) << "the countdown drained behind the interstitial";
  EXPECT_EQ(world.timeScale(), 1.0f);
  ASSERT_TRUE(answer());
  tick(60);
  EXPECT_NEAR(UIHandler::time, before - 1.0f, 0.05f) << "the countdown goes on after it";
  // The completion stops game time and asks for one: after it, game time stays stopped.
  UIHandler::manager->Func_Complete();
  tick();
  lookAtTheAd(2.0);
  ASSERT_TRUE(answer());
  tick();
  EXPECT_EQ(world.timeScale(), 0.0f);
  EXPECT_TRUE(find("HUD", "Complete").activeInHierarchy());
}

// One world a launch (a test world of its own for each).
TEST(AdsAtLaunch, NothingCoversTheConsentPanelOnAFirstLaunch) {
  for (const char* answer : {"Accept", "Later"}) {
    SCOPED_TRACE(answer);
    World fresh(quietWorld());
    prepareGame(fresh);
    adsim::SimulatedAds& sim = adsim::SimulatedAds::current();
    fresh.boot(0);
    // The native ad panel's interstitial loads half a second in and wants to go up.
    std::size_t most = 0;
    for (int i = 0; i < 60 * 5; ++i) {
      fresh.tick();
      most = std::max(most, sim.fullScreen().size());
    }
    SceneObject* consent = nullptr;
    for (SceneObject* o : fresh.objects())
      if (!o->transform().parent() && o->name() == "MenuCanvas")
        consent = &o->transform().findChild("Consent")->object();
    ASSERT_TRUE(consent && consent->activeInHierarchy());
    EXPECT_EQ(most, 0u);
    ui::click(consent->transform().findChild(answer)->object());
    fresh.tick();
    EXPECT_FALSE(consent->activeInHierarchy());
    ASSERT_EQ(sim.fullScreen().size(), 1u) << "the ad that waited goes up once answered";
    EXPECT_EQ(sim.fullScreen()[0].kind, adsim::FullScreen::Kind::NativeInterstitial);
  }
}

}  // namespace
}  // namespace quarry::test
