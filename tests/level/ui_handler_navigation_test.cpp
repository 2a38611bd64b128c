// SPDX-License-Identifier: MIT
// UIHandler's pause, navigation, rating and control-scheme buttons.

#include <gtest/gtest.h>

#include "level_fixture.h"

namespace quarry::test {
namespace {

class HudButtons : public LevelTest {};

TEST_F(HudButtons, PauseMarksTheStoredSchemeOnThePausePanelAndStopsEverything) {
  struct Case {
    int stored;  // -1: never written
    bool touch1, steering1;
  };
  bootLevel(3, 3);
  tick();
  // The order of the rows matters. A missing key counts as touch, the row with 1 has to move both
  // markers, and the row with 0 has to move them back. If the row with 4 came straight after the
  // row with 1, its expected values would be reversed.
  for (Case c :
       {Case{-1, true, false}, Case{1, false, true}, Case{0, true, false}, Case{4, true, false}}) {
    // Case 4 leaves the markers as the previous pause left them.
    if (c.stored < 0)
      prefs::deleteKey(keys::kControls);
    else
      prefs::setInt(keys::kControls, c.stored);
    hud.ui->OnPause();
    SCOPED_TRACE(testing::Message() << "Controlls " << c.stored);
    EXPECT_EQ(hud.touch1->enabled(), c.touch1);
    EXPECT_EQ(hud.steering1->enabled(), c.steering1);
    EXPECT_TRUE(hud.pause->activeSelf());
    EXPECT_EQ(scale(), 0.0f);
    EXPECT_EQ(volume(), 0.0f);
    hud.ui->OnResume();
    EXPECT_FALSE(hud.pause->activeSelf());
    EXPECT_EQ(scale(), 1.0f);
    EXPECT_EQ(volume(), 1.0f);
  }
}

TEST_F(HudButtons, ThePausedLevelStandsStill) {
  bootLevel(3, 3);
  tick();
  hud.ui->OK();
  tick(10);
  hud.ui->OnPause();
  tick();
  // The sample is taken one frame after the pause, so a last step in that frame would not count
  // against the standstill.
  const float t = UIHandler::time;
  tick(120);
  EXPECT_EQ(UIHandler::time, t);
  hud.ui->OnResume();
  tick(2);
  EXPECT_LT(UIHandler::time, t);
}

TEST_F(HudButtons, ResumeRestoresSoundAndRunsTimeEvenBehindTheObjective) {
  // Level 7 starts at time scale 0 behind its objective panel. The scale of 1 seen later can
  // therefore only come from OnResume, which leaves the panel open. The volume goes back to the
  // stored "Sound" value, here 0, and not to a fixed 1.
  bootLevel(7, 7);
  prefs::setFloat(keys::kSound, 0.0f);
  tick();
  ASSERT_EQ(scale(), 0.0f);
  hud.ui->OnPause();
  hud.ui->OnResume();
  EXPECT_EQ(scale(), 1.0f);
  EXPECT_EQ(volume(), 0.0f);
  EXPECT_TRUE(hud.objective->activeSelf());
}

TEST_F(HudButtons, ChoosingAControlSchemeAppliesItAtOnceAndRemembersIt) {
  bootLevel(3, 3);
  tick();
  VehicleSettings* settings = VehicleSettings::instance();
  hud.ui->OnClickSteeringControlls();
  EXPECT_EQ(settings->mobileControllerType, 2);
  EXPECT_EQ(prefs::getInt(keys::kControls), 1);
  EXPECT_FALSE(hud.touch->enabled());
  EXPECT_TRUE(hud.steering->enabled());
  EXPECT_FALSE(hud.touch1->enabled());
  EXPECT_TRUE(hud.steering1->enabled());

  hud.ui->OnClickTouchControlls();
  EXPECT_EQ(settings->mobileControllerType, 0);
  EXPECT_EQ(prefs::getInt(keys::kControls), 0);
  EXPECT_TRUE(hud.touch->enabled());
  EXPECT_FALSE(hud.steering->enabled());
  EXPECT_TRUE(hud.touch1->enabled());
  EXPECT_FALSE(hud.steering1->enabled());
}

TEST_F(HudButtons, TheSteeringWheelChosenBeforeARestartIsInForceFromTheStart) {
  // Levels is 6 while level 4 is played, so the check after the restart shows that Restart reloads
  // the level in play, not the highest one unlocked.
  bootLevel(4, 6);
  tick();
  hud.ui->OnClickSteeringControlls();
  VehicleSettings::instance()->mobileControllerType = 0;  // as if the package forgot it
  const auto ads = interstitialsAsked("UIHandler.Restart");
  hud.ui->Restart();
  tick();  // reloaded at the end of this frame
  EXPECT_EQ(scenes::activeBuildNumber(), kGameplay);
  EXPECT_EQ(GameConstants::CurrentLevel, 4);
  EXPECT_EQ(interstitialsAsked("UIHandler.Restart") - ads, 1u);
  // The first frame only ends with the new scene loaded. The stored scheme is applied when that
  // scene starts, so the settings can be checked only after this second frame.
  tick();
  EXPECT_EQ(VehicleSettings::instance()->mobileControllerType, 2);
  EXPECT_TRUE(hud.steering->enabled());
  EXPECT_FALSE(hud.touch->enabled());
}

TEST_F(HudButtons, NextAndHomeAskForAnAdEveryTimeAndLeaveTheLevel) {
  // Before any completion, when the outcome panels ask for none.
  bootLevel(0, 0);
  for (int scene : {1, 0}) {
    reload(0, 0);
    tick();
    // Both values are set to 0 by hand. If either button wrote the running value of 1 on its way
    // out, the checks at the end of the round would show it.
    world.setTimeScale(0.0f);
    audio::setListenerVolume(0.0f);
    const auto ads = interstitialsAsked("");
    if (scene == 1)
      hud.ui->OnNext();
    else
      hud.ui->OnHome();
    tick();
    SCOPED_TRACE(testing::Message() << "to scene " << scene);
    EXPECT_EQ(scenes::activeBuildNumber(), scene);
    EXPECT_EQ(interstitialsAsked("") - ads, 1u);
    EXPECT_EQ(GameConstants::CurrentLevel, 0);
    // The next scene sets time and sound; leaving does not.
    EXPECT_EQ(scale(), 0.0f);
    EXPECT_EQ(volume(), 0.0f);
  }
}

TEST_F(HudButtons, RateOpensTheGamesStorePageAndShowsTheCompletionPanel) {
  os().settings().set("storeAddress", "https://store.example.com");
  os().settings().set("applicationIdentifier", "com.example.quarry");
  // Completing level 1 opens the rating panel in place of the completion panel, which is why
  // Func_Complete has to come before Rate here.
  bootLevel(1, 1);
  tick();
  hud.ui->Func_Complete();
  ASSERT_TRUE(hud.rateUs->activeSelf());
  hud.ui->Rate();
  ASSERT_EQ(os().recordedUrls().size(), 1u);
  // The address is built from both settings: the store address comes first, then the fixed details
  // path, and the application identifier goes in as the id.
  EXPECT_EQ(os().recordedUrls()[0],
            "https://store.example.com/store/apps/details?id=com.example.quarry");
  EXPECT_FALSE(hud.rateUs->activeSelf());
  EXPECT_TRUE(hud.complete->activeSelf());
}

TEST_F(HudButtons, RateLaterOnlyShowsTheCompletionPanel) {
  bootLevel(5, 5);
  tick();
  hud.ui->Func_Complete();
  ASSERT_TRUE(hud.rateUs->activeSelf());
  hud.ui->RateLater();
  EXPECT_TRUE(os().recordedUrls().empty());
  EXPECT_FALSE(hud.rateUs->activeSelf());
  EXPECT_TRUE(hud.complete->activeSelf());
}

TEST_F(HudButtons, ControlsSwitchingFlipsOnlyZeroAndOne) {
  bootLevel(3, 3);
  tick();
  struct Case {
    int before, after;
  };
  // The rows with 2 and -1 show that the method is not a plain "not zero" toggle: values outside 0
  // and 1 pass through unchanged.
  for (Case c : {Case{0, 1}, Case{1, 0}, Case{2, 2}, Case{-1, -1}}) {
    GameConstants::controls = c.before;
    hud.ui->ControlsSwitching();
    EXPECT_EQ(GameConstants::controls, c.after) << c.before;
  }
  // The switch changes the static alone. It neither stores the choice nor passes it to the vehicle
  // settings, unlike the two OnClick methods.
  EXPECT_FALSE(prefs::hasKey(keys::kControls));
  EXPECT_EQ(VehicleSettings::instance()->mobileControllerType, 0);
}

}  // namespace
}  // namespace quarry::test
