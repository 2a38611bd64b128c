// SPDX-License-Identifier: MIT
// Record and replay: the autopilot's run recorded through the player's input path and played
// again headless ends the same, bit for bit; a damaged file, another build's or other data's
// is refused with one line; the frames survive their packing.

#include "app/replay_run.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "app/autopilot.h"
#include "app/command_line.h"
#include "app/game_run.h"
#include "level/ui_handler.h"
#include "runtime/core/world.h"
#include "runtime/replay/replay_file.h"
#include "state/game_constants.h"
#include "support/file_text.h"
#include "support/game_world.h"

namespace quarry::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

class Replay : public ::testing::Test {
 protected:
  fs::path file;
  app::RunPlan plan;
  void SetUp() override {
    file = fs::temp_directory_path() / ("quarry-replay-" + std::to_string(::getpid()) + ".qr");
    plan.data = QUARRY_SOURCE_DIR "/assets";
  }
  void TearDown() override { fs::remove(file); }

  /// The autopilot plays levels 8 and 9, recorded; the run stops with level 9's completion
  /// panel up (its machine where it stopped). Returns the end as the recording keeps it.
  json record() {
    World world(quietWorld());
    std::string error;
    EXPECT_TRUE(app::prepareWorld(world, plan, error)) << error;
    app::Autopilot pilot(world, plan.data.string(), 8, 9);
    app::RunPlan rec = plan;
    rec.recordFile = file.string();
    app::RunRecording recording(world, rec);
    world.boot(0);
    for (long f = 0; f < 60L * 60 * 10 && !pilot.finished(); ++f) {
      pilot.beforeFrame();
      world.tick();
      UIHandler* hud = UIHandler::manager.get();
      if (GameConstants::CurrentLevel == 9 && hud && hud->Complete->activeInHierarchy()) break;
    }
    EXPECT_TRUE(recording.finish(error)) << error;
    return app::runSummary(world);
  }
  /// Plays the file; the verdict's exit code, its printout and the end.
  int replay(std::string& printed, json& end, std::string& error) {
    app::ReplaySession session;
    app::RunPlan play = plan;
    play.replayFile = file.string();
    if (!session.open(play, error)) return -1;
    World world(quietWorld());
    if (!app::prepareWorld(world, play, error) || !session.start(world, error)) return -2;
    while (!session.finished()) world.tick();
    std::ostringstream out;
    const int code = session.verdict(world, out);
    printed = out.str();
    end = app::runSummary(world);
    return code;
  }
  void rewrite(const std::function<void(replay::Recording&)>& change) {
    std::string error;
    auto rec = replay::decode(test::fileText(file), error);
    ASSERT_TRUE(rec) << error;
    change(*rec);
    std::ofstream(file, std::ios::binary) << replay::encode(std::move(*rec));
  }
};

TEST_F(Replay, AutopilotRunPlaysAgainToTheSameEndBitForBit) {
  const json recorded = record();
  ASSERT_EQ(recorded["outcome"], "completed");
  ASSERT_TRUE(recorded.contains("position")) << "the machine in use at the end";
  EXPECT_LT(fs::file_size(file), 64u * 1024) << "two levels of input stay small";

  std::string printed, error;
  json replayed;
  ASSERT_EQ(replay(printed, replayed, error), 0) << error << printed;
  EXPECT_EQ(replayed, recorded);
  EXPECT_THAT(printed, HasSubstr("replay: the same end as recorded, bit for bit"));
  EXPECT_THAT(printed, HasSubstr("Gameplay, level 9: completed; countdown " +
                                 recorded["countdownText"].get<std::string>()));

  // The inputs really steer the run: a replay missing the last half of a second of driving
  // (no throttle, no steering) ends elsewhere, and says so.
  rewrite([](replay::Recording& r) {
    std::vector<replay::Frame> frames;
    for (const replay::FrameRun& run : r.runs) frames.insert(frames.end(), run.count, run.frame);
    for (std::size_t i = frames.size() - 400; i < frames.size() - 300; ++i)
      frames[i].throttle = frames[i].steering = 0;
    r.runs.clear();
    for (const replay::Frame& f : frames) replay::append(r.runs, f);
  });
  EXPECT_EQ(replay(printed, replayed, error), 1) << error;
  EXPECT_THAT(printed, HasSubstr("replay: the end differs from the recording in: "));
}

TEST_F(Replay, DamagedForeignOrOtherDataFilesAreRefusedWithOneLine) {
  record();
  // Keeps the intact bytes, because each case overwrites the same file and the next must not build
  // on the damage.
  const std::string good = test::fileText(file);
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* says;
  };
  const Case cases[] = {
      {"truncated",
       [&] { std::ofstream(file, std::ios::binary) << good.substr(0, good.size() / 2); },
       "it is truncated (its end and checksum are missing)"},
      {"edited",
       [&] {
         std::string bad = good;
         // Flips one bit and leaves the length alone, so the end is still there and only the
         // checksum can give the change away.
         bad[bad.size() / 2] ^= 0x01;
         std::ofstream(file, std::ios::binary) << bad;
       },
       "it was changed after it was recorded (its checksum does not match)"},
      {"not a replay", [&] { std::ofstream(file, std::ios::binary) << "{\"quarryPrefs\": 1}"; },
       "it is not a quarry replay"},
      {"another build",
       [&] {
         // The good file goes back first: rewrite() has to decode it, and the case before left
         // something that is not a recording.
         std::ofstream(file, std::ios::binary) << good;
         rewrite([](replay::Recording& r) { r.header["build"] = "quarry 0.9.0 build 1234abcd"; });
       },
       "it was recorded by another build (quarry 0.9.0 build 1234abcd); this is quarry "},
      {"other data",
       [&] {
         std::ofstream(file, std::ios::binary) << good;
         rewrite([](replay::Recording& r) { r.header["assets"] = "0123456789abcdef"; });
       },
       "it was recorded with other game data (digest 0123456789abcdef; the data in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    std::string printed, error;
    json end;
    // The refusal must come from open(), before a world is built.
    EXPECT_EQ(replay(printed, end, error), -1);
    // Only the start is compared, since some messages go on with this build's name or the data
    // directory.
    EXPECT_THAT(error, ::testing::StartsWith("--replay " + file.string() + ": " + c.says));
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
}

TEST_F(Replay, AReplayThatIsNoFileSaysWhatItIs) {
  const struct {
    const char* path;
    const char* says;
  } cases[] = {
      {"/nonexistent-quarry.qr", "no such file"},
      {"/tmp", "it is a folder, not a replay file"},
      {"/dev/zero", "it is a device, a pipe or a socket, not a replay file"},
  };
  for (const auto& c : cases) {
    app::RunPlan play = plan;
    play.replayFile = c.path;
    app::ReplaySession session;
    std::string error;
    EXPECT_FALSE(session.open(play, error));
    EXPECT_EQ(error, std::string("--replay ") + c.path + ": " + c.says);
  }
}

TEST(ReplayHeader, EveryFieldAReplayReadsIsCheckedBeforeItIsRead) {
  const json good = {{"build", "quarry 1 build x"},
                     {"assets", "0123"},
                     {"seed", 7},
                     {"start", {{"how", "level"}, {"level", 3}}},
                     {"outcome", {{"scene", "Gameplay"}}}};
  const auto fileWith = [&](const std::function<void(json&)>& change) {
    replay::Recording rec;
    rec.header = good;
    change(rec.header);
    replay::append(rec.runs, replay::Frame{});
    return replay::encode(std::move(rec));
  };
  std::string error;
  EXPECT_TRUE(app::readReplay(fileWith([](json&) {}), error)) << error;
  const std::function<void(json&)> spoilt[] = {
      [](json& h) { h["build"] = 3; },
      [](json& h) { h.erase("assets"); },
      [](json& h) { h["seed"] = -1; },
      [](json& h) { h["start"] = "level"; },
      [](json& h) { h["start"]["how"] = "somewhere"; },
      [](json& h) { h["start"]["level"] = "three"; },
      [](json& h) {
        h["outcome"] = json::array({1, 2});
      },
  };
  for (const auto& spoil : spoilt) {
    EXPECT_FALSE(app::readReplay(fileWith(spoil), error));
    EXPECT_EQ(error,
              "its header does not say which build and data made it, how the run started and "
              "how it ended");
  }
}

TEST(ReplayFormat, FramesComeBackAsTheyWerePacked) {
  replay::Recording rec;
  rec.header = {{"build", "b"}};
  replay::Frame f;
  replay::append(rec.runs, f);
  f.raw = 24'731;  // a measured frame
  f.throttle = replay::axisSteps(0.73f);
  f.steering = replay::axisSteps(-1.0f);
  f.brake = replay::axisSteps(0.25f);
  f.lookX = 5;
  f.zoom = -128;
  f.back = f.focusLost = f.drill = true;
  f.arms = {replay::kAxisSteps, 0, -replay::kAxisSteps, 0, 12, -40, 7};
  f.pointers = {{0, 101, replay::pointerSteps(640.5f), replay::pointerSteps(12.25f)},
                {1, 101, 3, -7},
                {2, 1 << 20, 0, 0}};
  f.answers = {{true, 2}, {false, 0}};
  replay::append(rec.runs, f);
  replay::Frame quiet = f;
  quiet.back = quiet.focusLost = quiet.drill = false;
  quiet.zoom = 0;
  quiet.pointers.clear();
  quiet.answers.clear();
  for (int i = 0; i < 1000; ++i) replay::append(rec.runs, quiet);  // nothing new: a run
  EXPECT_EQ(rec.runs.back().count, 1000u) << "kept as one run in memory too";
  quiet.pause = quiet.view = true;
  replay::append(rec.runs, quiet);
  replay::append(rec.runs, quiet);  // the same keys again: sent again
  const std::string bytes = replay::encode(rec);
  EXPECT_LT(bytes.size(), 200u) << "a thousand quiet frames take a few bytes";
  std::string error;
  const auto back = replay::decode(bytes, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->runs, rec.runs);
  EXPECT_EQ(back->header["build"], "b");
  EXPECT_EQ(back->header["frames"], 1004u);
  EXPECT_EQ(replay::frameCount(back->runs), 1004u);
  EXPECT_EQ(replay::axisValue(replay::axisSteps(0.5f)), 0.5f);
  EXPECT_EQ(replay::pointerValue(replay::pointerSteps(640.5f)), 640.5f);
}

}  // namespace
}  // namespace quarry::test
