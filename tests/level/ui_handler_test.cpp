// SPDX-License-Identifier: MIT
// UIHandler: the display set up for each level, the countdown and its text, the three
// offer rings, the two outcome entry points and the statics that outlive a scene.

#include <gtest/gtest.h>

#include "level_fixture.h"
#include "support/level_table.h"

namespace quarry::test {
namespace {

TEST(HudTimeFormat, MinutesFlooredSecondsTruncatedEachTwoDigits) {
  struct Case {
    float t;
    const char* text;
  };
  // For 61.0 the minutes are floor(61 / 60) = 1 and the seconds the truncated remainder 1. For
  // -61.0 the floor is -2 and the remainder -1, which gives "-02:-01". For -0.5 the floor is
  // already -1 while the seconds truncate to 0. Two digits are a minimum, so 6000 s shows three
  // digits of minutes.
  const Case cases[] = {
      {240.0f, "04:00"},
      {59.9f, "00:59"},
      {0.5f, "00:00"},
      {61.0f, "01:01"},
      {0.0f, "00:00"},
      {239.99f, "03:59"},
      {3599.9f, "59:59"},
      {6000.0f, "100:00"},
      // Negative remainders: minutes floor to -1 and below, seconds keep the sign of t.
      {-0.5f, "-01:00"},
      {-1.0f, "-01:-01"},
      {-59.9f, "-01:-59"},
      {-60.0f, "-01:00"},
      {-61.0f, "-02:-01"},
  };
  for (const Case& c : cases) EXPECT_EQ(UIHandler::TimeFormat(c.t), c.text) << c.t;
}

// The aliases below let one fixture class serve four suites, so that the tests are grouped and can
// be filtered by subject.
class Hud_ : public LevelTest {};
using HudSetup = Hud_;
using HudCountdown = Hud_;
using LevelOutcome = Hud_;
using HudStatics = Hud_;

// --- Creation and start -------------------------------------------------------------------

TEST_F(HudSetup, EachLevelGetsItsCountdownStatementAndControlPanel) {
  bootLevel(0, 3);
  for (int level = 0; level < gameLevelCount(); ++level) {
    // A count left over from the level before; the 0 checked below shows that creating the display
    // resets it.
    GameConstants::StoneCount = 4;
    // No frame is run after the reload, so the checks see what creating the scene has set up,
    // before it has started.
    reload(level, 3);
    SCOPED_TRACE(testing::Message() << "level " << level);
    EXPECT_EQ(UIHandler::manager.get(), hud.ui);
    EXPECT_EQ(hud.ui->rewardedVideo, ads1::RewardedVideoAd::instance());
    EXPECT_NE(hud.ui->rewardedVideo, nullptr);
    EXPECT_EQ(GameConstants::StoneCount, 0);
    EXPECT_EQ(UIHandler::time,
              static_cast<float>(GameConstants::Timer[static_cast<std::size_t>(level)]));
    // Written plainly until the first countdown step formats it.
    EXPECT_EQ(hud.timerVal->text(),
              std::to_string(GameConstants::Timer[static_cast<std::size_t>(level)]));
    EXPECT_EQ(hud.statement->text(),
              GameConstants::MissionStatement[static_cast<std::size_t>(level)]);
    EXPECT_TRUE(hud.objective->activeSelf());
    const bool excav = level == 3 || level == 10 || level == 11 || level == 13 || level == 14;
    EXPECT_EQ(hud.excav->activeSelf(), excav);
    EXPECT_EQ(hud.loader->activeSelf(), level == 4);
    EXPECT_EQ(hud.damper->activeSelf(), level == 6);
    // Levels is 3 in every round, so the time scale of 0 comes from level 7 itself and not from a
    // fresh installation.
    EXPECT_EQ(scale(), level == 7 ? 0.0f : 1.0f);
  }
}

TEST_F(HudSetup, TheGameStandsStillBeforeAnyCompletionAndOnLevelSeven) {
  struct Case {
    int level, levels;
    float scale;
  };
  bootLevel(0, 0);
  // The rows separate the two reasons for standing still: Levels at 0 stops any level tried here,
  // and level 7 stops whatever Levels is. The last two rows have neither reason and run.
  for (Case c : {Case{0, 0, 0.0f}, Case{4, 0, 0.0f}, Case{7, 9, 0.0f}, Case{7, 7, 0.0f},
                 Case{0, 1, 1.0f}, Case{8, 9, 1.0f}}) {
    // 0.5 is expected by no row, so the scene has to write the scale itself in both the standing
    // and the running case.
    world.setTimeScale(0.5f);
    reload(c.level, c.levels);
    EXPECT_EQ(scale(), c.scale) << "level " << c.level << " Levels " << c.levels;
  }
}

TEST_F(HudSetup, TheListenerVolumeComesFromSound) {
  bootLevel(3, 3);
  EXPECT_EQ(volume(), 1.0f);
  prefs::setFloat(keys::kSound, 0.0f);
  reload(3, 3);
  EXPECT_EQ(volume(), 0.0f);
}

TEST_F(HudSetup, StartingClearsTheFailureFlagsAndFillsTheRings) {
  bootLevel(5, 5);
  tick();
  // These are statics and outlive the scene. They are raised before the reload to show that
  // loading alone keeps them and that only the start of the new scene clears them.
  UIHandler::otherFail = UIHandler::isTimeFail = UIHandler::isHealthFail = true;
  UIHandler::timeCheck = true;
  UIHandler::isIn = false;
  reload(5, 5);
  EXPECT_TRUE(UIHandler::otherFail);  // created, not started yet
  // Creation has already reset the count, so a new value is put in to show that the start resets
  // it once more.
  GameConstants::StoneCount = 2;
  tick();
  EXPECT_FALSE(UIHandler::otherFail);
  EXPECT_FALSE(UIHandler::isTimeFail);
  EXPECT_FALSE(UIHandler::isHealthFail);
  EXPECT_EQ(GameConstants::StoneCount, 0);
  for (Image* ring : {hud.timeFill, hud.healthFill, hud.renchFill})
    EXPECT_EQ(ring->fillAmount(), 1.0f);
  // Neither is touched by creating or starting the scene.
  EXPECT_TRUE(UIHandler::timeCheck);
  EXPECT_FALSE(UIHandler::isIn);
}

TEST_F(HudSetup, TheStoredControlSchemeIsAppliedWhenTheLevelStarts) {
  struct Case {
    int stored;  // -1: never written
    int type;
    bool touch, steering;
  };
  bootLevel(3, 3);
  // The stored choice and the controller type are different numbers: 0 maps to type 0, but 1 maps
  // to type 2. An unknown choice such as 5 changes nothing, so the type stays at the 7 set in the
  // loop and neither image is enabled.
  for (Case c : {Case{-1, 0, true, false}, Case{0, 0, true, false}, Case{1, 2, false, true},
                 Case{5, 7, false, false}}) {
    if (c.stored < 0)
      prefs::deleteKey(keys::kControls);
    else
      prefs::setInt(keys::kControls, c.stored);
    VehicleSettings::instance()->mobileControllerType = 7;
    reload(3, 3);
    tick();
    SCOPED_TRACE(testing::Message() << "Controlls " << c.stored);
    EXPECT_EQ(VehicleSettings::instance()->mobileControllerType, c.type);
    EXPECT_EQ(hud.touch->enabled(), c.touch);
    EXPECT_EQ(hud.steering->enabled(), c.steering);
    // The pause panel's markers wait for the pause.
    EXPECT_FALSE(hud.touch1->enabled());
    EXPECT_FALSE(hud.steering1->enabled());
  }
}

TEST_F(HudSetup, LevelThirteenHidesTheDrillImagesAndOffersTheBucketPage) {
  // Level 11 uses the same control panel as level 13 and serves as the contrast: there BucketCase
  // must not open the bucket page, and the drill images stay visible.
  bootLevel(11, 13);
  tick();
  hud.ui->BucketCase();
  EXPECT_TRUE(hud.drill->getComponent<Image>()->enabled());
  EXPECT_FALSE(hud.excav->transform().child(2).object().activeSelf());
  reload(13, 13);
  tick();
  EXPECT_FALSE(hud.drill->getComponent<Image>()->enabled());
  EXPECT_FALSE(hud.drillImage->getComponent<Image>()->enabled());
  EXPECT_TRUE(hud.drill->activeSelf());  // only the images go
  hud.ui->BucketCase();
  EXPECT_TRUE(hud.excav->transform().child(2).object().activeSelf());
}

// --- Countdown -------------------------------------------------------------------------

TEST_F(HudCountdown, AFreshInstallationWaitsForOkThenCountsFrom240) {
  bootLevel(0, 0);
  // With Levels at 0 the time scale is 0, so a full second of frames moves neither the time nor
  // its text until OK is pressed.
  tick(60);
  EXPECT_EQ(UIHandler::time, 240.0f);
  EXPECT_EQ(hud.timerVal->text(), "240");
  hud.ui->OK();
  EXPECT_FALSE(hud.objective->activeSelf());
  EXPECT_TRUE(UIHandler::timeCheck);
  EXPECT_EQ(scale(), 1.0f);
  tick();
  EXPECT_EQ(hud.timerVal->text(), "03:59");
  // With the frame above this makes 59 frames: 240 - 59/60 is about 239.02, still "03:59".
  // Stopping one frame short of the full second keeps float rounding from deciding the text.
  tick(58);
  EXPECT_EQ(hud.timerVal->text(), "03:59");
  EXPECT_NEAR(UIHandler::time, 240.0f - 59.0f / 60.0f, 1e-3f);
}

TEST_F(HudCountdown, NothingMovesAtTimeScaleZero) {
  bootLevel(3, 3);
  hud.ui->OK();
  tick(10);
  const float t = UIHandler::time;
  world.setTimeScale(0.0f);
  tick();
  // The frame after the change of scale may still take one step, so the reference is read after it
  // and is allowed to be slightly below `t`.
  const float frozen = UIHandler::time;
  EXPECT_LE(frozen, t);
  // Raised only once the scale is 0. All three rings must stay full, which shows that they drain
  // in game time and not in real time.
  UIHandler::isTimeFail = UIHandler::isHealthFail = UIHandler::otherFail = true;
  tick(120);
  EXPECT_EQ(UIHandler::time, frozen);
  for (Image* ring : {hud.timeFill, hud.healthFill, hud.renchFill})
    EXPECT_EQ(ring->fillAmount(), 1.0f);
}

TEST_F(HudCountdown, CrossingZeroShowsTheNegativeRemainderThenOpensTheTimeOutOffer) {
  bootLevel(3, 3);
  hud.ui->OK();
  tick();
  // 0.01 - 1/60 is about -0.0067, which is formatted as "-01:00". Crossing zero only shows this
  // text; the offer opens in the next frame, when the countdown finds no time left.
  UIHandler::time = 0.01f;
  tick();
  EXPECT_LT(UIHandler::time, 0.0f);
  EXPECT_EQ(hud.timerVal->text(), "-01:00");
  EXPECT_FALSE(UIHandler::isTimeFail);
  tick();
  EXPECT_FALSE(UIHandler::timeCheck);
  EXPECT_TRUE(UIHandler::isTimeFail);
  EXPECT_FALSE(UIHandler::otherFail);
  EXPECT_FALSE(UIHandler::isHealthFail);
  EXPECT_TRUE(hud.timeFail->activeSelf());
  EXPECT_EQ(volume(), 0.0f);
  EXPECT_EQ(scale(), 1.0f);                     // the ring drains in game time
  EXPECT_LT(hud.timeFill->fillAmount(), 1.0f);  // it began draining in the same frame
}

/// Frames until a ring of `rate` per second empties from full at 1/60 s a frame.
int ringFrames(float rate) {
  float fill = 1.0f;
  int n = 0;
  const auto dt = static_cast<float>(1.0 / 60.0);
  while (fill > 0.0f) {
    // At 0.15 per second a frame takes 0.0025, which makes 400 frames on paper. Repeated float
    // subtraction leaves a tiny rest, so a 401st frame is needed, and at 0.12 per second 501
    // instead of 500. The clamp to 0 ends the loop.
    fill = std::max(0.0f, fill - rate * dt);
    ++n;
  }
  return n;
}

TEST_F(HudCountdown, TheTimeOutRingLastsAboutSixPointSevenSecondsThenFails) {
  bootLevel(3, 3);
  // The frame counts below are built on this number, so a change in rate or rounding stops the
  // test here first.
  ASSERT_EQ(ringFrames(0.15f), 401);
  hud.ui->OK();
  tick();
  // Exactly 0 already counts as run out, so a single frame opens the offer, where a small positive
  // rest would need two.
  UIHandler::time = 0.0f;
  tick();  // opens the offer; its ring drains from this frame on
  ASSERT_TRUE(UIHandler::isTimeFail);
  // The opening frame has drained the ring once. With these 399 that makes 400 frames, one short
  // of the 401 that empty it.
  tick(399);
  EXPECT_TRUE(UIHandler::isTimeFail);
  EXPECT_FALSE(hud.fail->activeSelf());
  const auto sounds = soundsStarted();
  tick();
  EXPECT_FALSE(UIHandler::isTimeFail);
  EXPECT_TRUE(hud.fail->activeSelf());
  EXPECT_FALSE(hud.timeFail->activeSelf());
  EXPECT_EQ(hud.failPage(), 0);
  EXPECT_EQ(scale(), 0.0f);
  EXPECT_EQ(interstitialsAsked("UIHandler.Func_Fail"), 1u);
  EXPECT_EQ(soundsStarted() - sounds, 1u);
  EXPECT_TRUE(hud.failSound->isPlaying());
}

TEST_F(HudCountdown, TheHealthRingLastsAboutEightPointThreeSeconds) {
  bootLevel(3, 3);
  ASSERT_EQ(ringFrames(0.12f), 501);
  hud.ui->OK();
  tick();
  hud.ui->Health_Fail();
  EXPECT_TRUE(UIHandler::isHealthFail);
  EXPECT_FALSE(UIHandler::timeCheck);
  EXPECT_EQ(volume(), 0.0f);
  EXPECT_TRUE(hud.healthFail->activeSelf());
  EXPECT_EQ(scale(), 1.0f);
  // Health_Fail is called between frames, so unlike the time-out ring this one has not drained
  // yet, and all 501 frames are still to come: 500 here and the last one below.
  tick(500);
  EXPECT_FALSE(hud.fail->activeSelf());
  tick();
  EXPECT_FALSE(UIHandler::isHealthFail);
  EXPECT_EQ(hud.failPage(), 0);
  EXPECT_TRUE(hud.healthFail->activeSelf());  // Func_Fail leaves the health panel as it is
}

TEST_F(HudCountdown, AnUnansweredSkipOfferEndsWithASecondAdAndSound) {
  bootLevel(4, 4);
  hud.ui->OK();
  tick();
  // The accident: what the vehicle's dia_Fail sets, then its report two seconds later.
  UIHandler::otherFail = true;
  UIHandler::timeCheck = false;
  tick(120);
  hud.ui->Func_Fail();
  EXPECT_EQ(hud.failPage(), 1);
  EXPECT_EQ(scale(), 1.0f);
  EXPECT_TRUE(UIHandler::otherFail);
  const auto sounds = soundsStarted();
  // The ring's game time: it stands still under Func_Fail's interstitial.
  tickGame(401 - 120 - 1);
  EXPECT_EQ(hud.failPage(), 1);
  tickGame();
  EXPECT_EQ(hud.failPage(), 0);
  EXPECT_FALSE(UIHandler::otherFail);
  EXPECT_EQ(hud.renchFill->fillAmount(), 1.0f);  // set back for the next accident
  EXPECT_EQ(scale(), 0.0f);
  // The first request came with the accident's report, the second when the ring emptied. The sound
  // count was taken between the two, so it grows by only 1.
  EXPECT_EQ(interstitialsAsked("UIHandler.Func_Fail"), 2u);
  EXPECT_EQ(soundsStarted() - sounds, 1u);
}

// --- Outcomes -------------------------------------------------------------------------------

TEST_F(LevelOutcome, CompletingUnlocksOnlyFromTheHighestLevelAndAsksForAdsFromTwo) {
  struct Case {
    int level, levels, stored;
    bool ad, rating;
  };
  bootLevel(0, 0);
  // Levels rises by one only when the level played equals it: 5 of 5 stores 6, while 5 of 6 leaves
  // 6. The ad follows the stored value after that step, not the level: level 1 of 1 stores 2 and
  // asks, level 0 of 0 stores 1 and does not, level 0 of 4 asks. Levels 1 and 5 show the rating
  // panel first.
  const Case cases[] = {
      {3, 3, 4, true, false},    {1, 1, 2, true, true},  {0, 0, 1, false, false},
      {5, 6, 6, true, true},     {5, 5, 6, true, true},  {2, 5, 5, true, false},
      {14, 14, 15, true, false}, {0, 4, 4, true, false},
  };
  for (const Case& c : cases) {
    reload(c.level, c.levels);
    tick();
    hud.ui->OK();
    tick();
    // Requests and sounds add up over the rounds, so each round compares against its own starting
    // counts.
    const auto ads = interstitialsAsked("UIHandler.Func_Complete");
    const auto sounds = soundsStarted();
    hud.ui->Func_Complete();
    SCOPED_TRACE(testing::Message() << "level " << c.level << " Levels " << c.levels);
    EXPECT_EQ(prefs::getInt(keys::kLevels), c.stored);
    EXPECT_EQ(scale(), 0.0f);
    EXPECT_EQ(interstitialsAsked("UIHandler.Func_Complete") - ads, c.ad ? 1u : 0u);
    EXPECT_EQ(hud.rateUs->activeSelf(), c.rating);
    EXPECT_EQ(hud.complete->activeSelf(), !c.rating);
    EXPECT_EQ(soundsStarted() - sounds, 1u);
    EXPECT_TRUE(hud.completeSound->isPlaying());
    // Nothing else of the level's state is touched.
    EXPECT_TRUE(UIHandler::timeCheck);
    EXPECT_EQ(volume(), 1.0f);
  }
}

TEST_F(LevelOutcome, ASecondCompletionRepeatsAdAndSoundButUnlocksOnce) {
  bootLevel(3, 3);
  tick();
  const auto sounds = soundsStarted();
  hud.ui->Func_Complete();
  // The first call raised Levels to 4, so level 3 is no longer the highest and this call unlocks
  // nothing.
  hud.ui->Func_Complete();
  EXPECT_EQ(prefs::getInt(keys::kLevels), 4);
  EXPECT_EQ(interstitialsAsked("UIHandler.Func_Complete"), 2u);
  EXPECT_EQ(soundsStarted() - sounds, 2u);
}

TEST_F(LevelOutcome, AnAccidentOffersTheSkipOnlyOnTheHighestLevelBetweenTwoAndTwelve) {
  struct Case {
    int level, levels;
    bool timeFail;
    bool skip, ad;
  };
  bootLevel(0, 0);
  // The skip page needs three things at once: the level is the highest one, it lies between 2 and
  // 12, and no time-out is pending. The rows with 1 and 13 sit just outside the range, level 2 of
  // 5 is not the highest, and the sixth row has the time-out flag set.
  const Case cases[] = {
      {2, 2, false, true, true},    {12, 12, false, true, true}, {1, 1, false, false, false},
      {13, 13, false, false, true}, {2, 5, false, false, true},  {2, 2, true, false, true},
      {0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    reload(c.level, c.levels);
    tick();
    hud.ui->OK();
    // Both panels are opened by hand to show that Func_Fail closes the time-out panel but leaves
    // the health panel alone.
    hud.healthFail->setActive(true);
    hud.timeFail->setActive(true);
    // The flags have to be raised after the scene's first frame, because its start clears them.
    UIHandler::otherFail = true;
    UIHandler::isTimeFail = c.timeFail;
    UIHandler::isHealthFail = true;
    tick();
    const auto ads = interstitialsAsked("UIHandler.Func_Fail");
    const auto sounds = soundsStarted();
    hud.ui->Func_Fail();
    SCOPED_TRACE(testing::Message()
                 << "level " << c.level << " Levels " << c.levels << " timeFail " << c.timeFail);
    EXPECT_EQ(volume(), 0.0f);
    EXPECT_FALSE(hud.timeFail->activeSelf());
    EXPECT_TRUE(hud.healthFail->activeSelf());
    EXPECT_TRUE(hud.fail->activeSelf());
    EXPECT_EQ(hud.failPage(), c.skip ? 1 : 0);
    EXPECT_EQ(scale(), c.skip ? 1.0f : 0.0f);
    // The skip offer keeps this flag because its ring drains only while it is set. Without an
    // offer the level is over and the flags are cleared.
    EXPECT_EQ(UIHandler::otherFail, c.skip);
    EXPECT_EQ(UIHandler::isHealthFail, c.skip);
    EXPECT_FALSE(UIHandler::isTimeFail);
    EXPECT_EQ(interstitialsAsked("UIHandler.Func_Fail") - ads, c.ad ? 1u : 0u);
    EXPECT_EQ(soundsStarted() - sounds, 1u);
    EXPECT_EQ(prefs::getInt(keys::kLevels), c.levels);
  }
}

TEST_F(LevelOutcome, WithoutAnAdsManagerTheRequestIsLoggedAndTheOutcomeStillShows) {
  // Has to be set before the level is booted, since it decides what the scene is built with.
  withAds = false;
  bootLevel(3, 3);
  tick();
  hud.ui->Func_Complete();
  EXPECT_TRUE(hud.complete->activeSelf());
  EXPECT_TRUE(hud.completeSound->isPlaying());
  EXPECT_EQ(interstitialsAsked("UIHandler.Func_Complete"), 1u);
  hud.ui->Func_Fail();
  // The completion above raised Levels to 4, so level 3 no longer qualifies for the skip offer and
  // the failure goes straight to the final page.
  EXPECT_EQ(hud.failPage(), 0);
  EXPECT_EQ(interstitialsAsked("UIHandler.Func_Fail"), 1u);
}

TEST_F(LevelOutcome, MissingJinglesAreLoggedAndTheOutcomeStillShows) {
  bootLevel(3, 3);
  tick();
  // Here only the audio source is destroyed and its object stays, while the next line destroys the
  // whole object. The two cases produce the two different log messages checked below.
  destroy(*hud.completeSound);
  destroy(hud.failSound->object());
  tick();
  hud.ui->Func_Complete();
  hud.ui->Func_Fail();
  EXPECT_TRUE(hud.complete->activeSelf());
  EXPECT_EQ(hud.failPage(), 0);
  EXPECT_TRUE(logged("UIHandler.Func_Complete: no LevelCompleteSound audio source, step skipped"));
  EXPECT_TRUE(logged("UIHandler.Func_Fail: no LevelFailSound, step skipped"));
}

// --- Unloading instruction --------------------------------------------------------------

TEST_F(LevelOutcome, TheUnloadingInstructionShowsOnceForFourSeconds) {
  bootLevel(6, 6);
  tick();
  hud.ui->Ins();
  EXPECT_TRUE(hud.dumperInst->object().activeSelf());
  EXPECT_FALSE(UIHandler::isIn);
  // 3.9 s and then 0.2 s bracket the four-second limit, so the test does not depend on the exact
  // frame in which the instruction closes.
  tick(frames(3.9));
  EXPECT_TRUE(hud.dumperInst->object().activeSelf());
  tick(frames(0.2));
  EXPECT_FALSE(hud.dumperInst->object().activeSelf());
  hud.ui->Ins();  // every physics step in the zone calls it; only the first shows
  EXPECT_FALSE(hud.dumperInst->object().activeSelf());
  UIHandler::isIn = true;  // a dumper finished unloading
  hud.ui->Ins();
  EXPECT_TRUE(hud.dumperInst->object().activeSelf());
}

// --- Statics across scenes -------------------------------------------------------------------

TEST_F(HudStatics, TimeCheckAndIsInSurviveAReloadTheFailureFlagsDoNot) {
  Vehicle v;
  // The builder captures `v` by reference and runs again on the restart, so after it `v` names the
  // new vehicle. The old one has to be kept in `firstVehicle` beforehand.
  bootLevel(3, 3, [&](World& w) { v = vehicle(w, "Excavator"); });
  tick();
  // A Ref reads as null once its object is destroyed, which is how the checks after the restart
  // tell the old handler from the new one.
  Ref<UIHandler> first = hud.ui;
  Ref<GameController> firstVehicle = v.controller;
  ASSERT_EQ(GameController::instance, firstVehicle);
  hud.ui->OK();
  tick(30);
  hud.ui->Ins();
  UIHandler::isTimeFail = UIHandler::isHealthFail = UIHandler::otherFail = true;
  hud.ui->Restart();
  tickGame();  // the scene loads at the end of the first frame after Restart's interstitial
  EXPECT_EQ(first.get(), nullptr);
  EXPECT_EQ(UIHandler::manager.get(), hud.ui);
  EXPECT_TRUE(UIHandler::timeCheck);
  EXPECT_FALSE(UIHandler::isIn);  // the instruction will not show until some dumper unloads
  EXPECT_EQ(UIHandler::time, 180.0f);
  // The new scene starts in this frame. The start clears the three failure flags, but `timeCheck`
  // is still set from the OK before the restart.
  tick();
  EXPECT_FALSE(UIHandler::isTimeFail || UIHandler::isHealthFail || UIHandler::otherFail);
  // The countdown runs from the first frame, behind the objective panel.
  EXPECT_TRUE(hud.objective->activeSelf());
  EXPECT_LT(UIHandler::time, 180.0f);
  EXPECT_EQ(GameController::instance.get(), v.controller);
  EXPECT_EQ(firstVehicle.get(), nullptr);
}

TEST_F(HudStatics, ReferencesIntoAnUnloadedSceneReadEmpty) {
  Vehicle v;
  bootLevel(3, 3, [&](World& w) { v = vehicle(w, "Excavator"); });
  tick();
  // With the display switched off and the extra builder emptied, later scene builds have no
  // display or vehicle from this fixture to fill the static references again.
  withHud = false;
  extra = {};
  hud.ui->OnHome();
  tick();
  EXPECT_EQ(UIHandler::manager.get(), nullptr);
  EXPECT_EQ(GameController::instance.get(), nullptr);
  // Calls through them from a later scene are logged, not crashed on.
  world.addScene("Later", [](World& w) {
    SceneObject& o = w.createObject("Stray");
    o.addComponent<UIHandler>();
  });
  world.requestSceneLoad(3);
  tick(2);
  // Set only after the new scene has started, because the start would clear it. The flag sends the
  // reward to the health offer, the answer that needs the vehicle in use.
  UIHandler::isHealthFail = true;
  UIHandler::manager->onRewardedVideoShowSuccess();
  EXPECT_TRUE(
      logged("UIHandler.onRewardedVideoShowSuccess: no GameController.instance, step skipped"));
}

}  // namespace
}  // namespace quarry::test
