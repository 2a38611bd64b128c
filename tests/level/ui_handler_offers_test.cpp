// SPDX-License-Identifier: MIT
// UIHandler's answers to the failure offers: rewarded video, Revive, repair, noThanks,
// the no-video notice; through the real rewarded-video controller where it matters.

#include <gtest/gtest.h>

#include "ads/reward_video.h"
#include "level_fixture.h"

namespace quarry::test {
namespace {

/// A level with the vehicle in use (its driving controller and the display's health bar).
class HudOffers : public LevelTest {
 protected:
  Vehicle car;
  Image* bar = nullptr;
  // Must be set before bootOffers, because the scene builder reads it while it creates the
  // objects.
  bool withVideo = false;

  // The builder passed to bootLevel runs again when the level is reloaded, so `car` and `bar` then
  // refer to the objects of the new scene. The first frame starts the scene, which clears the
  // failure flags; OK then closes the objective and lets the countdown run. A flag raised before
  // that first frame would be lost.
  void bootOffers(int level, int levels) {
    bootLevel(level, levels, [this](World& w) {
      car = vehicle(w, "Excavator");
      bar = &image(w, "HealthBar", true);
      car.controller->healthFill = bar;
      if (withVideo) obj(w, "RewardVideo").addComponent<RewardVideo>();
    });
    tick();
    hud.ui->OK();
    tick();
  }
  /// Runs the countdown out: the time-out offer opens with `time` just below 0.
  void timeOut() {
    // One frame is 1/60 s, about 0.0167, so the first frame takes 0.01 to about -0.0067. The
    // second frame finds the time used up and opens the offer.
    UIHandler::time = 0.01f;
    tick(2);
    ASSERT_TRUE(UIHandler::isTimeFail);
  }
  /// An accident as the vehicle reports it, then its Func_Fail two seconds later.
  void accident() {
    UIHandler::otherFail = true;
    UIHandler::isTimeFail = false;
    UIHandler::timeCheck = false;
    // These 120 frames are the two seconds. The skip ring already drains during them because
    // `otherFail` is set, so tests that wait for the ring to empty subtract 120.
    tick(120);
    hud.ui->Func_Fail();
  }
};

// --- Time-out offer ----------------------------------------------------------------------

TEST_F(HudOffers, AVideoJustAfterTheTimeOutAddsSixtySecondsAndTheCountdownRunsAgain) {
  bootOffers(3, 3);
  timeOut();
  tick(30);
  ASSERT_LT(UIHandler::time, 0.0f);
  UIHandler::isHealthFail = true;  // cleared by the answer as well
  hud.ui->onRewardedVideoShowSuccess();
  EXPECT_FALSE(UIHandler::isTimeFail || UIHandler::otherFail || UIHandler::isHealthFail);
  // The 60 seconds are added to the remainder and do not replace it: about -0.0067 + 60 = 59.993.
  // Truncating the seconds gives the "00:59" below.
  EXPECT_GT(UIHandler::time, 59.9f);
  EXPECT_LT(UIHandler::time, 60.0f);
  EXPECT_EQ(hud.timerVal->text(), "00:59");
  EXPECT_EQ(scale(), 1.0f);
  EXPECT_TRUE(UIHandler::timeCheck);
  EXPECT_EQ(hud.timeFill->fillAmount(), 1.0f);
  EXPECT_EQ(volume(), 1.0f);
  EXPECT_FALSE(hud.timeFail->activeSelf());
  const float t = UIHandler::time;
  tick(60);
  EXPECT_NEAR(UIHandler::time, t - 1.0f, 1e-3f);
  EXPECT_EQ(hud.timeFill->fillAmount(), 1.0f);  // the ring no longer drains
}

TEST_F(HudOffers, ReviveAddsFortyFiveSecondsAndLeavesTheHealthFlag) {
  bootOffers(3, 3);
  timeOut();
  const float t = UIHandler::time;
  // Raised to show the difference from the video's answer, which clears all three flags. Revive
  // clears only the other two.
  UIHandler::isHealthFail = true;
  prefs::setFloat(keys::kSound, 0.0f);
  hud.ui->Revive();
  EXPECT_FALSE(UIHandler::isTimeFail);
  EXPECT_FALSE(UIHandler::otherFail);
  EXPECT_TRUE(UIHandler::isHealthFail);
  EXPECT_FLOAT_EQ(UIHandler::time, t + 45.0f);
  // About -0.0067 + 45 = 44.993, and the seconds are truncated, not rounded.
  EXPECT_EQ(hud.timerVal->text(), "00:44");
  EXPECT_TRUE(UIHandler::timeCheck);
  EXPECT_EQ(scale(), 1.0f);
  EXPECT_EQ(hud.timeFill->fillAmount(), 1.0f);
  EXPECT_EQ(volume(), 0.0f);  // from "Sound"
  EXPECT_FALSE(hud.timeFail->activeSelf());
}

TEST_F(HudOffers, NoThanksOnTheTimeOutOfferEndsOnTheFinalPageQuietly) {
  bootOffers(3, 3);
  timeOut();
  // Both counts are taken before the refusal. A ring that runs out ends through Func_Fail with an
  // ad and a sound; noThanks reaches the same page with neither.
  const auto ads = interstitialsAsked("UIHandler.noThanks");
  const auto sounds = soundsStarted();
  hud.ui->noThanks();
  EXPECT_FALSE(UIHandler::isTimeFail);
  EXPECT_EQ(scale(), 0.0f);
  EXPECT_EQ(volume(), 0.0f);
  EXPECT_FALSE(hud.timeFail->activeSelf());
  EXPECT_TRUE(hud.fail->activeSelf());
  EXPECT_EQ(hud.failPage(), 0);
  EXPECT_EQ(interstitialsAsked("UIHandler.noThanks"), ads);
  EXPECT_EQ(soundsStarted(), sounds);
}

// --- Health offer ----------------------------------------------------------------------------

TEST_F(HudOffers, AVideoOnTheHealthOfferRepairsAndTheCountdownGoesOnFromWhereItStopped) {
  bootOffers(3, 3);
  tick(30);
  bar->setFillAmount(0.1f);
  UIHandler::isHealthFail = true;
  hud.ui->Health_Fail();
  // Health_Fail switches `timeCheck` off, so the countdown holds this value while the health ring
  // drains in game time.
  const float stopped = UIHandler::time;
  tick(120);
  EXPECT_EQ(UIHandler::time, stopped);
  EXPECT_LT(hud.healthFill->fillAmount(), 1.0f);
  // The pending request serves as a probe: it is gone afterwards only if the answer really ran the
  // vehicle's damage routine.
  car.driver->requestRepair();
  hud.ui->onRewardedVideoShowSuccess();
  EXPECT_FALSE(UIHandler::isHealthFail);
  EXPECT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_EQ(hud.healthFill->fillAmount(), 1.0f);
  EXPECT_TRUE(UIHandler::timeCheck);
  EXPECT_EQ(scale(), 1.0f);
  EXPECT_EQ(volume(), 1.0f);
  EXPECT_FALSE(hud.healthFail->activeSelf());
  EXPECT_FALSE(car.driver->repairPending());  // the damage routine ran on the vehicle in use
  tick();
  EXPECT_LT(UIHandler::time, stopped);
}

TEST_F(HudOffers, RepairAnswersTheHealthOfferWithoutTouchingTheTimeScale) {
  bootOffers(3, 3);
  bar->setFillAmount(0.05f);
  hud.ui->Health_Fail();
  tick(60);
  // A scale of 0.5 is neither the paused nor the running value, so finding it unchanged proves
  // that repair does not write it. The video's answer to the same offer sets it to 1.
  world.setTimeScale(0.5f);
  car.driver->requestRepair();
  hud.ui->repair();
  EXPECT_FALSE(UIHandler::isHealthFail);
  EXPECT_FALSE(hud.healthFail->activeSelf());
  EXPECT_TRUE(UIHandler::timeCheck);
  EXPECT_EQ(hud.healthFill->fillAmount(), 1.0f);
  EXPECT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_EQ(volume(), 1.0f);
  EXPECT_FALSE(car.driver->repairPending());
  EXPECT_EQ(scale(), 0.5f);
}

TEST_F(HudOffers, NoThanksOnTheHealthOfferLeavesItsFlagButStopsItsRing) {
  bootOffers(3, 3);
  hud.ui->Health_Fail();
  tick(30);
  hud.ui->noThanks();
  EXPECT_TRUE(UIHandler::isHealthFail);
  EXPECT_EQ(scale(), 0.0f);
  EXPECT_EQ(hud.failPage(), 0);
  tick();
  const float ring = hud.healthFill->fillAmount();
  // 600 frames is more than the 501 that empty a full health ring. With its flag still raised,
  // only the time scale of 0 keeps the ring from running out and failing the level.
  tick(600);
  EXPECT_EQ(hud.healthFill->fillAmount(), ring);
  EXPECT_TRUE(UIHandler::isHealthFail);
}

TEST_F(HudOffers, WithoutAVehicleInUseTheRepairIsLoggedAndTheOfferStillCloses) {
  bootOffers(3, 3);
  // Destroying the vehicle empties GameController::instance. Both answers must then skip only the
  // vehicle's part, log it under their own name, and still close the panel and refill the ring.
  destroy(*car.object);
  tick();
  ASSERT_FALSE(GameController::instance);
  hud.ui->Health_Fail();
  hud.ui->repair();
  EXPECT_FALSE(hud.healthFail->activeSelf());
  EXPECT_EQ(hud.healthFill->fillAmount(), 1.0f);
  EXPECT_TRUE(logged("UIHandler.repair: no GameController.instance, step skipped"));
  hud.ui->Health_Fail();
  hud.ui->onRewardedVideoShowSuccess();
  EXPECT_FALSE(hud.healthFail->activeSelf());
  EXPECT_TRUE(
      logged("UIHandler.onRewardedVideoShowSuccess: no GameController.instance, step skipped"));
}

// --- Skip offer --------------------------------------------------------------------------------

TEST_F(HudOffers, AVideoOnTheSkipOfferUnlocksTheNextLevelAndOpensTheLevelSelection) {
  bootOffers(4, 4);
  accident();
  ASSERT_EQ(hud.failPage(), 1);
  hud.ui->onRewardedVideoShowSuccess();
  EXPECT_FALSE(UIHandler::isTimeFail || UIHandler::otherFail || UIHandler::isHealthFail);
  EXPECT_EQ(hud.failPage(), 0);
  // The skipped level was the highest one, so Levels goes from 4 to 5 as if it had been completed.
  // The level in play stays 4.
  EXPECT_EQ(prefs::getInt(keys::kLevels), 5);
  tickGame();  // behind Func_Fail's interstitial the game stands still; then the load
  EXPECT_EQ(scenes::activeBuildNumber(), 1);
  EXPECT_EQ(GameConstants::CurrentLevel, 4);
}

TEST_F(HudOffers, NoVideoReplacesTheSkipOfferWithTheNoticeAndTheRingStillEndsIt) {
  bootOffers(4, 4);
  accident();
  hud.ui->onRewardedVideoLoadingFail();
  EXPECT_EQ(hud.failPage(), 2);
  EXPECT_TRUE(UIHandler::otherFail);
  // A full ring takes 401 frames and accident() has used 120 of them, which leaves 281.
  tickGame(401 - 120);  // the ring's game time: it stands still under Func_Fail's interstitial
  EXPECT_EQ(hud.failPage(), 0);
  EXPECT_FALSE(UIHandler::otherFail);
  EXPECT_EQ(scale(), 0.0f);
}

TEST_F(HudOffers, NoAdsAndLoadingSuccessShowTheFinalPageAndChangeNothingElse) {
  bootOffers(4, 4);
  for (bool noAds : {true, false}) {
    reload(4, 4);
    tickGame();  // the previous round's interstitial ends, then the reload
    hud.ui->OK();
    tick();
    accident();
    hud.ui->onRewardedVideoLoadingFail();
    ASSERT_EQ(hud.failPage(), 2);
    if (noAds)
      hud.ui->noAds();
    else
      hud.ui->onRewardedVideoLoadingSuccess();
    EXPECT_EQ(hud.failPage(), 0);
    // The flag stays raised and the time scale stays 1, so these two answers only change the page;
    // they do not end the offer as noThanks does.
    EXPECT_TRUE(UIHandler::otherFail);
    EXPECT_EQ(scale(), 1.0f);
    EXPECT_EQ(volume(), 0.0f);
  }
}

TEST_F(HudOffers, NoThanksOnTheSkipOfferEndsOnTheFinalPage) {
  bootOffers(6, 6);
  accident();
  ASSERT_EQ(hud.failPage(), 1);
  hud.ui->noThanks();
  EXPECT_FALSE(UIHandler::otherFail);
  EXPECT_EQ(hud.failPage(), 0);
  EXPECT_EQ(scale(), 0.0f);
  const float ring = hud.renchFill->fillAmount();
  tick(600);
  EXPECT_EQ(hud.renchFill->fillAmount(), ring);
  EXPECT_EQ(prefs::getInt(keys::kLevels), 6);
}

TEST_F(HudOffers, NoVideoOnTheTimeOutOfferIsInvisibleAndTheOfferGoesOn) {
  bootOffers(3, 3);
  timeOut();
  hud.ui->onRewardedVideoLoadingFail();
  EXPECT_FALSE(hud.fail->activeSelf());
  // The notice page itself is switched on, but the failure panel that holds it is closed, so the
  // player still sees the time-out offer.
  EXPECT_TRUE(hud.page(2));
  EXPECT_TRUE(hud.timeFail->activeSelf());
  EXPECT_TRUE(UIHandler::isTimeFail);
}

TEST_F(HudOffers, ARewardAfterTheRingEmptiedChangesNothing) {
  bootOffers(3, 3);
  timeOut();
  tick(401);
  ASSERT_EQ(hud.failPage(), 0);
  // The emptied ring has cleared all three flags. The reward picks its answer by them, so with
  // none raised it has nothing to answer.
  ASSERT_FALSE(UIHandler::isTimeFail || UIHandler::otherFail || UIHandler::isHealthFail);
  const float t = UIHandler::time;
  hud.ui->onRewardedVideoShowSuccess();
  EXPECT_EQ(UIHandler::time, t);
  EXPECT_EQ(scale(), 0.0f);
  EXPECT_EQ(volume(), 0.0f);
  EXPECT_FALSE(UIHandler::timeCheck);
  EXPECT_EQ(hud.failPage(), 0);
  EXPECT_EQ(prefs::getInt(keys::kLevels), 3);
  // A scene load takes effect at the end of a frame, so this frame would expose a load to the
  // level selection requested by mistake.
  tick();
  EXPECT_EQ(scenes::activeBuildNumber(), kGameplay);
}

// --- Through the rewarded-video controller ---------------------------------------------------

TEST_F(HudOffers, TheVideoButtonWithoutAControllerIsLogged) {
  bootOffers(3, 3);
  timeOut();
  hud.ui->show_RewardedVideo();
  EXPECT_TRUE(logged("UIHandler.show_RewardedVideo: no RewardVideo.instance, step skipped"));
  EXPECT_TRUE(UIHandler::isTimeFail);
}

TEST_F(HudOffers, AWatchedVideoAnswersTheTimeOutOfferOnce) {
  withVideo = true;
  // The video lasts 2 s and the test then runs 3 s, which leaves time for the reward to arrive. A
  // single reward gives just under 60 s, less at most 3 s of renewed countdown, hence the bounds
  // of 56 and 60. A second reward would go far above them.
  adsim::SimulatedAds::current().config(adsim::Network::Primary).videoSeconds = 2.0;
  bootOffers(3, 3);
  tick(60);  // the video has loaded
  timeOut();
  hud.ui->show_RewardedVideo();
  tick(frames(3.0));
  EXPECT_FALSE(UIHandler::isTimeFail);
  EXPECT_FALSE(hud.timeFail->activeSelf());
  EXPECT_GT(UIHandler::time, 56.0f);
  EXPECT_LT(UIHandler::time, 60.0f);
  EXPECT_TRUE(UIHandler::timeCheck);
}

TEST_F(HudOffers, WithTheGameRunningBehindTheVideoTheRingRunsOutFirstAndTheRewardFindsNoOffer) {
  // (--ads behind=runs: behind a full-screen ad the game goes on, so a ring can empty while a
  // video plays; held, as by default, it cannot.)
  withVideo = true;
  auto& ads = adsim::SimulatedAds::current();
  ads.config(adsim::Network::Primary).videoSeconds = 10.0;  // longer than the ring's 6.7 s
  ads.setGameRunsBehind(true);
  bootOffers(3, 3);
  tick(60);  // the video has loaded
  timeOut();
  hud.ui->show_RewardedVideo();
  tick(2);
  ASSERT_FALSE(ads.fullScreen().empty()) << "the video plays";
  tick(frames(8.0));
  ASSERT_FALSE(ads.fullScreen().empty()) << "the video still plays";
  EXPECT_FALSE(UIHandler::isTimeFail) << "the ring ran out under the video";
  EXPECT_EQ(hud.failPage(), 0);
  const float t = UIHandler::time;
  tick(frames(3.0));  // watched to its end: its reward comes with no offer open
  EXPECT_TRUE(ads.fullScreen().empty());
  EXPECT_EQ(UIHandler::time, t);
  EXPECT_FALSE(UIHandler::timeCheck);
  EXPECT_EQ(hud.failPage(), 0);
  EXPECT_EQ(prefs::getInt(keys::kLevels), 3);
}

TEST_F(HudOffers, WithNoVideoAnywhereTheSkipOfferShowsTheNotice) {
  withVideo = true;
  auto& ads = adsim::SimulatedAds::current();
  // Both networks are emptied before the scene is booted, so no video can load in the frames that
  // follow. The failed request is then answered inside show_RewardedVideo itself, as the notice is
  // checked without running a frame.
  ads.setFill(adsim::Network::Primary, adsim::Fill::never());
  ads.setFill(adsim::Network::Secondary, adsim::Fill::never());
  bootOffers(5, 5);
  tick(60);
  accident();
  ASSERT_EQ(hud.failPage(), 1);
  hud.ui->show_RewardedVideo();
  EXPECT_EQ(hud.failPage(), 2);
  EXPECT_TRUE(UIHandler::otherFail);
}

}  // namespace
}  // namespace quarry::test
