// SPDX-License-Identifier: MIT
// The monkey's verdicts: a screen that swallows every press for a minute is a soft-lock, a
// scene that holds more objects at each visit is growth, and a screen whose buttons answer
// is neither. Its presses go through the UI system like a player's.

#include "app/monkey.h"

#include <sstream>

#include "app/game_run.h"
#include "app/run_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/ads/ads_simulated.h"
#include "runtime/ui/ui_fixture.h"
#include "support/level_table.h"

namespace quarry::test {
namespace {

using app::Monkey;
using ::testing::HasSubstr;

class MonkeyTest : public UiTest {
 protected:
  Monkey monkey{7, Monkey::Place{0, -1}};
  std::ostringstream out;

  /// Plays `frames` frames as the monkey's run does.
  void play(int frames) {
    for (int i = 0; i < frames && !monkey.locked(); ++i) {
      monkey.beforeFrame();
      tick();
      monkey.afterFrame(out);
    }
  }
};

TEST_F(MonkeyTest, ButtonsThatAnswerAreTappedHeldAndNeverALock) {
  Counted* go = nullptr;
  Counted* back = nullptr;
  bootScene([&](World&) {
    SceneObject& c = canvas();
    go = &button("Go", c, {-200, 0});
    back = &button("Back", c, {200, 0});
  });
  monkey.attach(world);
  play(2 * Monkey::kMinuteFrames);
  EXPECT_FALSE(monkey.locked());
  ASSERT_EQ(monkey.minutes().size(), 2u);
  EXPECT_GT(go->clicks, 5);
  EXPECT_GT(back->clicks, 5);
  EXPECT_GT(monkey.minutes()[0].taps + monkey.minutes()[0].holds, 20);
  app::MonkeyExit code{};
  EXPECT_TRUE(monkey.findings(code).empty());
  EXPECT_EQ(code, app::kMonkeyClean);
  EXPECT_THAT(out.str(), HasSubstr("monkey: minute 2 (main menu): "));
  EXPECT_THAT(out.str(), HasSubstr("; responsive\n"));
}

TEST_F(MonkeyTest, APictureOverEveryButtonForAMinuteIsASoftLock) {
  Counted* go = nullptr;
  SceneObject* picture = nullptr;
  bootScene([&](World&) {
    SceneObject& c = canvas();
    go = &button("Go", c, {0, 0});
    // A later canvas on top: its full-screen image catches every press.
    SceneObject& top = canvas("Picture", 5);
    picture = &rect("Image", top, {0, 0}, {0, 0}, Vec2(0.0f), Vec2(1.0f));
    picture->addComponent<Image>();
    picture->setActive(false);
  });
  monkey.attach(world);
  play(600);
  const int before = go->clicks;
  EXPECT_GT(before, 0);
  picture->setActive(true);  // shown, and never hidden again
  play(2 * Monkey::kMinuteFrames);
  EXPECT_TRUE(monkey.locked());
  EXPECT_EQ(go->clicks, before);
  // The run stops at the lock, a minute after the picture came up.
  EXPECT_NEAR(static_cast<double>(monkey.frames()), 600.0 + Monkey::kMinuteFrames, 20.0);
  app::MonkeyExit code{};
  const auto found = monkey.findings(code);
  EXPECT_EQ(code, app::kMonkeySoftLock);
  ASSERT_FALSE(found.empty());
  EXPECT_THAT(found[0], HasSubstr("soft-lock in the main menu"));
  EXPECT_THAT(out.str(), HasSubstr("SOFT-LOCK: no widget answered a press for a whole minute"));
}

TEST_F(MonkeyTest, AFullScreenAdIsAnsweredAndIsNoLock) {
  bootScene([&](World&) { button("Go", canvas(), {0, 0}); });
  monkey.attach(world);
  auto& ads = adsim::SimulatedAds::current();
  ads1::InterstitialAd ad("unit");
  int shown = 0;
  for (int round = 0; round < 6; ++round) {
    ad.loadAd(ads1::AdRequest::Builder().build());
    play(60);
    ad.show();
    play(2);
    shown += ads.interstitialShowing() ? 1 : 0;
    play(Monkey::kMinuteFrames / 6);  // the monkey looks, then closes it as a player would
    EXPECT_FALSE(ads.interstitialShowing());
  }
  EXPECT_EQ(shown, 6);
  EXPECT_FALSE(monkey.locked());
  int answered = 0;
  for (const auto& m : monkey.minutes()) answered += m.adsAnswered;
  EXPECT_EQ(answered, 6);
}

TEST_F(MonkeyTest, ASceneThatGrowsAtEveryVisitIsFound) {
  // Each load of the scene leaves one more object that survives it: a leak.
  world.addScene("Leaky", [&](World& w) {
    button("Go", canvas(), {0, 0});
    w.markSurvivor(w.createObject("Leftover"));
  });
  world.boot(0);
  monkey.attach(world);
  for (int visit = 0; visit < 10; ++visit) {
    play(300);
    world.requestSceneLoad(0);
  }
  play(Monkey::kMinuteFrames);
  app::MonkeyExit code{};
  const auto found = monkey.findings(code);
  EXPECT_EQ(code, app::kMonkeyGrowth);
  ASSERT_FALSE(found.empty());
  EXPECT_THAT(found[0], HasSubstr("the main menu held"));
  EXPECT_THAT(found[0], HasSubstr("on visit 11"));
}

TEST(MonkeyCommandLine, ItsFlagsGoTogetherOrAreRefusedWithWhy) {
  app::PlanError error;
  const auto p =
      app::makePlan({"--headless", "--monkey", "3", "--minutes", "30", "--level", "9"}, error);
  ASSERT_TRUE(p) << error.message;
  EXPECT_EQ(p->run, app::RunPlan::Run::Monkey);
  EXPECT_EQ(p->monkeySeed, 3u);
  EXPECT_EQ(p->monkeyMinutes, 30);
  EXPECT_EQ(p->level, 9);
  EXPECT_EQ(p->scene, app::kGameplayScene);
  EXPECT_EQ(p->store.kind, app::RunPlan::Store::Kind::Scratch) << "a fresh store unless --prefs";
  const struct {
    std::vector<std::string> args;
    const char* error;
  } bad[] = {
      {{"--monkey", "1"}, "--monkey plays headless: add --headless"},
      {{"--headless", "--minutes", "5"}, "--minutes goes with --monkey SEED"},
      {{"--headless", "--scene", "MainMenu"}, "--scene goes with --monkey SEED"},
      {{"--headless", "--monkey", "-1"},
       "--monkey: \"-1\" is not a seed (a whole number 0 or more)"},
      {{"--headless", "--monkey", "1", "--minutes", "0"},
       "--minutes: \"0\" is not a number of minutes (1 or more)"},
      {{"--headless", "--monkey", "1", "--scene", "MainMenu", "--level", "2"},
       "--scene and --level both say where the monkey starts: choose one"},
      {{"--headless", "--monkey", "1", "--autoplay"},
       "--monkey and --autoplay are two different runs: choose one"},
      {{"--headless", "--monkey", "1", "--record", "run.qr"},
       "--monkey runs are not recorded: record --autoplay, --level N or the window's play"},
      {{"--headless", "--monkey", "1", "--scene", "Pit"},
       "--scene: no scene \"Pit\"; the scenes are MainMenu, LevelSelection, Gameplay"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(app::makePlan(c.args, error)) << c.error;
    EXPECT_EQ(error.message, c.error);
    EXPECT_EQ(error.code, 2) << c.error;
  }
}

TEST(MonkeyCommandLine, EveryPlaceItListsStartsTheGameThere) {
  // The gameplay scene plays a level: the seed picks one of the table's, --level N another.
  const int levels = gameLevelCount();
  struct Case {
    std::vector<std::string> where;
    int scene, level;
  };
  const Case cases[] = {
      {{"--scene", "MainMenu"}, 0, -1},
      {{"--scene", "LevelSelection"}, app::kLevelSelectionScene, -1},
      {{"--scene", "Gameplay"}, app::kGameplayScene, static_cast<int>(7u % levels)},
      {{"--level", std::to_string(levels - 1)}, app::kGameplayScene, levels - 1},
      {{}, 0, -1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--headless", "--monkey", "7"};
    args.insert(args.end(), c.where.begin(), c.where.end());
    app::PlanError error;
    const auto p = app::makePlan(args, error);
    ASSERT_TRUE(p) << error.message;
    EXPECT_EQ(p->scene, c.scene) << args.back();
    EXPECT_EQ(p->level, c.level) << args.back();
  }
  // (monkey_Gameplay in tests/CMakeLists.txt plays it, as scripts/soak does.)
}

}  // namespace
}  // namespace quarry::test
