// The campaign played by the autopilot through the player's inputs only: every level in
// order from a fresh store, and the failure offers reached through real play.

#include <gmock/gmock.h>

#include "app/autopilot.h"
#include "app/game_run.h"
#include "platform/engine.h"
#include "runtime/core/world.h"
#include "state/pref_keys.h"

namespace quarry::test {
namespace {

using nlohmann::json;

class Campaign : public ::testing::Test {
 protected:
  World world{quietOptions()};

  static World::Options quietOptions() {
    World::Options o;
    o.quietLog = true;
    return o;
  }

  void SetUp() override {
    app::Options options;
    options.headless = true;
    options.assetsDir = QUARRY_SOURCE_DIR "/assets";
    std::string error;
    ASSERT_TRUE(app::prepareWorld(world, options, error)) << error;
  }

  /// Plays from the main menu with `completed` levels already in the store.
  std::vector<app::Autopilot::Result> play(int first, int last, int completed = -1,
                                           std::map<int, json> overrides = {}) {
    if (completed >= 0) prefs::setInt(keys::kLevels, completed);
    world.boot(0);
    app::Autopilot pilot(world, QUARRY_SOURCE_DIR "/assets", first, last);
    for (auto& [level, steps] : overrides) pilot.overrideWalkthrough(level, steps);
    for (long f = 0; f < 60L * 60 * 40 && !pilot.finished(); ++f) {
      pilot.beforeFrame();
      world.tick();
    }
    EXPECT_TRUE(pilot.finished());
    return pilot.results();
  }

  bool shown(const std::string& path) {
    for (SceneObject* o : world.objects())
      if (!o->transform().parent() && o->name() == "HUD") {
        Transform* t = o->transform().findChild(path);
        return t && t->object().activeInHierarchy();
      }
    return false;
  }
};

TEST_F(Campaign, AllFifteenLevelsCompleteInOrderFromAFreshStore) {
  const auto results = play(0, 14);
  ASSERT_EQ(results.size(), 15u);
  for (const auto& r : results) {
    SCOPED_TRACE("level " + std::to_string(r.level));
    EXPECT_TRUE(r.completed) << r.reason;
    // A fair challenge: well inside the countdown, never a formality.
    EXPECT_GT(r.gameSeconds, 20.0);
  }
  EXPECT_EQ(prefs::getInt(keys::kLevels), 15);
}

TEST_F(Campaign, DrivingOffTheCliffOnLevelTwoOffersTheSkip) {
  json steps = {{{"do", "ok"}},
                {{"do", "drive"},
                 {"path", {{-440, -803}, {-420, -818}}},
                 {"until", "seconds:60"},
                 {"timeout", 90}}};
  const auto results = play(2, 2, 2, {{2, steps}});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].completed);
  EXPECT_EQ(results[0].reason, "an accident: skip offer");
  EXPECT_TRUE(shown("Fail/SkipOffer"));
}

TEST_F(Campaign, LettingTheCountdownRunOutOffersMoreTime) {
  json steps = {{{"do", "ok"}}, {{"do", "wait"}, {"seconds", 200}}};
  const auto results = play(14, 14, 14, {{14, steps}});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].reason, "the countdown ran out: time-out offer");
  EXPECT_NEAR(results[0].gameSeconds, 180.0, 1.0);
  EXPECT_TRUE(shown("TimeFail"));
}

TEST_F(Campaign, RammingTheRocksOffersTheRepair) {
  // Level 14's first rock stands beside the road at (206.5, 572).
  json steps = {{{"do", "ok"}},
                {{"do", "drive"}, {"path", {{200, 562}}}, {"until", "arrive"}, {"timeout", 40}}};
  for (int i = 0; i < 30; ++i) {
    steps.push_back(
        {{"do", "drive"}, {"path", {{206.5, 574}}}, {"until", "seconds:3"}, {"timeout", 10}});
    steps.push_back({{"do", "drive"},
                     {"path", {{200, 560}}},
                     {"reverse", true},
                     {"until", "seconds:3"},
                     {"timeout", 10}});
  }
  const auto results = play(14, 14, 14, {{14, steps}});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].reason, "the machine was damaged: repair offer");
  EXPECT_TRUE(shown("HealthFail"));
}

}  // namespace
}  // namespace quarry::test
