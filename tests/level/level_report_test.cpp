// SPDX-License-Identifier: MIT
// The report on the completion panel, from levels played by the autopilot through the
// player's inputs: the figures of the run, the best time and its mark, the plot, the record
// kept, and the best time on the level selection's tile.

#include "level/level_report.h"

#include <gmock/gmock.h>

#include "app/autopilot.h"
#include "app/game_run.h"
#include "level/ui_handler.h"
#include "runtime/core/world.h"
#include "state/game_constants.h"
#include "support/game_world.h"

namespace quarry::test {
namespace {

class Report : public ::testing::Test {
 protected:
  World world{quietWorld()};
  void SetUp() override {
    prepareGame(world);
    if (HasFatalFailure()) return;
    world.boot(0);
  }

  /// What the completion panel showed, taken in the frame the report was filled.
  struct Seen {
    records::LevelRun run;
    bool newBest = false, newBestShown = false, cyclesShown = false;
    std::string time, countdown, damage, cycles, best, speedKey;
    std::size_t plotSeries = 0, plotPoints = 0;
    float countdownLeft = 0.0f;
  };

  Text* text(const std::string& path) {
    SceneObject* o = at(path);
    return o ? o->getComponent<Text>() : nullptr;
  }
  SceneObject* at(const std::string& path) {
    const auto slash = path.find('/', 1);
    for (SceneObject* o : world.objects())
      if (!o->transform().parent() && o->name() == path.substr(1, slash - 1)) {
        Transform* t = o->transform().findChild(path.substr(slash + 1));
        return t ? &t->object() : nullptr;
      }
    return nullptr;
  }

  /// Plays `level` once from wherever the game is; returns what the report showed.
  Seen play(int level) {
    app::Autopilot pilot(world, QUARRY_SOURCE_DIR "/assets", level, level);
    Seen seen;
    bool taken = false;
    for (long f = 0; f < 60L * 60 * 10 && !pilot.finished(); ++f) {
      pilot.beforeFrame();
      world.tick();
      LevelReport* report = nullptr;
      for (SceneObject* o : world.objects())
        if ((report = o->getComponent<LevelReport>())) break;
      if (taken || !report || !report->reported()) continue;
      taken = true;
      const std::string r = "/HUD/Complete/Report/";
      seen.run = report->run();
      seen.newBest = report->newBestRun();
      seen.newBestShown = at(r + "Best/NewBest")->activeSelf();
      seen.cyclesShown = at(r + "Cycles")->activeSelf();
      seen.time = text(r + "Time/Value")->text();
      seen.countdown = text(r + "Countdown/Value")->text();
      seen.damage = text(r + "Damage/Value")->text();
      seen.cycles = text(r + "Cycles/Value")->text();
      seen.best = text(r + "Best/Value")->text();
      seen.speedKey = text(r + "SpeedKey")->text();
      const Plot* plot = at(r + "Plot")->getComponent<Plot>();
      seen.plotSeries = plot->series.size();
      seen.plotPoints = plot->series.empty() ? 0 : plot->series[0].values.size();
      seen.countdownLeft = UIHandler::time;
    }
    EXPECT_TRUE(pilot.allCompleted()) << pilot.report();
    EXPECT_TRUE(taken) << "the report was filled while the completion panel was up";
    return seen;
  }
};

TEST_F(Report, DrivingLevelShowsItsTimeCountdownAndPlotAndKeepsTheBest) {
  const Seen s = play(9);
  // The countdown runs from the first frame to the last zone; then the level completes
  // one second later (Part of the level's flow), which counts to the time taken.
  const float consumed = static_cast<float>(GameConstants::Timer[9]) - s.countdownLeft;
  EXPECT_GE(s.run.seconds, consumed - 0.02f);
  EXPECT_LE(s.run.seconds, consumed + 1.1f);
  EXPECT_GT(s.run.seconds, 15.0f);
  EXPECT_EQ(s.time, formatRecordTime(s.run.seconds));
  EXPECT_EQ(s.countdown, UIHandler::TimeFormat(s.countdownLeft));
  EXPECT_EQ(s.damage, "0 %");
  EXPECT_FALSE(s.cyclesShown) << "a driving level has no work cycles";
  EXPECT_TRUE(s.newBest);
  EXPECT_TRUE(s.newBestShown);
  EXPECT_EQ(s.best, s.time);
  EXPECT_EQ(s.plotSeries, 2u) << "speed and health";
  EXPECT_NEAR(static_cast<double>(s.plotPoints), s.run.seconds / LevelReport::kSampleSeconds, 3);
  EXPECT_THAT(s.speedKey, ::testing::MatchesRegex("SPEED \\(0-[0-9]+ km/h\\)"));

  const auto record = records::get(9);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->bestSeconds, s.run.seconds);
  EXPECT_EQ(record->runs, 1);

  // Back on the level selection: the tile of level 9 shows its best time, the others none.
  ASSERT_EQ(world.activeSceneBuildNumber(), 1);
  SceneObject* best9 = at("/SelectionCanvas/Grid/Level9/Best");
  ASSERT_TRUE(best9);
  EXPECT_TRUE(best9->activeInHierarchy());
  EXPECT_EQ(best9->getComponent<Text>()->text(), "BEST " + s.time);
  EXPECT_FALSE(at("/SelectionCanvas/Grid/Level8/Best")->activeSelf());
}

TEST_F(Report, ALevelWithTheArmPanelUpButNoWorkCyclesShowsNoCycles) {
  const Seen s = play(14);
  EXPECT_EQ(s.run.cycles, 0);
  EXPECT_FALSE(s.cyclesShown) << "level 14 drives with the arm panel up: no cycles to report";
}

TEST_F(Report, ArmLevelCountsItsCyclesAndASlowerRunIsNoNewBest) {
  const Seen first = play(11);
  EXPECT_TRUE(first.cyclesShown);
  EXPECT_EQ(first.run.cycles, 6) << "six drill holes in the stones on the road";
  EXPECT_GT(first.run.secondsPerCycle, 1.0f);
  EXPECT_LE(first.run.secondsPerCycle * 6.0f, first.run.seconds);
  EXPECT_THAT(first.cycles, ::testing::StartsWith("6  ("));
  EXPECT_TRUE(first.newBestShown);

  // Again, from the level selection: the countdown left running by the first run counts
  // from the level's first frame this time, so the same inputs make a slower run.
  const Seen second = play(11);
  EXPECT_GT(second.run.seconds, first.run.seconds);
  EXPECT_FALSE(second.newBest);
  EXPECT_FALSE(second.newBestShown);
  EXPECT_EQ(second.best, first.time);
  EXPECT_EQ(records::get(11)->runs, 2);
  EXPECT_EQ(records::get(11)->last.seconds, second.run.seconds);
}

TEST(ReportFormat, TimesAsMinutesSecondsAndTenths) {
  const std::pair<float, const char*> cases[] = {{0.0f, "0:00.0"},    {9.84f, "0:09.8"},
                                                 {59.96f, "1:00.0"},  {92.45f, "1:32.5"},
                                                 {605.0f, "10:05.0"}, {-3.0f, "0:00.0"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(formatRecordTime(seconds), text) << seconds;
}

}  // namespace
}  // namespace quarry::test
