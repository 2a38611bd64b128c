// SPDX-License-Identifier: MIT
// The level flow in the game's own gameplay scene file: every level's HUD and first
// vehicle are wired (no reference the level flow needs is missing), and the HUD's
// buttons reach UIHandler through their bindings.

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "ads/primary_ads.h"
#include "level/game_controller.h"
#include "level/game_play.h"
#include "level/ui_handler.h"
#include "platform/minimap.h"
#include "platform/vehicle.h"
#include "runtime/core/input_state.h"
#include "runtime/physics/physics_world.h"
#include "runtime/scene_io/assets.h"
#include "runtime/ui/key_controls.h"
#include "runtime/ui/ui_system.h"
#include "runtime/vehicle/mobile_driving_controls.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/game_world.h"
#include "support/level_table.h"
#include "support/scene_fixture.h"
#include "support/world_fixture.h"
#include "tasks/drilling.h"

namespace quarry::test {
namespace {

using ::testing::ElementsAre;

std::string assetsDir() {
  const char* other = std::getenv("QUARRY_TEST_ASSETS");
  return other && *other ? other : QUARRY_SOURCE_DIR "/assets";
}

class GameplayScene : public WorldTest {
 protected:
  static constexpr int kGameplay = 2;

  GameplayScene() {
    installPhysics(world);
    auto& assets = world.service<Assets>();
    assets.open(assetsDir());
    assets.registerScenes(world);
    UiSystem::current();  // pointers, and the keys that press buttons, go through it
  }
  void load(int level, int levels) {
    GameConstants::CurrentLevel = level;
    world.prefs().setInt(keys::kLevels, levels);
    if (world.activeSceneBuildNumber() < 0)
      world.boot(kGameplay);
    else {
      world.requestSceneLoad(kGameplay);
      tick();
    }
  }
  /// Lines of the level flow's guards: a reference it needed was missing.
  std::vector<std::string> skipped() {
    std::vector<std::string> out;
    for (const auto& l : world.log().lines())
      if (l.text.ends_with(", step skipped")) out.push_back(l.text);
    return out;
  }
  SceneObject& hud(const std::string& path) {
    Transform* t = UIHandler::manager->object().transform().findChild(path);
    if (!t) throw std::runtime_error("no HUD/" + path);
    return t->object();
  }
  void click(const std::string& path) {
    Button* b = hud(path).getComponent<Button>();
    ASSERT_NE(b, nullptr) << path;
    b->onClick.invoke();
  }
};

TEST_F(GameplayScene, EveryLevelStartsWithItsHudAndVehicleWired) {
  ASSERT_GT(world.sceneCount(), kGameplay);
  for (int level = 0; level < gameLevelCount(); ++level) {
    load(level, level);
    tick(3);
    SCOPED_TRACE(testing::Message() << "level " << level);
    ASSERT_TRUE(UIHandler::manager);
    EXPECT_EQ(world.activeSceneName(), "Gameplay");
    EXPECT_TRUE(hud("Objective").activeSelf());
    EXPECT_EQ(UIHandler::time,
              static_cast<float>(GameConstants::Timer[static_cast<std::size_t>(level)]));
    EXPECT_TRUE(GameController::instance) << "the level's first vehicle carries a GameController";
    for (const auto& line : skipped()) ADD_FAILURE() << line;
    world.log().clear();
  }
}

TEST_F(GameplayScene, ALevelBeyondTheTableIsOneErrorLineAndNothingToPlay) {
  for (const int level : {-1, gameLevelCount(), 1000}) {
    SCOPED_TRACE(level);
    const std::uint64_t before = world.log().errorCount();
    load(level, 3);
    tick(30);
    EXPECT_EQ(world.activeSceneName(), "Gameplay");
    EXPECT_EQ(world.log().errorCount(), before + 1);
    EXPECT_TRUE(world.log().contains("GamePlay: level " + std::to_string(level) +
                                     " is not one of the " + std::to_string(gameLevelCount()) +
                                     " levels of the scene; nothing to play"));
  }
}

TEST_F(GameplayScene, TheObjectivePanelShowsTheWholeMissionWhetherTimeRunsOrNot) {
  struct Case {
    int level, levels;
    bool timeStill;
  };
  // The first play and level 7 start with game time standing still behind the panel.
  for (const Case c : {Case{0, 0, true}, Case{7, 7, true}, Case{7, 9, true}, Case{3, 3, false},
                       Case{10, 12, false}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " with Levels " << c.levels);
    load(c.level, c.levels);
    tick();
    EXPECT_EQ(world.timeScale(), c.timeStill ? 0.0f : 1.0f);
    const std::string mission =
        GameConstants::MissionStatement.at(static_cast<std::size_t>(c.level));
    Text* statement = hud("Objective/Statement").getComponent<Text>();
    ASSERT_NE(statement, nullptr);
    // Typed from its first letters on...
    EXPECT_LT(statement->text().size(), mission.size());
    EXPECT_TRUE(mission.starts_with(statement->text()));
    // ...and read in full within a second and a half, the panel still up.
    tick(frames(1.5));
    EXPECT_TRUE(hud("Objective").activeInHierarchy());
    EXPECT_EQ(statement->text(), mission);
  }
}

TEST_F(GameplayScene, OnePressOfAShownRestartRestartsTheLevel) {
  // Every page that offers RESTART, reached as the level flow reaches it; the press goes
  // through the pointer at the button's centre, as a player's would.
  struct Case {
    const char* state;
    std::function<void()> reach;
    const char* restart;
  };
  const Case cases[] = {
      {"paused", [this] { click("PauseButton"); }, "Pause/Restart"},
      {"completed", [] { UIHandler::manager->Func_Complete(); }, "Complete/Restart"},
      {"health offer ran out",
       [this] {
         UIHandler::manager->Health_Fail();
         tick(frames(9.0));
       },
       "Fail/FinalPage/Restart"},
      {"health offer declined",
       [this] {
         UIHandler::manager->Health_Fail();
         tick();
         click("HealthFail/NoThanks");
       },
       "Fail/FinalPage/Restart"},
      {"time-out offer ran out",
       [this] {
         UIHandler::manager->Time_Fail();
         tick(frames(7.0));
       },
       "Fail/FinalPage/Restart"},
  };
  world.beginConstruction();
  world.createObject("AdsManager").addComponent<AdsManager>();
  world.endConstruction();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    load(14, 14);
    tick();
    click("Objective/OK");
    tick(frames(1.0));
    c.reach();
    tickGame();  // an outcome's interstitial holds the game first
    SceneObject& restart = hud(c.restart);
    ASSERT_TRUE(restart.activeInHierarchy());
    const Ref<UIHandler> before = UIHandler::manager;
    ui::click(restart);
    tickGame(2);
    EXPECT_FALSE(before) << "the level was not loaded again";
    ASSERT_TRUE(UIHandler::manager);
    EXPECT_TRUE(hud("Objective").activeInHierarchy());
    EXPECT_FALSE(hud("Fail").activeInHierarchy());
    EXPECT_FALSE(hud("HealthFail").activeInHierarchy());
  }
}

TEST_F(GameplayScene, TheKeysDoWhatTheHudsButtonsAndSlidersDo) {
  world.beginConstruction();
  world.createObject("AdsManager").addComponent<AdsManager>();
  world.endConstruction();
  auto& input = world.service<InputState>();
  auto pressPause = [&] {
    input.pausePressed = true;
    tick();
    input.pausePressed = false;
    tick();
  };
  load(3, 3);
  tick();
  // P pauses and resumes as the pause and resume buttons do (the pause button also
  // counts towards the paced interstitial), also with the objective panel up.
  pressPause();
  EXPECT_TRUE(hud("Pause").activeSelf());
  EXPECT_EQ(world.timeScale(), 0.0f);
  EXPECT_EQ(PrimaryAds::PauseOrCompleteAd, 1);
  pressPause();
  EXPECT_FALSE(hud("Pause").activeSelf());
  EXPECT_EQ(world.timeScale(), 1.0f);
  EXPECT_EQ(PrimaryAds::PauseOrCompleteAd, 1) << "resuming is no pause";
  click("Objective/OK");
  tick();
  // The drill key holds the DRILL button.
  input.drillHeld = true;
  tick();
  EXPECT_TRUE(Drilling::isDrilling);
  input.drillHeld = false;
  tick();
  EXPECT_FALSE(Drilling::isDrilling);
  // R/F move the boom: held down, the arm goes back against its creep.
  Slider* boom = hud("Excav/Arms/ExcavMain").getComponent<Slider>();
  ASSERT_NE(boom, nullptr);
  tick(frames(1.0));
  const float crept = boom->value();
  input.armKeys[0] = -1.0f;
  tick(frames(0.5));
  input.armKeys[0] = 0.0f;
  EXPECT_LT(boom->value(), crept - 0.3f);
  EXPECT_TRUE(SliderKeys::panelShown());
  // Level 13's BUCKET button answers its key.
  load(13, 13);
  tick();
  click("Objective/OK");
  tick();
  EXPECT_FALSE(hud("Excav/BucketPage").activeSelf());
  input.bucketPressed = true;
  tick();
  input.bucketPressed = false;
  EXPECT_TRUE(hud("Excav/BucketPage").activeSelf());
  // A level without a machine panel leaves the right stick to the camera.
  load(0, 1);
  tick();
  EXPECT_FALSE(SliderKeys::panelShown());
}

TEST_F(GameplayScene, EachDrivingSchemeShowsItsControlsAndTheyDrive) {
  auto& ui = UiSystem::current();
  // The steering wheel: shown instead of the arrows, turned by a dragging finger.
  world.prefs().setInt(keys::kControls, 1);
  load(14, 14);
  tick();
  click("Objective/OK");
  tick();
  EXPECT_TRUE(hud("Drive/WheelControls").activeInHierarchy());
  EXPECT_FALSE(hud("Drive/Touch").activeInHierarchy());
  const ui::Rect wheel = ui::rectOf(hud("Drive/WheelControls/Wheel"));
  const Vec2 c = wheel.center();
  const float r = 0.4f * wheel.size().x;
  ui.pointerDown(3, {c.x, c.y + r});  // twelve o'clock
  tick();
  for (int deg = 10; deg <= 90; deg += 10) {
    const float a = glm::radians(static_cast<float>(deg));
    ui.pointerMove(3, {c.x + r * std::sin(a), c.y + r * std::cos(a)});
    tick();
  }
  EXPECT_NEAR(playerDrivingInput(world).steering, 1.0f, 1e-3f) << "a quarter turn: full right";
  ui.pointerUp(3, {c.x + r, c.y});
  tick(frames(0.5));
  EXPECT_EQ(playerDrivingInput(world).steering, 0.0f) << "let go, it springs back";
  // The pedals are kept.
  ui.press(hud("Drive/WheelControls/Accelerate"));
  tick();
  EXPECT_EQ(playerDrivingInput(world).throttle, 1.0f);
  ui.release(hud("Drive/WheelControls/Accelerate"));
  // Back to the buttons from the pause panel: the arrows steer again.
  click("PauseButton");
  click("Pause/TouchChoice");
  click("Pause/Resume");
  tick();
  EXPECT_TRUE(hud("Drive/Touch").activeInHierarchy());
  EXPECT_FALSE(hud("Drive/WheelControls").activeInHierarchy());
  ui.press(hud("Drive/Touch/Left"));
  tick();
  EXPECT_EQ(playerDrivingInput(world).steering, -1.0f);
}

TEST_F(GameplayScene, TheHudButtonsReachUIHandler) {
  // The main menu would have left the surviving ads manager.
  world.beginConstruction();
  world.createObject("AdsManager").addComponent<AdsManager>();
  world.endConstruction();
  load(3, 3);
  tick();
  EXPECT_TRUE(hud("Excav").activeSelf());
  click("Objective/OK");
  EXPECT_FALSE(hud("Objective").activeSelf());
  tick(60);
  ASSERT_TRUE(UIHandler::manager->timerVal);
  EXPECT_EQ(UIHandler::manager->timerVal->text(), "02:59");
  click("PauseButton");
  EXPECT_TRUE(hud("Pause").activeSelf());
  EXPECT_EQ(world.timeScale(), 0.0f);
  click("Pause/WheelChoice");
  EXPECT_EQ(world.prefs().getInt(keys::kControls), 1);
  EXPECT_EQ(VehicleSettings::instance()->mobileControllerType, 2);
  click("Pause/Resume");
  EXPECT_FALSE(hud("Pause").activeSelf());
  EXPECT_EQ(world.timeScale(), 1.0f);
  UIHandler::manager->Func_Complete();
  EXPECT_TRUE(hud("Complete").activeSelf());
  EXPECT_EQ(world.prefs().getInt(keys::kLevels), 4);
  click("Complete/Next");
  tickGame();  // after Func_Complete's interstitial, the frame that loads the selection
  EXPECT_EQ(world.activeSceneName(), "LevelSelection");
  for (const auto& line : skipped()) ADD_FAILURE() << line;
}

struct LevelCase {
  int level;
  int completed;  ///< "Levels" in the preference store
};

/// The world as the game prepares it, on one level with some levels completed.
class GameplaySceneFile : public SceneTest, public ::testing::WithParamInterface<LevelCase> {
 protected:
  void SetUp() override { prepareGame(world); }
};

TEST_P(GameplaySceneFile, BootsOnTheChosenLevelWithTheStructureGamePlayNeeds) {
  const auto [level, completed] = GetParam();
  world.prefs().setInt(keys::kLevels, completed);
  GameConstants::CurrentLevel = level;
  world.boot(2);
  tick(10);
  ASSERT_TRUE(GamePlay::manager);
  ASSERT_EQ(GamePlay::manager->Levels.size(), gameLevels().size());
  for (int k = 0; k < gameLevelCount(); ++k) {
    SCOPED_TRACE(k);
    SceneObject& root = at("/Level" + std::to_string(k));
    EXPECT_EQ(GamePlay::manager->Levels[static_cast<std::size_t>(k)].get(), &root.transform());
    EXPECT_EQ(root.activeSelf(), k == level);
  }
  // The minimap follows the level's first machine, a vehicle with its controller. On the
  // first play the loader points it at the later plays' truck, which is not in play; the
  // first-play section's map takes it over to its own truck.
  const std::map<int, std::string> firstMachine = {
      {0, completed == 0 ? "/Level0/FirstPlay/Truck" : "/Level0/Replay/Truck"},
      {3, "/Level3/Excavator"},
      {5, "/Level5/Dumper"},
      {9, "/Level9/Section/Truck"},
      {14, "/Level14/Excavator"}};
  Transform* expected = &at(firstMachine.at(level)).transform();
  EXPECT_EQ(Minimap::instance().playerTransform.get(), expected);
  EXPECT_NE(expected->object().getComponent<GameController>(), nullptr);
  EXPECT_NE(expected->object().getComponent<VehicleController>(), nullptr);
  EXPECT_TRUE(at("/HUD/Objective").activeSelf());  // the HUD shows the mission first
  for (const char* panel :
       {"Complete", "Fail", "Pause", "RateUs", "TimeFail", "HealthFail", "DumperInst"}) {
    SCOPED_TRACE(panel);
    EXPECT_FALSE(at(std::string("/HUD/") + panel).activeSelf());
  }
  EXPECT_THAT((std::vector<std::string>{at("/HUD/Fail").transform().child(0).object().name(),
                                        at("/HUD/Fail").transform().child(1).object().name(),
                                        at("/HUD/Fail").transform().child(2).object().name()}),
              ElementsAre("FinalPage", "SkipOffer", "NoVideo"));
  EXPECT_NE(at("/HUD/Timer").getComponent<Text>(), nullptr);
  EXPECT_EQ(at("/HUD/Objective/Statement").getComponent<Text>()->text().substr(0, 1),
            GameConstants::MissionStatement[static_cast<std::size_t>(level)].substr(0, 1));
  EXPECT_EQ(at("/HUD/HealthBar/Fill").getComponent<Image>()->fillMethod,
            Image::FillMethod::Horizontal);
  EXPECT_EQ(world.log().errorCount(), 0u);
  EXPECT_EQ(at("/LevelCompleteSound").getComponent<AudioSource>()->clip->name, "complete");
}

INSTANTIATE_TEST_SUITE_P(Levels, GameplaySceneFile,
                         ::testing::Values(LevelCase{0, 0}, LevelCase{0, 3}, LevelCase{3, 0},
                                           LevelCase{5, 7}, LevelCase{9, 10}, LevelCase{14, 14}));

}  // namespace
}  // namespace quarry::test
