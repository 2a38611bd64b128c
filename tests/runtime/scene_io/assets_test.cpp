// The game's own data files: build order, the three scenes (the gameplay scene on any
// level), animator controllers, audio clips, and checking a whole folder.

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "app/game_run.h"
#include "level/game_play.h"
#include "platform/minimap.h"
#include "runtime/scene_io/assets.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/scene_fixture.h"

namespace quarry::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::filesystem::path kAssets = QUARRY_SOURCE_DIR "/assets";

/// The world as the game prepares it (physics, settings, scenes, UI) on the game's assets.
class GameAssets : public SceneTest {
 protected:
  void SetUp() override {
    app::Options options;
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

/// Error lines of the run's log.
std::vector<std::string> errorsIn(World& world) {
  std::vector<std::string> out;
  for (const auto& l : world.log().lines())
    if (l.level == LogBuffer::Level::Error) out.push_back(l.text);
  return out;
}

TEST_F(GameAssets, MainMenuBootsAndRunsTenSecondsWithoutErrors) {
  world.boot(0);
  tick(600);
  EXPECT_EQ(world.activeSceneBuildNumber(), 0);
  EXPECT_THAT(errorsIn(world), ::testing::IsEmpty());
  int buttons = 0;
  for (SceneObject* o : world.objects()) buttons += o->getComponent<Button>() ? 1 : 0;
  EXPECT_GE(buttons, 5);  // play, exit, more, rate, sound on / off
}

TEST_F(GameAssets, LevelSelectionHasFifteenLevelButtonsWithALockAsChildZero) {
  world.boot(1);
  tick();
  int tiles = 0;
  for (SceneObject* o : world.objects()) {
    const Transform& t = o->transform();
    if (o->getComponent<Button>() && t.childCount() > 0 && t.child(0).object().name() == "Lock") ++tiles;
  }
  EXPECT_EQ(tiles, 15);
  bool hiddenLoading = false;
  for (SceneObject* o : world.objects()) hiddenLoading |= o->name() == "Loading" && !o->activeSelf();
  EXPECT_TRUE(hiddenLoading);
  EXPECT_THAT(errorsIn(world), ::testing::IsEmpty());
}

struct LevelCase {
  int level;
  int completed;  ///< "Levels" in the preference store
};

class GameplayScene : public GameAssets, public ::testing::WithParamInterface<LevelCase> {};

// The structure GamePlay needs under the level roots, for any level and either section of level 0.
TEST_P(GameplayScene, BootsOnTheChosenLevelWithTheStructureGamePlayNeeds) {
  const auto [level, completed] = GetParam();
  world.prefs().setInt(keys::kLevels, completed);
  GameConstants::CurrentLevel = level;
  world.boot(2);
  tick(10);
  EXPECT_EQ(scenes::activeName(), "Gameplay");
  ASSERT_TRUE(GamePlay::manager);
  const auto& roots = GamePlay::manager->Levels;
  ASSERT_GE(roots.size(), 15u);
  for (std::size_t k = 0; k < 15; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(roots[k]);
    EXPECT_EQ(roots[k]->object().activeSelf(), static_cast<int>(k) == level);
    EXPECT_GE(roots[k]->childCount(), 1);
  }
  const Transform& root = *roots[static_cast<std::size_t>(level)];
  const Transform& section = level == 0 ? root.child(1) : level == 9 ? root.child(0) : root;
  ASSERT_GE(section.childCount(), 1);
  EXPECT_EQ(Minimap::instance().playerTransform.get(), &section.child(0));
  if (level == 0) {
    EXPECT_EQ(root.child(0).object().activeSelf(), completed == 0);
    EXPECT_EQ(root.child(1).object().activeSelf(), completed != 0);
  }
  for (const char* name : {"LevelCompleteSound", "LevelFailSound"}) {
    SCOPED_TRACE(name);
    SceneObject* o = nullptr;
    for (SceneObject* c : world.objects())
      if (c->name() == name) o = c;
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->getComponent<AudioSource>(), nullptr);
  }
  EXPECT_THAT(errorsIn(world), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Levels, GameplayScene,
                         ::testing::Values(LevelCase{0, 0}, LevelCase{0, 3}, LevelCase{3, 4}, LevelCase{5, 7},
                                           LevelCase{9, 10}, LevelCase{14, 14}));

TEST(AssetFiles, AnimatorControllerAndAudioClipsReadAsWritten) {
  World world;
  Assets& a = world.service<Assets>();
  a.open(kAssets);
  a.setFileText("animators/arm.json", R"({
    "clips": [
      {"name": "Lift", "length": 2.5, "loop": true, "tracks": [
        {"path": "Boom/Stick", "keys": [{"t": 0, "rot": [0, 0, 0]}, {"t": 2.5, "rot": [60, 0, 0]}]},
        {"path": "", "keys": [{"t": 0, "pos": [0, 1, 0]}]}]}],
    "layers": [
      {"name": "Base", "states": [{"name": "Idle"}, {"name": "Driller", "clip": "Lift", "speed": 0}], "default": "Driller"}]})");
  a.setFileText("audio.json", R"({"clips": [{"name": "drill", "length": 0.6, "synth": "drill"}, {"name": "hum", "length": 2}]})");
  const AnimatorController& c = a.controller("arm");
  EXPECT_EQ(c.name, "arm");
  ASSERT_EQ(c.layers.size(), 1u);
  const AnimatorLayer& layer = c.layers[0];
  EXPECT_EQ(layer.defaultState, 1);
  EXPECT_EQ(layer.states[0].clip, -1);
  EXPECT_EQ(layer.states[1].clip, 0);
  EXPECT_FLOAT_EQ(layer.states[1].speed, 0.0f);
  const AnimationClip& clip = c.clips[0];
  EXPECT_FLOAT_EQ(clip.length, 2.5f);
  EXPECT_TRUE(clip.loop);
  ASSERT_EQ(clip.tracks.size(), 2u);
  EXPECT_EQ(clip.tracks[0].path, "Boom/Stick");
  EXPECT_FALSE(clip.tracks[0].animatesPosition);
  EXPECT_TRUE(clip.tracks[0].animatesRotation);
  EXPECT_EQ(clip.tracks[0].keys[1].rotation, Vec3(60, 0, 0));
  EXPECT_TRUE(clip.tracks[1].animatesPosition);
  EXPECT_FALSE(clip.tracks[1].animatesRotation);
  EXPECT_FLOAT_EQ(a.clip("drill").length, 0.6f);
  EXPECT_EQ(a.clip("drill").synth, "drill");
  EXPECT_EQ(a.clip("hum").synth, "");
}

TEST(AssetFiles, BrokenControllersAndClipListsAreRefusedWithTheirPosition) {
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
  EXPECT_EQ(error, "animators/arm.json:2:66: $.layers[0].states[0].clip: no clip \"Down\" in this controller");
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
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("quarry_check_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
  EXPECT_GE(r.templates, 15);  // the level files at least
  EXPECT_EQ(r.clipLists, 1);
}

TEST_F(CheckScenes, EachBrokenFileIsReportedOnceOnOneLine) {
  write("templates/zz_panel.json", R"({"root": {"name": "Panel", "components": [{"type": "Imag"}]}})");
  write("scenes/zz_extra.json", R"({"objects": [{"template": "templates/zz_panel"}]})");
  write("scenes/levels/level07.json", R"({"root": {"name": "Level7", "active": no}})");
  const Assets::CheckReport r = Assets::checkAll(dir);
  // The panel is read for the extra scene too: the same message, reported once. The
  // gameplay scene places level07 and fails with the level's own message.
  EXPECT_THAT(r.errors,
              ElementsAre("scenes/levels/level07.json:1:39: $.root.active: bad JSON: expected a value",
                          "templates/zz_panel.json:1:52: $.root.components[0].type: unknown component type \"Imag\""));
  EXPECT_EQ(app::checkScenes(dir), 1);
  EXPECT_EQ(app::checkScenes(kAssets), 0);
}

TEST_F(CheckScenes, ASceneMissingFromTheBuildOrderIsReported) {
  std::filesystem::remove(dir / "scenes/level_selection.json");
  const Assets::CheckReport r = Assets::checkAll(dir);
  EXPECT_THAT(r.errors, ElementsAre("build.json:4:52: $.scenes[1].file: no scene file scenes/level_selection.json"));
  World world;
  std::string error;
  EXPECT_FALSE(app::registerScenes(world, dir, error));
  EXPECT_EQ(error, r.errors.at(0));
  EXPECT_EQ(world.sceneCount(), 0);
}

TEST_F(CheckScenes, ABrokenBuildOrderIsOneErrorNotOnePerTaggedObject) {
  write("build.json", R"({"scenes": [], "tags": ["W", 3]})");
  const Assets::CheckReport r = Assets::checkAll(dir);
  EXPECT_THAT(r.errors, ElementsAre("build.json:1:30: $.tags[1]: expected a string, found a number"));
}

TEST(AssetsFolder, TheFlagWinsOverTheSourceTree) {
  app::Options o;
  EXPECT_EQ(app::assetsDir(o), kAssets);
  o.assetsDir = "/elsewhere/assets";
  EXPECT_EQ(app::assetsDir(o), std::filesystem::path("/elsewhere/assets"));
}

}  // namespace
}  // namespace quarry::test
