// SPDX-License-Identifier: MIT
// The campaign played by the autopilot through the player's inputs only: every level in
// order from a fresh store, and the failure offers reached through real play.

#include <functional>
#include <map>

#include <gmock/gmock.h>

#include "app/autopilot.h"
#include "app/game_run.h"
#include "platform/engine.h"
#include "runtime/core/world.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/game_world.h"
#include "support/level_table.h"

namespace quarry::test {
namespace {

using nlohmann::json;

class Campaign : public ::testing::Test {
 protected:
  World world{quietWorld()};

  void SetUp() override { prepareGame(world); }

  /// Plays from the main menu with `completed` levels already in the store; `eachFrame`
  /// looks at the screen after every frame.
  std::vector<app::Autopilot::Result> play(int first, int last, int completed = -1,
                                           std::map<int, json> overrides = {},
                                           const std::function<void()>& eachFrame = {}) {
    if (completed >= 0) prefs::setInt(keys::kLevels, completed);
    world.boot(0);
    app::Autopilot pilot(world, QUARRY_SOURCE_DIR "/assets", first, last);
    for (auto& [level, steps] : overrides) pilot.overrideWalkthrough(level, steps);
    for (long f = 0; f < 60L * 60 * 40 && !pilot.finished(); ++f) {
      pilot.beforeFrame();
      world.tick();
      if (eachFrame) eachFrame();
    }
    EXPECT_TRUE(pilot.finished());
    return pilot.results();
  }

  SceneObject* hud(const std::string& path) {
    for (SceneObject* o : world.objects())
      if (!o->transform().parent() && o->name() == "HUD") {
        Transform* t = o->transform().findChild(path);
        return t ? &t->object() : nullptr;
      }
    return nullptr;
  }
  bool shown(const std::string& path) {
    SceneObject* o = hud(path);
    return o && o->activeInHierarchy();
  }
};

/// Watches one of the HUD's progress bars frame by frame: each time it grows from empty
/// to full and is emptied again (a zone's action ran, a hole or a cut was finished), the
/// game time the filling took, by level.
class BarWatch {
 public:
  BarWatch(std::string path, World& world) : path_(std::move(path)), world_(world) {}
  void look(Image* bar) {
    const float fill = bar && bar->object().activeInHierarchy() ? bar->fillAmount() : 0.0f;
    const double now = toSeconds(world_.gameTime());
    if (fill > 0.0f && last_ == 0.0f) began_ = now;
    if (fill == 0.0f && last_ > 0.95f) fills_[GameConstants::CurrentLevel].push_back(now - began_);
    last_ = fill;
  }
  const std::string& path() const { return path_; }
  /// Seconds each completed fill took, by level.
  const std::map<int, std::vector<double>>& fills() const { return fills_; }

 private:
  std::string path_;
  World& world_;
  float last_ = 0.0f;
  double began_ = 0.0;
  std::map<int, std::vector<double>> fills_;
};

/// Zones of the level being played that fill a bar before their action ("P", "H", "CS"):
/// those of its shown content (a zone itself may wait to be shown).
int filledZonesOf(World& world, int level) {
  int n = 0;
  for (SceneObject* o : world.objects()) {
    if (o->tag() != "P" && o->tag() != "H" && o->tag() != "CS") continue;
    Transform* t = &o->transform();
    if (!t->parent() || !t->parent()->object().activeInHierarchy()) continue;
    while (t->parent()) t = t->parent();
    if (t->object().name() == "Level" + std::to_string(level)) ++n;
  }
  return n;
}

TEST_F(Campaign, EveryLevelOfTheTableCompletesInOrderFromAFreshStore) {
  // Every zone, hole and cut of the campaign fills its bar from empty at its own rate:
  // 4 s in a zone, 4 s of drilling, 5 s of cutting (the bars start empty in the scene).
  BarWatch zone("ZoneFill", world), drill("DrillBar", world), blade("BladeBar", world);
  std::map<int, int> zonesOfLevel;
  const int levels = gameLevelCount();
  const auto results = play(0, levels - 1, -1, {}, [&] {
    for (BarWatch* w : {&zone, &drill, &blade})
      if (SceneObject* o = hud(w->path())) w->look(o->getComponent<Image>());
    if (world.activeSceneName() == "Gameplay" && !zonesOfLevel.count(GameConstants::CurrentLevel))
      zonesOfLevel[GameConstants::CurrentLevel] = filledZonesOf(world, GameConstants::CurrentLevel);
  });
  ASSERT_EQ(results.size(), static_cast<std::size_t>(levels));
  for (const auto& r : results) {
    SCOPED_TRACE("level " + std::to_string(r.level));
    EXPECT_TRUE(r.completed) << r.reason;
    // A fair challenge: well inside the countdown, never a formality.
    EXPECT_GT(r.gameSeconds, 20.0);
    const auto fillsOf = [&](const BarWatch& w) {
      auto it = w.fills().find(r.level);
      return it == w.fills().end() ? std::vector<double>{} : it->second;
    };
    EXPECT_EQ(fillsOf(zone).size(), static_cast<std::size_t>(zonesOfLevel[r.level]))
        << "a zone whose bar did not fill from empty";
    for (double s : fillsOf(zone)) EXPECT_NEAR(s, 4.0, 0.05);
    for (double s : fillsOf(drill)) EXPECT_NEAR(s, 4.0, 0.05);
    for (double s : fillsOf(blade)) EXPECT_NEAR(s, 5.0, 0.05);
  }
  EXPECT_EQ(drill.fills().count(3) + drill.fills().count(11) + blade.fills().count(10), 3u);
  EXPECT_EQ(prefs::getInt(keys::kLevels), levels);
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
