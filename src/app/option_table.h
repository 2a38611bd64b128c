// SPDX-License-Identifier: MIT
#pragma once
// The executable's options, in one table: each option's name, its argument, the runs it
// goes with and its help text. The parser, the usage, --help and the checks of the
// manual page and the README read this table; nothing else lists the options.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/ads/ads_options.h"

namespace quarry::app {

/// The runs the flags choose between. The window and headless sides of a run are apart
/// where their options differ (--screenshot draws on the window's picture).
enum RunMode : unsigned {
  kWindowPlay = 1u << 0,        ///< the window: the main menu, or --level N
  kHeadlessPlay = 1u << 1,      ///< --headless: frames on the fixed clock
  kWindowAutoplay = 1u << 2,    ///< --autoplay, watched in the window
  kHeadlessAutoplay = 1u << 3,  ///< --headless --autoplay
  kMonkeyRun = 1u << 4,         ///< --headless --monkey SEED
  kWindowReplay = 1u << 5,      ///< --replay FILE
  kHeadlessReplay = 1u << 6,    ///< --headless --replay FILE
  kRecordsRun = 1u << 7,        ///< --records
  kCheckRun = 1u << 8,          ///< --check-scenes [DIR]
  kInfoRun = 1u << 9,           ///< --help, --version
};
inline constexpr unsigned kPlay = kWindowPlay | kHeadlessPlay;
inline constexpr unsigned kAutoplay = kWindowAutoplay | kHeadlessAutoplay;
inline constexpr unsigned kReplay = kWindowReplay | kHeadlessReplay;
inline constexpr unsigned kWindowRuns = kWindowPlay | kWindowAutoplay | kWindowReplay;
/// Every run that plays the game (a world on the game's data).
inline constexpr unsigned kGameRuns = kPlay | kAutoplay | kMonkeyRun | kReplay;

/// The flags as given, each value checked for its own form only (a number, a range, an
/// ads setting). Which of them go together, and what they resolve to, is the run plan's
/// (run_plan.h).
struct Options {
  bool headless = false;
  int frames = -1;        ///< -1: run until quit
  std::string prefsPath;  ///< --prefs PATH
  bool verbose = false;
  bool checkScenes = false;
  std::string checkDir;  ///< --check-scenes DIR
  bool autoplay = false;
  /// --levels A-B; lastLevel -1: to the last level of the level table.
  int firstLevel = 0, lastLevel = -1;
  std::string screenshot;  ///< PNG path
  int level = -1;          ///< --level N
  std::string assetsDir;   ///< --assets DIR
  std::string inject;      ///< --inject FILE
  bool monkey = false;     ///< --monkey SEED
  std::uint32_t monkeySeed = 0;
  int monkeyMinutes = 10;  ///< --minutes M
  std::string scene;       ///< --scene NAME
  /// --ads SPEC (may be repeated): the simulated networks' fill, delay, video outcome.
  std::vector<adsim::AdsSetting> ads;
  bool records = false;    ///< --records
  std::string recordFile;  ///< --record FILE
  std::string replayFile;  ///< --replay FILE
  std::string listenFile;  ///< --listen FILE
  bool help = false;       ///< --help, -h
  bool version = false;    ///< --version
  /// The options given, by their table names, in order (a repeated one once).
  std::vector<std::string> given;
  bool has(std::string_view name) const;
};

/// One option of the table.
struct OptionSpec {
  const char* name;      ///< "--level"
  const char* alias;     ///< "-h", or nullptr
  const char* argument;  ///< "N"; "[DIR]" when it may be left out; nullptr: none
  unsigned modes;        ///< the RunMode bits of the runs it goes with
  /// What it does, as --help says it ("\n" starts a continuation line).
  const char* help;
  /// Stores the option (and its argument) in `o`; false with what is wrong in `error`.
  bool (*set)(Options& o, const std::string& value, std::string& error);
  /// It says which run it is (--autoplay, --monkey, ...): the run's other flags go with it.
  bool choosesRun = false;
  /// Its argument is a path (an empty one names nothing and is refused).
  bool path = false;
};

/// Every option, in the order --help lists them.
std::span<const OptionSpec> optionTable();
/// The option named `name` (or its alias), or nullptr.
const OptionSpec* findOption(std::string_view name);

/// Reads argv by the table: each option and the form of its value. A flag the table lacks,
/// a missing or malformed value: nullopt with what and where in `error`. Which flags go
/// together is checked by resolvePlan (run_plan.h).
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

/// The synopsis, one line a run, from the table.
std::string usage();
/// --help: the usage and what every option does, from the table.
std::string helpText();
/// --version: "quarry X.Y.Z".
std::string versionText();

}  // namespace quarry::app
