// SPDX-License-Identifier: MIT
// The listening tool: its figures, its file, and what it hears of real play: a level's
// machines heard without a sample at full scale, the engine following the drive, and the
// failure jingle heard over the silenced level.

#include "app/listen_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/autopilot.h"
#include "app/command_line.h"
#include "platform/engine.h"
#include "runtime/audio/audio_state.h"
#include "runtime/core/world.h"
#include "state/pref_keys.h"
#include "support/game_world.h"
#include "support/scratch_dir.h"

namespace quarry::test {
namespace {

TEST(ListenFigures, CorrelationsLevelsAndTheFile) {
  const std::vector<double> up = {1, 2, 3, 4, 5}, down = {5, 4, 3, 2, 1}, flat = {2, 2, 2, 2, 2},
                            wobble = {1, 0, 1, 0, 1};
  EXPECT_NEAR(app::correlation(up, up), 1.0, 1e-12);
  EXPECT_NEAR(app::correlation(up, down), -1.0, 1e-12);
  EXPECT_EQ(app::correlation(up, flat), 0.0) << "a constant series follows nothing";
  // y = up + wobble: neither alone explains it, both together do.
  std::vector<double> y(5);
  for (std::size_t i = 0; i < 5; ++i) y[i] = up[i] + 3 * wobble[i];
  EXPECT_LT(app::correlation(y, up), 0.9);
  EXPECT_NEAR(app::multipleCorrelation(y, up, wobble), 1.0, 1e-9);

  struct Level {
    float amplitude;
    double db;
  };
  for (const Level& l : {Level{1.0f, 0.0}, Level{0.5f, -6.0206}, Level{0.01f, -40.0}}) {
    std::vector<float> square(2000);
    for (std::size_t i = 0; i < square.size(); ++i)
      square[i] = (i / 4) % 2 ? l.amplitude : -l.amplitude;
    EXPECT_NEAR(app::blockDb(square, 0, 1000), l.db, 1e-3) << l.amplitude;
  }
  EXPECT_EQ(app::blockDb(std::vector<float>(100, 0.0f), 0, 50), -200.0);

  const auto wav = app::wavBytes({0.0f, 1.0f, -1.0f, 0.5f});
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
  EXPECT_EQ(wav[22], 2) << "stereo";
  auto sample = [&](std::size_t k) {
    return static_cast<std::int16_t>(wav[44 + 2 * k] | (wav[45 + 2 * k] << 8));
  };
  EXPECT_EQ(sample(1), 32767);
  EXPECT_EQ(sample(2), -32767);
  EXPECT_EQ(sample(3), 16384);
}

TEST(ListenFigures, TheFlagGoesWithTheHeadlessAutoplay) {
  app::PlanError error;
  const auto plan = app::makePlan({"--headless", "--autoplay", "--listen", "a.wav"}, error);
  ASSERT_TRUE(plan) << error.message;
  EXPECT_EQ(plan->listenFile, "a.wav");
  EXPECT_FALSE(app::makePlan({"--autoplay", "--listen", "a.wav"}, error));
  EXPECT_EQ(error.message, "--listen runs headless: add --headless");
  EXPECT_FALSE(app::makePlan({"--headless", "--listen", "a.wav"}, error));
  EXPECT_EQ(error.message, "--listen goes with --autoplay");
  EXPECT_FALSE(app::makePlan({"--headless", "--listen"}, error));
  EXPECT_EQ(error.message, "--listen needs a value");
}

#ifdef QUARRY_HAS_FRONTEND

class ListenRun : public ::testing::Test {
 protected:
  World world{quietWorld()};
  void SetUp() override { prepareGame(world); }

  /// The autopilot plays `level` (with the levels before it done) while the tool listens.
  void play(int level, app::Listening& ear, std::map<int, nlohmann::json> overrides = {},
            const std::function<void()>& eachFrame = {}) {
    prefs::setInt(keys::kLevels, level);
    world.boot(0);
    app::Autopilot pilot(world, QUARRY_SOURCE_DIR "/assets", level, level);
    for (auto& [l, steps] : overrides) pilot.overrideWalkthrough(l, steps);
    for (long f = 0; f < 60L * 60 * 10 && !pilot.finished(); ++f) {
      pilot.beforeFrame();
      world.tick();
      ear.afterTick();
      if (eachFrame) eachFrame();
    }
    ASSERT_TRUE(pilot.finished());
  }
};

TEST_F(ListenRun, TheDrillLevelIsHeardThroughoutAndNothingReachesFullScale) {
  app::Listening ear(world);
  play(3, ear);  // a drive through the cave, then the drill in the coal face
  const app::ListenFigures f = ear.figures();
  ASSERT_GT(f.workBlocks, 300);
  EXPECT_GE(f.workBlocksHeard, 0.95 * f.workBlocks) << f.workBlocksHeard << " of " << f.workBlocks;
  EXPECT_EQ(f.fullScale, 0);
  EXPECT_LT(f.peak, 0.95);
  EXPECT_GE(f.pitchVsBoth, 0.8) << "the engine's pitch follows speed and throttle";
  EXPECT_GT(f.drillDb, -35.0) << "the drill is heard";
  EXPECT_LT(f.drillDb, -6.0) << "and does not drown everything";
  // The file and its figures.
  ScratchDir dir("quarry_listen");
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(ear.finish(dir.path() / "level3.wav", out, error)) << error;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "level3.png"));
  EXPECT_NE(out.str().find("drill_grind"), std::string::npos) << out.str();
  EXPECT_GT(std::filesystem::file_size(dir.path() / "level3.wav"), 44u + 4u * 44100u * 60u);
}

TEST_F(ListenRun, TheFailureJingleIsHeardOverTheSilencedLevel) {
  // Off the cliff on level 2: the accident's failure page comes with its jingle, while the
  // listener volume is 0.
  nlohmann::json steps = {{{"do", "ok"}},
                          {{"do", "drive"},
                           {"path", {{-440, -803}, {-420, -818}}},
                           {"until", "seconds:60"},
                           {"timeout", 90}}};
  app::Listening ear(world);
  bool failed = false;
  play(2, ear, {{2, steps}}, [&] {
    for (const AudioState::Voice& v : world.audio().voices())
      failed = failed || (v.clip && v.clip->name == "fail");
  });
  ASSERT_TRUE(failed) << "LevelFailSound played";
  EXPECT_EQ(world.audio().listenerVolume(), 0.0f) << "behind the failure page";
  // The jingle's 1.6 s after it started: well above the silence of the muted level.
  ScratchDir dir("quarry_listen_fail");
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(ear.finish(dir.path() / "fail.wav", out, error)) << error;
  const std::string table = out.str();
  const auto at = table.find("\n  fail ");
  ASSERT_NE(at, std::string::npos) << table;
  std::istringstream row(table.substr(at + 1));
  std::string name;
  int times = 0;
  double first = 0, loudest = 0;
  row >> name >> times >> first >> loudest;
  EXPECT_GT(loudest, -30.0) << "dBFS of the failure jingle as mixed";
}

#endif

}  // namespace
}  // namespace quarry::test
