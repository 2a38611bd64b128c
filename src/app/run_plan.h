// SPDX-License-Identifier: MIT
#pragma once
// The run plan: what the flags ask for, resolved and checked once, before anything runs —
// which run, the data folder, the store, the clock, where play starts, the autopilot's
// levels, the recording and the ads. Every run (window, headless, monkey, replay, records,
// check) is handed the plan and reads nothing else of the command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/option_table.h"
#include "runtime/ads/ads_options.h"
#include "runtime/os/user_places.h"

namespace quarry::app {

struct RunPlan {
  enum class Run { Play, Autoplay, Monkey, Replay, Records, CheckScenes, Help, Version };
  Run run = Run::Play;
  /// In the window (else headless).
  bool window = false;
  /// The run's RunMode bit (the table's column its options were checked against).
  RunMode mode = kHeadlessPlay;

  /// The data folder (it holds build.json), and whether a flag named it.
  std::filesystem::path data;
  bool dataNamed = false;

  /// Where progress, records and the player's settings are kept.
  struct Store {
    enum class Kind {
      File,      ///< prefs.json (and the records and settings beside it)
      Scratch,   ///< a fresh store in memory (the autopilot's, the monkey's)
      Recorded,  ///< the recording's starting values, in memory (a replay)
    };
    Kind kind = Kind::Scratch;
    /// File: the preference file; empty when no home folder is known (then in memory).
    std::filesystem::path prefs;
  } store;

  /// Frames of 1/60 s (tests, headless runs, the autopilot, replays), else the real clock.
  bool fixedClock = true;
  /// Frames to run (-1: until the run ends by itself or the player quits).
  int frames = -1;

  /// Where play starts: the main menu, or level `level` entered from it; for the monkey a
  /// scene of the build order (`scene`, with `level` in the gameplay scene).
  int level = -1;
  int scene = 0;
  /// The autopilot's levels, resolved against the level table.
  int firstLevel = 0, lastLevel = 0;

  std::uint32_t monkeySeed = 0;
  int monkeyMinutes = 10;

  std::string screenshot;  ///< the window's last frame as a PNG
  std::string inject;      ///< the window's script of clicks and screenshots
  std::string recordFile;  ///< where the run's input is written
  std::string replayFile;  ///< the recorded run to play again
  std::string listenFile;  ///< where the headless autopilot's sound is rendered (a WAV file)
  /// The simulated networks' settings given on the command line (after settings.json's).
  std::vector<adsim::AdsSetting> ads;
  bool verbose = false;

  /// Every file of the player's this run reads or writes (user_places.h): the preference
  /// file of a File store, the settings, the log, the screenshots, the controller
  /// mappings, the sound cache. With --prefs PATH the settings and the log live beside it.
  PlayerFiles files;
  /// The player's settings file (empty unless the store is a file): in the configuration
  /// folder, or beside --prefs PATH.
  std::filesystem::path settingsFile() const;
};

/// A refused command line or a data folder that cannot be used.
struct PlanError {
  std::string message;  ///< one line: what and where
  int code = 2;         ///< 2 a bad command line, 1 unusable data
  bool usage = true;    ///< the usage follows the line (a flag or a value refused)
};

/// Resolves `options`: which run they ask for, and every flag checked against it (a flag
/// the run does not use, an empty path, two flags that say the same thing, a level
/// beyond the level table, a scene the build order lacks). nullopt with `error` when refused.
std::optional<RunPlan> resolvePlan(const Options& options, PlanError& error);
/// parseOptions and resolvePlan in one: the plan of a command line.
std::optional<RunPlan> makePlan(const std::vector<std::string>& args, PlanError& error);

/// --level N and --levels A-B against the `levelCount` levels of the level table; false
/// with what and where in `error` for a number beyond them.
bool checkLevelNumbers(const Options& options, int levelCount, std::string& error);

/// The data that came with the executable (installed, or in a folder beside it).
std::filesystem::path installedData();
/// The data folder found from the executable's own folder `exeDir`: `share/games/quarry`
/// beside its `games/` (installed, and the build tree's link), else `assets/` beside it (a
/// folder unpacked anywhere). A folder counts when it holds build.json; with none, the first.
std::filesystem::path dataBesideExecutable(const std::filesystem::path& exeDir);

}  // namespace quarry::app
