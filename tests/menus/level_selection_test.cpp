// SPDX-License-Identifier: MIT
// The level selection: buttons unlocked from "Levels", starting a level, going back.

#include <gmock/gmock.h>

#include "menus/level_selection.h"
#include "menus/menus_fixture.h"
#include "runtime/audio/audio_state.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/level_table.h"
#include "support/probe.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

// Boots a small three-scene world straight into the level selection and checks how LevelSelection
// treats the stored "Levels" value, a chosen level and the way back. bootSelection registers the
// scenes, and its builder fills `selection` and `loadingProbe`, so both are null until the boot
// has run. Preferences that the selection reads while starting must be stored before that call.
// LoadLevel and Back only request a scene, which becomes active in the next tick, so tests look at
// the active scene on both sides of a tick.
class LevelSelect : public WorldTest {
 protected:
  LevelSelect() { menus::useGameSettings(world); }
  /// Scenes 0 menu, 1 the level selection with `buttons` level buttons, 2 gameplay.
  void bootSelection(int buttons = gameLevelCount(), bool withAds = true) {
    world.addScene("MainMenu", [](World& w) { w.createObject("Menu"); });
    // `buttons` and `withAds` are captured by value, so the builder does not depend on this call's
    // parameters when the world runs it.
    world.addScene("LevelSelection", [this, buttons, withAds](World& w) {
      if (withAds) menus::makeAdServices(w, true, false);
      auto& o = w.createObject("Selection");
      selection = &o.addComponent<LevelSelection>();
      for (int k = 0; k < buttons; ++k) {
        auto& b = w.createObject("Level" + std::to_string(k));
        // Starts locked, so an interactable button later proves that LevelSelection opened it.
        b.addComponent<Button>().setInteractable(false);
        // The lock has to be the button's first child, because unlockedButtons looks it up as
        // child 0.
        w.createObject("Lock", &b);
        selection->Levels.emplace_back(&b);
      }
      auto& screen = w.createObject("Loading");
      // Hidden before the Probe is added, so the probe's `created` callback is still to come and
      // marks the moment the screen is first shown.
      screen.setActive(false);
      selection->loading = &screen.addComponent<Image>();
      loadingProbe = &screen.addComponent<Probe>();
    });
    world.addScene("Gameplay", [](World& w) { w.createObject("Level"); });
    world.boot(1);
  }
  /// How many buttons, counted from level 0, are unlocked; and that the rest are not.
  int unlockedButtons() {
    int unlocked = 0;
    for (std::size_t k = 0; k < selection->Levels.size(); ++k) {
      SceneObject& b = *selection->Levels[k];
      const bool open = b.getComponent<Button>()->interactable();
      EXPECT_EQ(open, !b.transform().child(0).object().activeSelf())
          << "lock marker of level " << k;
      if (open) {
        // The running count must equal the index of each open button. With 0, 1 and 3 open, k = 3
        // meets a count of 2 and fails, so a gap cannot pass as a correct total.
        EXPECT_EQ(static_cast<int>(k), unlocked) << "unlocked buttons are the first ones";
        ++unlocked;
      }
    }
    return unlocked;
  }

  LevelSelection* selection = nullptr;
  Probe* loadingProbe = nullptr;
};

/// A count of levels written relative to the level table's: kAll is all of them.
constexpr int kAll = 1'000'000;
// Values above half of kAll are offsets from the table's size, others are taken literally. With 20
// levels, kAll - 1 gives 19 and kAll gives 20, while 5, 1000 and -1 stay as they are.
int levelsOf(int n) {
  return n > kAll / 2 ? gameLevelCount() + (n - kAll) : n;
}

// The expected count is the stored value plus one, limited to the number of buttons; a missing
// value counts as 0.
struct ProgressCase {
  const char* what;
  bool stored;
  int levels;          ///< stored in "Levels" (kAll - 1: one short of all)
  int expectUnlocked;  ///< (kAll: every level's button)
};

// GoogleTest finds this by argument type and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const ProgressCase& c, std::ostream* os) {
  *os << c.what;
}

class LevelSelectProgress : public LevelSelect,
                            public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LevelSelectProgress, ButtonsUpToTheStoredProgressAreUnlocked) {
  const ProgressCase& c = GetParam();
  if (c.stored) world.prefs().setInt(keys::kLevels, levelsOf(c.levels));
  bootSelection();
  EXPECT_EQ(unlockedButtons(), levelsOf(c.expectUnlocked));
  EXPECT_FALSE(world.log().contains("LevelSelection", /*prefix=*/true));
}

// Five opens levels 0 to 5, hence 6, so the table needs at least six levels. AllButOne already
// opens the last button, and AllCompleted must not reach past it. With -1 not even level 0 opens.
// The names become part of the test names, so they must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(Progress, LevelSelectProgress,
                         ::testing::Values(ProgressCase{"Missing", false, 0, 1},
                                           ProgressCase{"Zero", true, 0, 1},
                                           ProgressCase{"Five", true, 5, 6},
                                           ProgressCase{"AllButOne", true, kAll - 1, kAll},
                                           ProgressCase{"AllCompleted", true, kAll, kAll},
                                           ProgressCase{"FarBeyond", true, 1000, kAll},
                                           ProgressCase{"Negative", true, -1, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(LevelSelect, CreatedRunsTimeAgainAndRestoresTheVolume) {
  world.setTimeScale(0.0f);  // left by a paused level
  world.prefs().setFloat(keys::kSound, 0.0f);
  // The opposite of the stored 0, so the check below passes only if the selection applied the
  // preference.
  world.audio().setListenerVolume(1.0f);
  bootSelection();
  EXPECT_EQ(world.timeScale(), 1.0f);
  EXPECT_EQ(world.audio().listenerVolume(), 0.0f);
}

TEST_F(LevelSelect, WithNoButtonsNothingIsTouched) {
  world.prefs().setInt(keys::kLevels, 3);
  bootSelection(0);  // progress beyond an empty list: no element is touched
  tick();
  EXPECT_FALSE(world.log().contains("LevelSelection", /*prefix=*/true));
}

TEST_F(LevelSelect, LoadLevelRemembersTheLevelShowsLoadingAndLoadsTheGameplayScene) {
  bootSelection();
  tick();
  selection->LoadLevel(3);  // beyond the progress: only the buttons guard locked levels
  EXPECT_EQ(GameConstants::CurrentLevel, 3);
  EXPECT_TRUE(selection->loading->object().activeSelf());
  EXPECT_EQ(world.activeSceneBuildNumber(), 1);
  tick();
  EXPECT_EQ(world.activeSceneName(), "Gameplay");
  EXPECT_EQ(GameConstants::CurrentLevel, 3);
}

TEST_F(LevelSelect, ALevelBeyondTheTableIsOneErrorLineAndNoLoad) {
  bootSelection();
  tick();
  const int levels = gameLevelCount();
  for (const int level : {levels, -1}) {
    LevelSelection::staticType().operation("LoadLevel")->call(*selection, level);
    tick();
    EXPECT_EQ(world.activeSceneName(), "LevelSelection");
    EXPECT_EQ(GameConstants::CurrentLevel, 0) << "left as it was";
    EXPECT_FALSE(selection->loading->object().activeSelf());
    EXPECT_TRUE(world.log().contains("LevelSelection.LoadLevel: no level " + std::to_string(level) +
                                     " in the level table (0.." + std::to_string(levels - 1) +
                                     "); nothing loaded"));
  }
  EXPECT_EQ(world.log().errorCount(), 2u);
}

TEST_F(LevelSelect, LevelButtonsCallLoadLevelByName) {
  bootSelection();
  tick();
  LevelSelection::staticType().operation("LoadLevel")->call(*selection, 7);
  EXPECT_EQ(GameConstants::CurrentLevel, 7);
}

TEST_F(LevelSelect, BackShowsTheInterstitialThenTheLoadingScreenThenLoadsTheMenu) {
  bootSelection();
  tick();
  // -1 tells a loading screen that was not shown at all from one shown before the ad request,
  // which would give 0.
  int interstitialsWhenLoadingShown = -1;
  loadingProbe->created = [&](Probe&) {
    interstitialsWhenLoadingShown = menus::adRequests().interstitials;
  };
  selection->Back();
  EXPECT_EQ(interstitialsWhenLoadingShown, 1) << "the interstitial is asked for first";
  EXPECT_EQ(world.activeSceneBuildNumber(), 1);
  tick();
  EXPECT_EQ(world.activeSceneBuildNumber(), 0);
}

TEST_F(LevelSelect, BackWithoutAdsManagerSaysSoOnceAndStillGoesBack) {
  bootSelection(gameLevelCount(), /*withAds=*/false);
  tick();
  // Compared as a difference, so errors logged while starting without ads do not count against
  // Back.
  const auto errorsBefore = world.log().errorCount();
  selection->Back();
  EXPECT_EQ(world.log().errorCount(), errorsBefore + 1);
  EXPECT_TRUE(logged("LevelSelection.Back: no AdsManager, step skipped"));
  EXPECT_TRUE(selection->loading->object().activeSelf());
  tick();
  EXPECT_EQ(world.activeSceneBuildNumber(), 0);
}

}  // namespace
}  // namespace quarry::test
