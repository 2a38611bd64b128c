// SPDX-License-Identifier: MIT
// The SETTINGS screen in the game's own scenes: the main menu's and the pause panel's
// SETTINGS buttons open it, its sliders and choices change the player's settings, a
// control waits for its new key, Escape and BACK close it; and a level pauses itself when
// the window loses the focus, resuming only when the player presses RESUME.

#include "menus/settings_screen.h"

#include <cstdlib>

#include <gmock/gmock.h>

#include "level/ui_handler.h"
#include "runtime/core/input_state.h"
#include "runtime/settings/player_settings.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/game_world.h"

namespace quarry::test {
namespace {

using settings::Device;

// Drives the real scenes of the game through their buttons and compares what the screen shows with
// the values held by PlayerSettings. Objects are found by path, clicks call the button's handler
// directly, and Escape or a lost focus is a flag in InputState that stands for one frame. Each
// test starts with its own quiet world prepared as the game. mainMenu() boots the menu scene,
// while playing() in the derived fixture brings a level to the point where its clock runs; both
// must come before a path is looked up.
class SettingsScreenTest : public ::testing::Test {
 protected:
  World world{quietWorld()};
  void SetUp() override { prepareGame(world); }
  void tick(int n = 1) { world.tick(n); }
  PlayerSettings& player() { return world.service<PlayerSettings>(); }
  /// An object by path from a root ("MenuCanvas/Settings/Panel"), active or not.
  SceneObject& at(const std::string& path) {
    // Splits off the root: "MenuCanvas/Settings/Panel" looks for a root object "MenuCanvas" and in
    // it for "Settings/Panel". The path needs a slash, because without one the same name is sought
    // below the root instead of the root itself.
    const auto slash = path.find('/');
    for (SceneObject* o : world.objects())
      if (!o->transform().parent() && o->name() == path.substr(0, slash))
        if (Transform* t = o->transform().findChild(path.substr(slash + 1))) return t->object();
    // The function returns a reference, so after recording the failure it has to throw; there is
    // no object to hand back.
    ADD_FAILURE() << "no " << path;
    throw std::runtime_error("missing object");
  }
  void click(const std::string& path) {
    SceneObject& o = at(path);
    // A button the player cannot see must not be clicked by a test. The assertion leaves only this
    // helper, so the calling test goes on after the failure.
    ASSERT_TRUE(o.activeInHierarchy()) << path << " is not shown";
    Button* b = o.getComponent<Button>();
    ASSERT_NE(b, nullptr) << path;
    b->onClick.invoke();
  }
  std::string textAt(const std::string& path) { return at(path).getComponent<Text>()->text(); }
  /// The menu past its first-launch consent.
  void mainMenu() {
    world.prefs().setInt(keys::kPolicy, 1);
    world.boot(0);
    tick();
  }
  void pressEscape() {
    // The flag is up for exactly one frame; left standing, it would count as a new press on each
    // further tick.
    world.service<InputState>().backReleased = true;
    tick();
    world.service<InputState>().backReleased = false;
  }
  void loseFocus() {
    world.service<InputState>().focusLost = true;
    tick();
    world.service<InputState>().focusLost = false;
  }
  static constexpr const char* kMenu = "MenuCanvas/Settings/Panel";
  /// The main menu's settings window, and its two pages.
  static std::string window(const std::string& path) {
    return std::string(kMenu) + "/Window/" + path;
  }
  static std::string general(const std::string& path) { return window("General/" + path); }
  static std::string controls(const std::string& path) { return window("Controls/" + path); }
};

TEST_F(SettingsScreenTest, TheMainMenuOpensItAndItsChoicesChangeTheSettings) {
  mainMenu();
  EXPECT_FALSE(at(kMenu).activeInHierarchy());
  click("MenuCanvas/SettingsButton");
  tick();
  ASSERT_TRUE(at(kMenu).activeInHierarchy());
  EXPECT_TRUE(at(window("General")).activeSelf());
  EXPECT_EQ(textAt(general("MasterValue")), "100 %");
  EXPECT_THAT(textAt(general("FrameTime")), ::testing::HasSubstr("16.7 ms (60 fps)"));

  at(general("MasterSlider")).getComponent<Slider>()->setValue(0.25f);
  at(general("MusicSlider")).getComponent<Slider>()->setValue(0.6f);
  // The sliders write through at once: no tick lies between the change and these checks, and the
  // label follows as well.
  EXPECT_EQ(player().values().masterVolume, 0.25f);
  EXPECT_EQ(player().values().musicVolume, 0.6f);
  EXPECT_EQ(textAt(general("MasterValue")), "25 %");

  // The choices are made in this order on one open screen. Fullscreen is first and Window last, so
  // the last one has a setting to turn back.
  const std::pair<const char*, std::function<bool()>> choices[] = {
      {"Fullscreen", [&] { return player().values().fullscreen; }},
      {"VsyncOff", [&] { return !player().values().vsync; }},
      {"Low", [&] { return player().values().quality == settings::Quality::Low; }},
      {"Medium", [&] { return player().values().quality == settings::Quality::Medium; }},
      {"FocusOff", [&] { return !player().values().pauseOnFocusLoss; }},
      {"Window", [&] { return !player().values().fullscreen; }},
  };
  for (const auto& [button, holds] : choices) {
    click(general(button));
    EXPECT_TRUE(holds()) << button;
    // The chosen button is the highlighted one.
    EXPECT_EQ(at(general(button)).getComponent<Image>()->color.b, 0x05 / 255.0f) << button;
  }
  click(window("ControlsTab"));
  EXPECT_TRUE(at(window("Controls")).activeSelf());
  EXPECT_FALSE(at(window("General")).activeSelf());
  click(controls("Sae"));
  EXPECT_EQ(player().values().armPattern, settings::ArmPattern::Sae);
  EXPECT_THAT(textAt(controls("Prompt")), ::testing::StartsWith("SAE: the boom on the left stick"));

  click(window("Back"));
  EXPECT_FALSE(at(kMenu).activeSelf());
  // The screen was closed on the controls page, and opening it again must not remember that. The
  // slider, on the other hand, shows the stored 0.25.
  click("MenuCanvas/SettingsButton");
  EXPECT_TRUE(at(window("General")).activeSelf()) << "opens on GENERAL";
  EXPECT_EQ(at(general("MasterSlider")).getComponent<Slider>()->value(), 0.25f);
  pressEscape();
  EXPECT_FALSE(at(kMenu).activeSelf()) << "Escape leaves the screen";
}

TEST_F(SettingsScreenTest, AControlWaitsForItsNewKeyAndResetBringsTheDefaultsBack) {
  // Each control has an id, a label, a key and a gamepad input. They are set before the menu
  // boots, and these keys are the defaults that Reset brings back at the end.
  player().setControls({{"throttle", "Accelerate", "W", "righttrigger"},
                        {"brake", "Brake", "Space", "lefttrigger"}});
  mainMenu();
  click("MenuCanvas/SettingsButton");
  click(window("ControlsTab"));
  tick();
  EXPECT_TRUE(at(controls("Row0")).activeSelf());
  EXPECT_TRUE(at(controls("Row1")).activeSelf());
  EXPECT_FALSE(at(controls("Row2")).activeSelf()) << "two controls, two rows";
  EXPECT_EQ(textAt(controls("Row0/Label")), "Accelerate");
  EXPECT_EQ(textAt(controls("Row0/Key/Label")), "W");
  EXPECT_EQ(textAt(controls("Row1/Pad/Label")), "lefttrigger");

  click(controls("Row0/Key"));
  tick();
  // Starts with the other device, so the check below proves that capturing() has filled it in. The
  // result is the index of the waiting control, or -1 when none waits.
  Device d = Device::Gamepad;
  EXPECT_EQ(settings::capturing(d), 0);
  EXPECT_EQ(d, Device::Keyboard);
  EXPECT_EQ(textAt(controls("Prompt")),
            "Press the new key for Accelerate (Escape cancels; F3, F11, C and the arrows keep "
            "their jobs)");
  // While the control waits, an ellipsis stands in place of its key.
  EXPECT_EQ(textAt(controls("Row0/Key/Label")), "\xE2\x80\xA6");
  // The window hands the key pressed to the settings.
  player().bind(0, Device::Keyboard, "Space");
  player().cancelCapture();
  tick();
  EXPECT_EQ(textAt(controls("Row0/Key/Label")), "Space");
  EXPECT_EQ(textAt(controls("Row1/Key/Label")), "W") << "swapped";

  // The wait is now for a gamepad input of the second control, and it is the change of page that
  // must end it.
  click(controls("Row1/Pad"));
  click(window("GeneralTab"));
  EXPECT_EQ(settings::capturing(d), -1) << "leaving the page ends the wait";

  click(window("ControlsTab"));
  click(controls("Reset"));
  tick();
  EXPECT_EQ(textAt(controls("Row0/Key/Label")), "W");
  EXPECT_EQ(textAt(controls("Row1/Key/Label")), "Space");
  EXPECT_THAT(textAt(controls("Prompt")), ::testing::StartsWith("ISO: ")) << "no wait: the pattern";
}

class FocusPause : public SettingsScreenTest {
 protected:
  /// Level 1 after the mission's OK: the countdown runs.
  void playing() {
    GameConstants::CurrentLevel = 1;
    world.prefs().setInt(keys::kLevels, 1);
    world.boot(2);
    tick();
    // The level stands still until its objective panel is confirmed, and a standing level is not
    // paused by a lost focus, so this click is needed.
    click("HUD/Objective/OK");
    tick();
    ASSERT_EQ(world.timeScale(), 1.0f);
  }
};

TEST_F(FocusPause, LosingTheFocusPausesTheLevelUntilThePlayerResumes) {
  playing();
  loseFocus();
  EXPECT_TRUE(at("HUD/Pause").activeSelf());
  EXPECT_EQ(world.timeScale(), 0.0f);
  tick(120);
  EXPECT_EQ(world.timeScale(), 0.0f) << "getting the focus back does not resume";
  // A second loss of focus while the panel is open must leave it open and not toggle it.
  loseFocus();
  EXPECT_TRUE(at("HUD/Pause").activeSelf());
  // The pause panel's SETTINGS opens the screen over it; BACK returns to the panel.
  click("HUD/Pause/SettingsButton");
  // The settings screen lies over the pause panel, which stays active below it; closing the screen
  // must not resume the level.
  EXPECT_TRUE(at("HUD/Settings/Panel").activeInHierarchy());
  click("HUD/Settings/Panel/Window/Back");
  EXPECT_FALSE(at("HUD/Settings/Panel").activeSelf());
  EXPECT_TRUE(at("HUD/Pause").activeSelf());
  click("HUD/Pause/Resume");
  EXPECT_EQ(world.timeScale(), 1.0f);
  EXPECT_FALSE(at("HUD/Pause").activeSelf());
}

TEST_F(FocusPause, NothingPausesWhenThePlayerTurnedItOffOrTheLevelStandsStill) {
  player().setPauseOnFocusLoss(false);
  playing();
  loseFocus();
  EXPECT_FALSE(at("HUD/Pause").activeSelf());
  EXPECT_EQ(world.timeScale(), 1.0f);

  player().setPauseOnFocusLoss(true);
  // Completing the level stops its clock. With the option on again, the standing clock is what
  // keeps the pause panel away.
  UIHandler::manager->Func_Complete();
  tick();
  ASSERT_EQ(world.timeScale(), 0.0f);
  loseFocus();
  EXPECT_FALSE(at("HUD/Pause").activeSelf()) << "no pause panel over the completed level";
}

TEST(SettingsScreenText, PercentAndPatterns) {
  EXPECT_EQ(SettingsScreen::Percent(0.0f), "0 %");
  // 0.255 is 25.5 percent and shows as 26, so the value is rounded and not cut off.
  EXPECT_EQ(SettingsScreen::Percent(0.255f), "26 %");
  EXPECT_EQ(SettingsScreen::Percent(1.0f), "100 %");
  EXPECT_NE(SettingsScreen::PatternLayout(0), SettingsScreen::PatternLayout(1));
}

}  // namespace
}  // namespace quarry::test
