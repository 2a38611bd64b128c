// SPDX-License-Identifier: MIT
#pragma once
// The executable's command line: parsing and the run it selects.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ads/ads_options.h"

namespace quarry::app {

struct Options {
  bool headless = false;
  int frames = -1;        ///< -1: run until quit
  std::string prefsPath;  ///< empty: the default store under $XDG_DATA_HOME/quarry
  bool verbose = false;
  bool checkScenes = false;
  std::string checkDir;  ///< for --check-scenes; empty: the installed assets
  bool autoplay = false;
  /// --levels A-B; lastLevel -1: to the last level of the level table.
  int firstLevel = 0, lastLevel = -1;
  bool levelsGiven = false;  ///< --levels was given
  std::string screenshot;    ///< PNG path
  int level = -1;            ///< --level N: start in the gameplay scene on level N
  std::string assetsDir;     ///< --assets DIR
  std::string inject;        ///< --inject FILE: scripted clicks and screenshots (window)
  bool monkey = false;       ///< --monkey SEED: random play through the player's inputs
  std::uint32_t monkeySeed = 0;
  int monkeyMinutes = 10;  ///< --minutes M: game minutes of monkey play
  std::string scene;       ///< --scene NAME: where the monkey starts
  /// --ads SPEC (may be repeated): the simulated networks' fill, delay, video outcome.
  std::vector<adsim::AdsSetting> ads;
  bool records = false;    ///< --records: print the records table
  std::string recordFile;  ///< --record FILE: write the run's inputs for a replay
  std::string listenFile;  ///< --listen FILE: the headless autoplay's sound into a WAV file
  std::string replayFile;  ///< --replay FILE: play a recorded run again
  bool help = false;       ///< --help, -h: the options on standard output
  bool version = false;    ///< --version
};

/// Parses argv; on a bad flag returns nullopt and fills `error` with what and where.
/// Level numbers are checked against the level table afterwards (checkLevelNumbers).
std::optional<Options> parse(const std::vector<std::string>& args, std::string& error);
/// --level N and --levels A-B against the `levelCount` levels of the level table; on a
/// number beyond them returns false with what and where in `error`.
bool checkLevelNumbers(const Options& options, int levelCount, std::string& error);
std::string usage();
/// --help: the usage and what every option does.
std::string helpText();
/// --version: "quarry X.Y.Z".
std::string versionText();
/// Parses, runs, and returns the process exit code (2 for a bad command line).
int run(int argc, char** argv);

}  // namespace quarry::app
