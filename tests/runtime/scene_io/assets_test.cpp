// The game's own data files: build order, the three scenes (the gameplay scene on any
// level), animator controllers, audio clips, and checking a whole folder.

#include <filesystem>
#include <fstream>
#include <map>

#include <gmock/gmock.h>

#include "app/game_run.h"
#include "level/game_controller.h"
#include "level/game_play.h"
#include "platform/minimap.h"
#include "platform/vehicle.h"
#include "runtime/scene_io/assets.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/scene_fixture.h"

namespace quarry::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::filesystem::path kAssets = QUARRY_SOURCE_DIR "/assets";

/// The world as the game prepares it: physics, settings, the scenes of the build order.
class GameAssets : public SceneTest {
 protected:
  void SetUp() override {
    app::Options options;
    options.headless = true;
    options.assetsDir = kAssets.string();
    std::string error;
    ASSERT_TRUE(app::prepareWorld(world, options, error)) << error;
  }
};

TEST_F(GameAssets, BuildOrderComesFromBuildJson) {
  ASSERT_EQ(world.sceneCount(), 3);
  const auto& order = world.service<Assets>().loadBuildOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0].name, "MainMenu");
  EXPECT_EQ(order[1].name, "LevelSelection");
  EXPECT_EQ(order[2].name, "Gameplay");
  world.boot(2);
  EXPECT_EQ(world.activeSceneName(), "Gameplay");
  EXPECT_TRUE(world.service<Assets>().tagDeclared("Drill2"));
  EXPECT_TRUE(findAllWithTag("CS").empty());
  EXPECT_FALSE(logged("undeclared tag"));
}

TEST_F(GameAssets, MainMenuBootsAndRuns) {
  world.boot(0);
  tick(600);
  EXPECT_EQ(at("/MenuCanvas/Title").getComponent<Text>()->text(), "QUARRY");
  for (const char* b : {"Play", "Exit", "More", "Rate", "SoundOn", "SoundOff"}) {
    SCOPED_TRACE(b);
    SceneObject& o = at(std::string("/MenuCanvas/") + b);
    EXPECT_NE(o.getComponent<Button>(), nullptr);
    EXPECT_NE(o.getComponent<UIRect>(), nullptr);
  }
  EXPECT_EQ(at("/MenuCanvas/Play/Label").getComponent<Text>()->text(), "PLAY");
  EXPECT_EQ(world.log().errorCount(), 0u);
  EXPECT_EQ(world.log().warningCount(), 0u);
}

TEST_F(GameAssets, LevelSelectionHasFifteenTilesWithLocksAndAHiddenLoadingScreen) {
  world.boot(1);
  tick();
  Transform& grid = at("/SelectionCanvas/Grid").transform();
  ASSERT_EQ(grid.childCount(), 15);
  for (int k = 0; k < 15; ++k) {
    SCOPED_TRACE(k);
    SceneObject& tile = grid.child(k).object();
    EXPECT_EQ(tile.name(), "Level" + std::to_string(k));
    EXPECT_NE(tile.getComponent<Button>(), nullptr);
    EXPECT_EQ(tile.transform().child(0).object().name(), "Lock");
    EXPECT_EQ(tile.transform().findChild("Number")->object().getComponent<Text>()->text(),
              std::to_string(k + 1));
  }
  EXPECT_FALSE(at("/SelectionCanvas/Loading").activeSelf());
  EXPECT_NE(at("/SelectionCanvas/Back").getComponent<Button>(), nullptr);
}

struct LevelCase {
  int level;
  int completed;  ///< "Levels" in the preference store
};

class GameplayScene : public GameAssets, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(GameplayScene, BootsOnTheChosenLevelWithTheStructureGamePlayNeeds) {
  const auto [level, completed] = GetParam();
  world.prefs().setInt(keys::kLevels, completed);
  GameConstants::CurrentLevel = level;
  world.boot(2);
  tick(10);
  ASSERT_TRUE(GamePlay::manager);
  ASSERT_EQ(GamePlay::manager->Levels.size(), 15u);
  for (int k = 0; k < 15; ++k) {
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

INSTANTIATE_TEST_SUITE_P(Levels, GameplayScene,
                         ::testing::Values(LevelCase{0, 0}, LevelCase{0, 3}, LevelCase{3, 0},
                                           LevelCase{5, 7}, LevelCase{9, 10}, LevelCase{14, 14}));

TEST(GameAssetFiles, AnimatorControllerAndAudioClipsReadAsWritten) {
  World world;
  Assets& a = world.service<Assets>();
  a.open(kAssets);
  const AnimatorController& c = a.controller("excavator_stick");
  ASSERT_EQ(c.layers.size(), 1u);
  const AnimatorState& driller =
      c.layers[0].states[static_cast<std::size_t>(c.layers[0].defaultState)];
  EXPECT_EQ(driller.name, "Driller");
  ASSERT_GE(driller.clip, 0);
  const AnimationClip& clip = c.clips[static_cast<std::size_t>(driller.clip)];
  EXPECT_EQ(clip.name, "DrillerClip");
  EXPECT_FLOAT_EQ(clip.length, 2.0f);
  ASSERT_EQ(clip.tracks.size(), 1u);
  EXPECT_EQ(clip.tracks[0].path, "");
  EXPECT_FALSE(clip.tracks[0].animatesPosition);
  EXPECT_TRUE(clip.tracks[0].animatesRotation);
  EXPECT_EQ(clip.tracks[0].keys[1].rotation, Vec3(30, 0, 0));
  EXPECT_FLOAT_EQ(a.clip("drill").length, 0.35f);
  EXPECT_EQ(a.clip("drill").synth, "drill");
}

TEST(GameAssetFiles, BrokenControllersAndClipListsAreRefusedWithTheirPosition) {
  World world;
  Assets& a = world.service<Assets>();
  a.open(kAssets);
  a.setFileText("animators/arm.json", R"({"clips": [{"name": "Up", "length": 1}],
    "layers": [{"name": "Base", "states": [{"name": "S", "clip": "Down"}]}]})");
  std::string error;
  try {
    a.controller("arm");
  } catch (const scene_io::LoadError& e) {
    error = e.what();
  }
  EXPECT_EQ(
      error,
      "animators/arm.json:2:66: $.layers[0].states[0].clip: no clip \"Down\" in this controller");
  a.setFileText("audio.json", R"({"clips": [{"name": "a", "length": 0}]})");
  error.clear();
  try {
    a.clip("a");
  } catch (const scene_io::LoadError& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "audio.json:1:36: $.clips[0].length: expected a length above 0");
}

// [SECTION] Checking a folder

class CheckScenes : public ::testing::Test {
 protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("quarry_check_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::copy(kAssets, dir, std::filesystem::copy_options::recursive);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(CheckScenes, TheGameAssetsPass) {
  const Assets::CheckReport r = Assets::checkAll(kAssets);
  EXPECT_THAT(r.errors, ::testing::IsEmpty());
  EXPECT_EQ(r.scenes, 3);
  EXPECT_EQ(r.templates, 27);   // 15 levels, 10 machines, the debris puff, the settings screen
  EXPECT_EQ(r.controllers, 9);  // 7 arm parts, the bucket's own stick and claw
  EXPECT_EQ(r.clipLists, 1);
}

TEST_F(CheckScenes, EachBrokenFileIsReportedOnceOnOneLine) {
  write("templates/fx/debris.json",
        R"({"root": {"name": "Debris", "components": [{"type": "Imag"}]}})");
  write("scenes/levels/level07.json", R"({"root": {"name": "Level7", "active": no}})");
  const Assets::CheckReport r = Assets::checkAll(dir);
  // The debris is used by several machines too: the same message, reported once.
  EXPECT_THAT(r.errors,
              ::testing::UnorderedElementsAre(
                  "scenes/levels/level07.json:1:39: $.root.active: bad JSON: expected a value",
                  "templates/fx/debris.json:1:53: $.root.components[0].type: unknown component "
                  "type \"Imag\""));
  EXPECT_EQ(app::checkScenes(dir), 1);
  EXPECT_EQ(app::checkScenes(kAssets), 0);
}

TEST_F(CheckScenes, ASceneMissingFromTheBuildOrderIsReported) {
  std::filesystem::remove(dir / "scenes/level_selection.json");
  const Assets::CheckReport r = Assets::checkAll(dir);
  EXPECT_THAT(
      r.errors,
      ElementsAre("build.json:4:52: $.scenes[1].file: no scene file scenes/level_selection.json"));
  World world;
  std::string error;
  EXPECT_FALSE(app::registerScenes(world, dir, error));
  EXPECT_EQ(error, r.errors.at(0));
  EXPECT_EQ(world.sceneCount(), 0);
}

TEST_F(CheckScenes, ABrokenBuildOrderIsOneErrorNotOnePerTaggedObject) {
  write("build.json", R"({"scenes": [], "tags": ["W", 3]})");
  const Assets::CheckReport r = Assets::checkAll(dir);
  EXPECT_THAT(r.errors,
              ElementsAre("build.json:1:30: $.tags[1]: expected a string, found a number"));
}

TEST(AssetsFolder, TheFlagWinsOverTheDataBesideTheExecutable) {
  app::Options o;
  // From the build tree: build/share/quarry, the link to the source tree's assets.
  // (Compared by real path: the web build's file system under node has no file identities.)
  EXPECT_EQ(std::filesystem::canonical(app::assetsDir(o)), std::filesystem::canonical(kAssets))
      << app::assetsDir(o);
  o.assetsDir = "/elsewhere/assets";
  EXPECT_EQ(app::assetsDir(o), std::filesystem::path("/elsewhere/assets"));
}

}  // namespace
}  // namespace quarry::test
