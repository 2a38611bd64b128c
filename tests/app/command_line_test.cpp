// SPDX-License-Identifier: MIT
// The command line as a user meets it: --help and --version answer on standard output and
// exit 0, a bad flag or a folder without data fails with one line; the data folder is found
// from the executable's own place.

#include "app/command_line.h"

#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_run.h"
#include "app/option_table.h"
#include "support/file_text.h"
#include "support/level_table.h"
#include "support/scratch_dir.h"

namespace quarry::app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(CommandLine, HelpAndVersionAreFlags) {
  const std::pair<std::vector<std::string>, app::RunPlan::Run> cases[] = {
      {{"--help"}, app::RunPlan::Run::Help},
      {{"-h"}, app::RunPlan::Run::Help},
      {{"--version"}, app::RunPlan::Run::Version},
      {{"--headless", "--help", "--frames", "3"}, app::RunPlan::Run::Help},
      {{"--headless"}, app::RunPlan::Run::Play},
  };
  for (const auto& [args, expected] : cases) {
    PlanError error;
    const auto p = makePlan(args, error);
    ASSERT_TRUE(p) << error.message;
    EXPECT_EQ(p->run, expected) << args[0];
  }
  EXPECT_NE(helpText().find(usage()), std::string::npos);
}

// What one run of the executable left behind. A code of -1 means it did not exit normally.
struct ProcessRun {
  int code = -1;
  std::string out, err;
};

/// Runs the executable with its XDG folders (progress, settings, log) at `dir`, never the
/// player's (which other runs may be saving), its output kept there.
ProcessRun runQuarryIn(const fs::path& dir, const std::string& args) {
  const std::string cmd = "XDG_DATA_HOME=" + dir.string() + " XDG_CONFIG_HOME=" + dir.string() +
                          " XDG_STATE_HOME=" + dir.string() + " " + std::string(QUARRY_BINARY) +
                          " " + args + " >" + (dir / "out").string() + " 2>" +
                          (dir / "err").string();
  ProcessRun r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = test::fileText(dir / "out");
  r.err = test::fileText(dir / "err");
  fs::remove(dir / "out");
  fs::remove(dir / "err");
  return r;
}

ProcessRun runQuarry(const std::string& args) {
  // One folder a test: CTest runs the tests of this file side by side.
  const test::ScratchDir scratch(
      "quarry_cli_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  // Its preference file there too, never the player's (which other runs may be saving).
  return runQuarryIn(scratch.path(), args);
}

TEST(CommandLine, TheExecutableAnswersAsCommandLineProgramsDo) {
  const ProcessRun help = runQuarry("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, helpText());
  EXPECT_EQ(help.err, "");

  const ProcessRun version = runQuarry("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, versionText());
  EXPECT_TRUE(version.out.starts_with("quarry ")) << version.out;
  // The About line: who holds the copyright and under which licences.
  EXPECT_NE(version.out.find("\nCopyright (c) The Quarry developers. The program is under the MIT "
                             "licence, the game's data under CC BY 4.0.\n"),
            std::string::npos)
      << version.out;

  const ProcessRun bad = runQuarry("--frobnicate");
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "quarry: unknown option \"--frobnicate\"\n" + usage());

  const ProcessRun noData = runQuarry("--headless --frames 1 --assets /nonexistent-quarry-data");
  EXPECT_EQ(noData.code, 1);
  EXPECT_EQ(noData.err,
            "quarry: no game data in /nonexistent-quarry-data (no build.json there); check "
            "--assets\n");
}

TEST(CommandLine, WhatNeedsTheWindowIsRefusedHeadless) {
  for (const char* flag : {"--screenshot /tmp/never.png", "--inject /tmp/never.txt"}) {
    const ProcessRun r = runQuarry(std::string("--headless ") + flag + " --frames 1");
    EXPECT_EQ(r.code, 2) << flag;
    // Cuts the entry at its first space: "--screenshot /tmp/never.png" becomes "--screenshot", the
    // name the message begins with.
    const std::string name = std::string(flag).substr(0, std::string(flag).find(' '));
    EXPECT_TRUE(r.err.starts_with("quarry: " + name +
                                  " needs the window: run it without --headless (under "
                                  "xvfb-run where there is no display)\n"))
        << r.err;
  }
}

TEST(CommandLine, LevelNumbersAreThoseOfTheLevelTable) {
  struct Case {
    std::vector<std::string> args;
    int levelCount;
    const char* error;  ///< "" when the numbers are fine
  };
  const Case cases[] = {
      {{"--level", "14"}, 15, ""},
      {{"--level", "15"}, 15, "--level: 15 is not a level number 0..14"},
      {{"--level", "15"}, 16, ""},
      {{"--autoplay", "--levels", "3-14"}, 15, ""},
      {{"--autoplay", "--levels", "3-15"}, 15, "--levels: 3-15 is not a range within 0..14"},
      {{"--autoplay", "--levels", "15"}, 16, ""},
      {{"--autoplay"}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + " of " + std::to_string(c.levelCount));
    std::string error;
    const auto o = parseOptions(c.args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(checkLevelNumbers(*o, c.levelCount, error), std::string(c.error).empty());
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  EXPECT_EQ(parseOptions({"--autoplay"}, error)->lastLevel, -1) << "-1: to the table's last level";
  PlanError refused;
  const auto whole = makePlan({"--autoplay"}, refused);
  ASSERT_TRUE(whole) << refused.message;
  EXPECT_EQ(whole->firstLevel, 0);
  EXPECT_EQ(whole->lastLevel, test::gameLevelCount() - 1) << "the plan resolves it";
  EXPECT_FALSE(parseOptions({"--level", "-1"}, error));
  EXPECT_EQ(error, "--level: \"-1\" is not a level number (0 or more)");

  // The executable counts the levels of its data.
  const int count = test::gameLevelCount();
  const ProcessRun beyond =
      runQuarry("--headless --level " + std::to_string(count) + " --frames 1");
  EXPECT_EQ(beyond.code, 2);
  EXPECT_EQ(beyond.err, "quarry: --level: " + std::to_string(count) + " is not a level number 0.." +
                            std::to_string(count - 1) + "\n" + usage());
}

TEST(CommandLine, ARefusedFlagLeavesThePlayersStoreAlone) {
  // An empty --prefs once played on, and wrote, the player's own store.
  const std::string use = usage();
  for (const char* args : {"--headless --prefs '' --frames 1", "--headless --record '' --frames 1",
                           "--headless --levels 3-4 --frames 1"}) {
    const test::ScratchDir home("quarry_cli_store");
    const ProcessRun r = runQuarryIn(home.path(), args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'),
              1 + std::count(use.begin(), use.end(), '\n'))
        << "one line and the usage: " << r.err;
    EXPECT_FALSE(fs::exists(home.path() / "quarry")) << args;
  }
}

TEST(CommandLine, TheHeadlessAutopilotPlaysOnAFreshStore) {
  const test::ScratchDir home("quarry_cli_autoplay");
  // Level 9 ends by itself 24 s in.
  const ProcessRun r = runQuarryIn(home.path(), "--headless --autoplay --levels 9");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("autoplay: 1 of 1 levels completed"));
  EXPECT_FALSE(fs::exists(home.path() / "quarry")) << "the player's store was written";
}

TEST(CommandLine, AdsChooseTheSimulatedNetworksAndABadOneIsRefused) {
  std::string error;
  const auto o =
      parseOptions({"--ads", "fill=never", "--ads", "ads2.delay=1.5,video=closed"}, error);
  ASSERT_TRUE(o) << error;
  ASSERT_EQ(o->ads.size(), 3u);
  EXPECT_EQ(o->ads[0].fill.mode, adsim::Fill::Mode::Never);
  EXPECT_EQ(o->ads[1].network, adsim::Network::Secondary);
  EXPECT_DOUBLE_EQ(o->ads[1].delaySeconds, 1.5);
  EXPECT_EQ(o->ads[2].video, adsim::VideoOutcome::ClosedEarly);

  const ProcessRun bad = runQuarry("--headless --ads fill=maybe");
  EXPECT_EQ(bad.code, 2);
  EXPECT_TRUE(bad.err.starts_with(
      "quarry: --ads: fill: \"maybe\" is not always, never or chance:P with P from 0 to 1\n"))
      << bad.err;
}

TEST(CommandLine, TheCampaignIsPlayedThroughWithNoAdEverFilled) {
  const ProcessRun r = runQuarry("--headless --autoplay --ads fill=never");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // The total comes from the level table, so the expected "N of N" grows with the game and a
  // single uncompleted level fails the test.
  const std::string all = std::to_string(test::gameLevelCount());
  EXPECT_NE(r.out.find("autoplay: " + all + " of " + all + " levels completed"), std::string::npos)
      << r.out;
}

TEST(CommandLine, TheDataIsFoundBesideTheExecutable) {
  const test::ScratchDir scratch("quarry_data_lookup");
  const fs::path& root = scratch.path();
  auto dataAt = [](const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream(dir / "build.json") << "{}";
  };
  // Installed: games/quarry with share/games/quarry/ beside games/.
  dataAt(root / "usr/share/games/quarry");
  fs::create_directories(root / "usr/games");
  EXPECT_EQ(dataBesideExecutable(root / "usr/games"), root / "usr/share/games/quarry");
  // Unpacked anywhere: assets/ beside the executable.
  dataAt(root / "portable/assets");
  EXPECT_EQ(dataBesideExecutable(root / "portable"), root / "portable/assets");
  // Both: the installed layout wins.
  dataAt(root / "usr/games/assets");
  EXPECT_EQ(dataBesideExecutable(root / "usr/games"), root / "usr/share/games/quarry");
  // Neither: the installed place, which the error message then names.
  fs::create_directories(root / "empty/games");
  EXPECT_EQ(dataBesideExecutable(root / "empty/games"), root / "empty/share/games/quarry");
  fs::remove_all(root);
}

}  // namespace
}  // namespace quarry::app
