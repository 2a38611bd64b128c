// SPDX-License-Identifier: MIT
// The menus as the game's own scene files build them: first launch, consent, play,
// the level selection and the way into the gameplay scene, pressed through the buttons.

#include <cstdlib>

#include <gmock/gmock.h>

#include "menus/main_menu.h"
#include "menus/menus_fixture.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/audio/audio_state.h"
#include "runtime/physics/physics_world.h"
#include "runtime/scene_io/assets.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/game_world.h"
#include "support/level_table.h"
#include "support/scene_fixture.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

/// The game's assets; QUARRY_TEST_ASSETS points elsewhere (a freshly generated copy).
std::string assetsDir() {
  // An unset or empty variable falls back to the source tree's assets; the null test must come
  // before the first character is read.
  const char* other = std::getenv("QUARRY_TEST_ASSETS");
  return other && *other ? other : QUARRY_SOURCE_DIR "/assets";
}

// Plays through the real scene files by pressing their buttons, with physics, settings and assets
// set up before a test boots. The asset directory is opened before its scenes are registered.
// Loading a scene rebuilds its objects, so tests look buttons up again through `at` after each
// change and do not keep old references.
class MenuScenes : public WorldTest {
 protected:
  MenuScenes() {
    installPhysics(world);
    menus::useGameSettings(world);
    auto& assets = world.service<Assets>();
    assets.open(assetsDir());
    assets.registerScenes(world);
  }
  /// A child of a root object by path ("MenuCanvas/Consent"), active or not.
  SceneObject& at(const std::string& root, const std::string& path) {
    // Keeps searching after a root of the right name that lacks the path, so another root with the
    // same name can still supply it.
    for (SceneObject* o : world.objects())
      if (!o->transform().parent() && o->name() == root) {
        Transform* t = o->transform().findChild(path);
        if (t) return t->object();
      }
    // ASSERT macros need a void function, and this one must return a reference. It therefore
    // records the failure and throws to end the test.
    ADD_FAILURE() << "no " << root << "/" << path;
    throw std::runtime_error("missing object");
  }
  // Invokes onClick directly but insists that the button is interactable, so a locked level cannot
  // be started by mistake. A failed ASSERT leaves only this helper; the calling test runs on.
  void click(SceneObject& o) {
    Button* b = o.getComponent<Button>();
    ASSERT_NE(b, nullptr) << o.name();
    ASSERT_TRUE(b->interactable()) << o.name();
    b->onClick.invoke();
  }
  SceneObject* music() {
    auto all = world.findAllWithTag("Music");
    // Null stands for none as well as for several, so comparing the result with a remembered
    // object also proves that it is the only copy.
    return all.size() == 1 ? all[0] : nullptr;
  }
};

TEST_F(MenuScenes, FromTheFirstLaunchThroughTheLevelSelectionIntoTheFirstLevel) {
  world.boot(0);
  // Assets whose menu scene has no Main component skip the test instead of failing it, since there
  // is nothing to press.
  bool hasMenu = false;
  for (SceneObject* o : world.objects()) hasMenu = hasMenu || o->getComponent<Main>() != nullptr;
  if (!hasMenu)
    GTEST_SKIP() << "the menu scene in " << assetsDir() << " carries no Main (skeleton scenes)";
  tick();
  EXPECT_EQ(world.prefs().getInt(keys::kFirstLaunch), 1);
  EXPECT_EQ(world.audio().listenerVolume(), 1.0f);
  EXPECT_EQ(menus::adRequests().banners, 1);
  EXPECT_EQ(menus::adRequests().nativeMain, 1);
  SceneObject& consent = at("MenuCanvas", "Consent");
  ASSERT_TRUE(consent.activeInHierarchy()) << "a fresh installation asks for consent";
  click(at("MenuCanvas", "Consent/Accept"));
  EXPECT_FALSE(consent.activeSelf());
  EXPECT_EQ(world.prefs().getInt(keys::kPolicy), 1);

  SceneObject* song = music();
  ASSERT_NE(song, nullptr);
  click(at("MenuCanvas", "Play"));
  // Play waits a tenth of a second of game time before it loads the next scene.
  tick(frames(0.1));
  ASSERT_EQ(world.activeSceneName(), "LevelSelection");
  tick();
  EXPECT_EQ(music(), song) << "the music plays on";

  for (int k = 0; k < gameLevelCount(); ++k) {
    SceneObject& button = at("SelectionCanvas", "Grid/Level" + std::to_string(k));
    // Nothing has been completed in a fresh run, so only Level0 is open and only its lock is
    // hidden.
    EXPECT_EQ(button.getComponent<Button>()->interactable(), k == 0) << "Level" << k;
    EXPECT_EQ(button.transform().child(0).object().activeSelf(), k != 0) << "lock of Level" << k;
  }

  click(at("SelectionCanvas", "Back"));
  tick();
  ASSERT_EQ(world.activeSceneName(), "MainMenu");
  tick();
  EXPECT_EQ(music(), song) << "the menu's new copy yielded";
  EXPECT_FALSE(at("MenuCanvas", "Consent").activeSelf()) << "accepted once, not asked again";
  click(at("MenuCanvas", "Play"));
  tick(frames(0.1));
  // One frame more than the load needs, so the rebuilt selection has run and unlocked Level0;
  // click requires an interactable button.
  tick();

  click(at("SelectionCanvas", "Grid/Level0"));
  EXPECT_TRUE(at("SelectionCanvas", "Loading").activeSelf());
  tick();
  ASSERT_EQ(world.activeSceneName(), "Gameplay");
  EXPECT_EQ(GameConstants::CurrentLevel, 0);
  // The music object outlives the load itself and goes in the gameplay scene's first frame, which
  // this tick runs.
  tick();
  EXPECT_EQ(music(), nullptr) << "the menu music ends in the gameplay scene";
}

TEST_F(MenuScenes, TheSoundPairShowsWhichChoiceIsInEffect) {
  world.boot(0);
  tick();
  Image* on = at("MenuCanvas", "SoundOn").getComponent<Image>();
  Image* off = at("MenuCanvas", "SoundOff").getComponent<Image>();
  Image* onMark = at("MenuCanvas", "SoundOn/Mark").getComponent<Image>();
  Image* offMark = at("MenuCanvas", "SoundOff/Mark").getComponent<Image>();
  // `at` already fails on a missing object; this catches an object without an Image before the
  // pointers are used.
  ASSERT_TRUE(on && off && onMark && offMark);
  // A first launch switches the sound on: SOUND ON is lit and marked.
  EXPECT_NE(on->color, off->color);
  EXPECT_TRUE(onMark->enabled());
  EXPECT_FALSE(offMark->enabled());
  // Copies, not references: the images change colour below, and the pair is expected to swap
  // exactly these two values. The test thus needs no colour constants of its own.
  const Color lit = on->color, dim = off->color;
  click(at("MenuCanvas", "Consent/Accept"));
  click(at("MenuCanvas", "SoundOff"));
  // The look is compared after a frame has passed, not straight after the click.
  tick();
  EXPECT_EQ(off->color, lit);
  EXPECT_EQ(on->color, dim);
  EXPECT_TRUE(offMark->enabled());
  EXPECT_FALSE(onMark->enabled());
  EXPECT_EQ(world.audio().listenerVolume(), 0.0f);
  click(at("MenuCanvas", "SoundOn"));
  tick();
  EXPECT_EQ(on->color, lit);
  EXPECT_TRUE(onMark->enabled());
}

/// The world as the game prepares it (settings, ads, the UI) with its scenes.
class MenuSceneFiles : public SceneTest {
 protected:
  // Runs before each test body, so a test only boots the scene it wants. Here `at` comes from
  // SceneTest and takes one path with a leading slash, unlike the root and path pair of
  // MenuScenes.
  void SetUp() override { prepareGame(world); }
};

TEST_F(MenuSceneFiles, TheMainMenuBootsAndRunsWithoutAWarning) {
  world.boot(0);
  // Many frames rather than one, so that messages logged only after the menu has run for a while
  // are counted below too.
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

TEST_F(MenuSceneFiles, TheLevelSelectionHasATileALevelWithLocksAndAHiddenLoadingScreen) {
  world.boot(1);
  tick();
  Transform& grid = at("/SelectionCanvas/Grid").transform();
  // Fatal on a mismatch, because the loop reads one child for each level by index.
  ASSERT_EQ(grid.childCount(), gameLevelCount());
  for (int k = 0; k < gameLevelCount(); ++k) {
    SCOPED_TRACE(k);
    SceneObject& tile = grid.child(k).object();
    EXPECT_EQ(tile.name(), "Level" + std::to_string(k));
    EXPECT_NE(tile.getComponent<Button>(), nullptr);
    // The lock's place matters, not just its presence: other menu tests read it as child 0.
    EXPECT_EQ(tile.transform().child(0).object().name(), "Lock");
    // Names count from 0 and labels from 1, so the tile Level0 shows "1".
    EXPECT_EQ(tile.transform().findChild("Number")->object().getComponent<Text>()->text(),
              std::to_string(k + 1));
  }
  EXPECT_FALSE(at("/SelectionCanvas/Loading").activeSelf());
  EXPECT_NE(at("/SelectionCanvas/Back").getComponent<Button>(), nullptr);
}

}  // namespace
}  // namespace quarry::test
