// SPDX-License-Identifier: MIT
// Reading an assets folder: the build order, animator controllers, audio clips, and
// checking a whole folder. (What the game's scenes hold is tested with the game:
// tests/menus/menu_scenes_test.cpp, tests/level/gameplay_scene_test.cpp.)

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <gmock/gmock.h>

#include "app/check_scenes.h"
#include "app/game_run.h"
#include "level/game_controller.h"
#include "level/game_play.h"
#include "platform/minimap.h"
#include "platform/vehicle.h"
#include "runtime/scene_io/assets.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/level_table.h"
#include "support/scene_fixture.h"
#include "support/scratch_dir.h"

namespace quarry::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Reads the game's real assets folder by three routes, a world prepared as for play, a bare Assets
// object and the check of a whole folder, and compares what comes out. Tests that need broken
// input either hand replacement text to Assets or edit a scratch copy, so the source folder stays
// as it is. Load errors are compared as whole strings of file, line, column, JSON path and
// message, so a shifted position fails a test just as a changed wording does.
const std::filesystem::path kAssets = QUARRY_SOURCE_DIR "/assets";

/// The world as the game prepares it: physics, settings, the scenes of the build order.
class GameAssets : public SceneTest {
 protected:
  void SetUp() override {
    app::RunPlan plan;
    plan.data = kAssets.string();
    std::string error;
    ASSERT_TRUE(app::prepareWorld(world, plan, error)) << error;
  }
};

TEST_F(GameAssets, BuildOrderComesFromBuildJson) {
  ASSERT_EQ(world.sceneCount(), 3);
  const auto& order = world.service<Assets>().loadBuildOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0].name, "MainMenu");
  EXPECT_EQ(order[1].name, "LevelSelection");
  EXPECT_EQ(order[2].name, "Gameplay");
  // The world numbers its scenes as build.json lists them: booting 2 brings up the entry at
  // order[2].
  world.boot(2);
  EXPECT_EQ(world.activeSceneName(), "Gameplay");
  EXPECT_TRUE(world.service<Assets>().tagDeclared("Drill2"));
  // An empty result looks the same for a declared tag that no object carries and for an undeclared
  // one; the log check after it tells them apart.
  EXPECT_TRUE(findAllWithTag("CS").empty());
  EXPECT_FALSE(logged("undeclared tag"));
}

TEST(GameAssetFiles, AnimatorControllerAndAudioClipsReadAsWritten) {
  World world;
  Assets& a = world.service<Assets>();
  a.open(kAssets);
  const AnimatorController& c = a.controller("excavator_stick");
  ASSERT_EQ(c.layers.size(), 1u);
  // defaultState is an index into the layer's own states, while a state's clip is an index into
  // the controller's shared clip list.
  const AnimatorState& driller =
      c.layers[0].states[static_cast<std::size_t>(c.layers[0].defaultState)];
  EXPECT_EQ(driller.name, "Driller");
  // Must stop the test before the cast below, which would turn a negative index into a huge one.
  ASSERT_GE(driller.clip, 0);
  const AnimationClip& clip = c.clips[static_cast<std::size_t>(driller.clip)];
  EXPECT_EQ(clip.name, "DrillerClip");
  EXPECT_FLOAT_EQ(clip.length, 2.0f);
  ASSERT_EQ(clip.tracks.size(), 1u);
  EXPECT_EQ(clip.tracks[0].path, "");
  EXPECT_FALSE(clip.tracks[0].animatesPosition);
  EXPECT_TRUE(clip.tracks[0].animatesRotation);
  EXPECT_EQ(clip.tracks[0].keys[1].rotation, Vec3(28, 0, 0));
  EXPECT_FLOAT_EQ(a.clip("drill").length, 0.35f);
  EXPECT_EQ(a.clip("drill").synth, "drill");
}

/// A scene as a run reads it against the same scene as a check reads it: the same tree of
/// objects, components, values and links, and none of the places the check keeps for its
/// messages (what building does not report).
void expectSameButPlaceless(const scene_io::ObjectBlueprint& run,
                            const scene_io::ObjectBlueprint& check, int& values) {
  SCOPED_TRACE(check.pathName());
  // A failed ASSERT returns from this call only, so a mismatch ends the comparison of one object
  // and its children while the caller goes on to the next.
  ASSERT_EQ(run.name, check.name);
  EXPECT_EQ(run.tag, check.tag);
  EXPECT_EQ(run.active, check.active);
  EXPECT_EQ(run.position, check.position);
  EXPECT_EQ(run.rotation, check.rotation);
  EXPECT_EQ(run.scale, check.scale);
  EXPECT_TRUE(run.where.file.empty() && !check.where.file.empty());
  // Sizes are settled before the loops, which use one index for both sides.
  ASSERT_EQ(run.components.size(), check.components.size());
  // Held in a std::function because the lambda calls itself for nested items and call targets. The
  // last argument says whether the value is a binding, which changes what its path must be.
  std::function<void(const scene_io::ValueBlueprint&, const scene_io::ValueBlueprint&, bool)> same =
      [&](const scene_io::ValueBlueprint& a, const scene_io::ValueBlueprint& b, bool binding) {
        ++values;
        // Reports a difference of type first; std::get on the wrong alternative throws.
        EXPECT_EQ(a.value.v.index(), b.value.v.index());
        if (const auto* s = std::get_if<std::string>(&b.value.v)) {
          EXPECT_EQ(std::get<std::string>(a.value.v), *s);
        } else if (const auto* d = std::get_if<double>(&b.value.v)) {
          EXPECT_EQ(std::get<double>(a.value.v), *d);
        } else if (const auto* i = std::get_if<long long>(&b.value.v)) {
          EXPECT_EQ(std::get<long long>(a.value.v), *i);
        }
        EXPECT_EQ(a.isReference, b.isReference);
        EXPECT_EQ(a.isNull, b.isNull);
        EXPECT_EQ(a.live, b.live);
        // The two sides point into separately loaded trees, so the pointers can never be equal:
        // first whether a target exists is compared, then its path name.
        ASSERT_EQ(!a.target, !b.target);
        if (b.target) {
          EXPECT_EQ(a.target->pathName(), b.target->pathName());
        }
        // A binding looks its target up again by path; any other resolved link needs none.
        EXPECT_EQ(a.path, binding || !b.target ? b.path : "");
        // A live value keeps its JSON path even in a run; for the others the run's path must be
        // empty.
        EXPECT_TRUE(a.live ? a.where.path == b.where.path : a.where.path.empty());
        ASSERT_EQ(a.items.size(), b.items.size());
        for (std::size_t k = 0; k < a.items.size(); ++k) same(a.items[k], b.items[k], false);
        ASSERT_EQ(a.calls.size(), b.calls.size());
        for (std::size_t k = 0; k < a.calls.size(); ++k) {
          EXPECT_EQ(a.calls[k].op, b.calls[k].op);
          // Call targets are the one place where binding is true, so their path must survive in a
          // run even once the target is resolved.
          same(a.calls[k].target, b.calls[k].target, true);
        }
      };
  for (std::size_t c = 0; c < run.components.size(); ++c) {
    const auto &a = run.components[c], &b = check.components[c];
    ASSERT_EQ(a.type, b.type);
    ASSERT_EQ(a.fields.size(), b.fields.size());
    for (std::size_t f = 0; f < a.fields.size(); ++f) {
      ASSERT_EQ(a.fields[f].desc, b.fields[f].desc);
      same(a.fields[f].value, b.fields[f].value, false);
    }
  }
  ASSERT_EQ(run.children.size(), check.children.size());
  for (std::size_t k = 0; k < run.children.size(); ++k)
    expectSameButPlaceless(*run.children[k], *check.children[k], values);
}

TEST(GameAssetFiles, ARunReadsTheScenesAsACheckDoesButKeepsNoneOfTheirPlaces) {
  Assets check, run;
  check.open(kAssets);
  run.open(kAssets);
  // Set before anything is read, and on this side only; it is the one difference in how the two
  // folders are loaded.
  run.readForARun();
  run.loadBuildOrder();  // (its tags)
  for (const auto& e : check.loadBuildOrder()) {
    SCOPED_TRACE(e.file);
    const auto a = run.scene(e.file), b = check.scene(e.file);
    ASSERT_EQ(a->roots.size(), b->roots.size());
    int values = 0;
    for (std::size_t k = 0; k < a->roots.size(); ++k)
      expectSameButPlaceless(*a->roots[k], *b->roots[k], values);
    // Two empty scenes would match without comparing anything, so each scene must yield a fair
    // number of values. The count runs through all its roots and starts again at 0 for the next
    // scene.
    EXPECT_GT(values, 100);
  }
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
  // Without this the first message would still be here if the second call did not throw.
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
  const ScratchDir scratch{std::string("quarry_check_") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  // Refers into scratch, so it has to be declared after it: members are initialised in the order
  // they are declared.
  const std::filesystem::path& dir = scratch.path();
  void SetUp() override {
    // Each test gets the whole folder, so whatever is reported comes from the file it then breaks
    // or removes.
    std::filesystem::copy(kAssets, dir, std::filesystem::copy_options::recursive);
  }
  // Replaces the whole file and closes it before returning. It creates no folders, so rel has to
  // lie in one that exists.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(CheckScenes, TheGameAssetsPass) {
  const Assets::CheckReport r = Assets::checkAll(kAssets);
  EXPECT_THAT(r.errors, ::testing::IsEmpty());
  EXPECT_EQ(r.scenes, 3);
  // The levels, 11 machines, the debris puff, the settings screen.
  EXPECT_EQ(r.templates, gameLevelCount() + 13);
  EXPECT_EQ(r.controllers, 10);  // 7 arm parts, the bucket's own boom, stick and claw
  EXPECT_EQ(r.clipLists, 1);
}

TEST_F(CheckScenes, EachBrokenFileIsReportedOnceOnOneLine) {
  write("templates/fx/debris.json",
        R"({"root": {"name": "Debris", "components": [{"type": "Imag"}]}})");
  // A bare no is not a JSON value, so this file fails as syntax, while the debris above parses and
  // fails on its component type.
  write("scenes/levels/level07.json", R"({"root": {"name": "Level7", "active": no}})");
  const Assets::CheckReport r = Assets::checkAll(dir);
  // The debris is used by several machines too: the same message, reported once.
  EXPECT_THAT(r.errors,
              ::testing::UnorderedElementsAre(
                  "scenes/levels/level07.json:1:39: $.root.active: bad JSON: expected a value",
                  "templates/fx/debris.json:1:53: $.root.components[0].type: unknown component "
                  "type \"Imag\""));
  // A status and not a count: the two errors above still give 1.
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
  // Registering stops with the very message the check gives, and leaves no scene behind although
  // two of the three files are still there.
  EXPECT_FALSE(app::registerScenes(world, dir, error));
  EXPECT_EQ(error, r.errors.at(0));
  EXPECT_EQ(world.sceneCount(), 0);
}

TEST_F(CheckScenes, ABrokenBuildOrderIsOneErrorNotOnePerTaggedObject) {
  // The second tag is a number, so the tag list cannot be read. The tags used throughout the
  // scenes must not then be reported one by one as undeclared.
  write("build.json", R"({"scenes": [], "tags": ["W", 3]})");
  const Assets::CheckReport r = Assets::checkAll(dir);
  EXPECT_THAT(r.errors,
              ElementsAre("build.json:1:30: $.tags[1]: expected a string, found a number"));
}

TEST(AssetsFolder, TheFlagWinsOverTheDataBesideTheExecutable) {
  app::PlanError error;
  // From the build tree: build/share/quarry, the link to the source tree's assets.
  // (Compared by real path: the web build's file system under node has no file identities.)
  const auto installed = app::makePlan({"--headless"}, error);
  ASSERT_TRUE(installed) << error.message;
  EXPECT_FALSE(installed->dataNamed);
  EXPECT_EQ(std::filesystem::canonical(installed->data), std::filesystem::canonical(kAssets))
      << installed->data;
  const ScratchDir elsewhere("quarry_assets_elsewhere");
  std::ofstream(elsewhere.path() / "build.json") << "{}";
  const auto named = app::makePlan({"--headless", "--assets", elsewhere.path().string()}, error);
  ASSERT_TRUE(named) << error.message;
  EXPECT_TRUE(named->dataNamed);
  EXPECT_EQ(named->data, elsewhere.path());
  // A folder without the game's data is refused once, before anything runs.
  EXPECT_FALSE(app::makePlan({"--headless", "--assets", "/elsewhere/assets"}, error));
  EXPECT_EQ(error.message,
            "no game data in /elsewhere/assets (no build.json there); check --assets");
  EXPECT_EQ(error.code, 1);
}

}  // namespace
}  // namespace quarry::test
