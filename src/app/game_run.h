// SPDX-License-Identifier: MIT
#pragma once
// One run of the game as the command line chose it.

#include <filesystem>
#include <string>

#include "app/command_line.h"

namespace quarry {
class World;
}

namespace quarry::app {

/// Build numbers of the game's scenes: 0 the main menu, 1 the level selection, 2 the
/// gameplay scene.
inline constexpr int kLevelSelectionScene = 1, kGameplayScene = 2;

/// Runs the game (headless or windowed) and returns the exit code.
int runGame(const Options& options);

/// The assets folder: --assets DIR, else the data that came with the executable.
std::filesystem::path assetsDir(const Options& options);

/// The data folder found from the executable's own folder `exeDir`: `share/quarry` beside
/// its `bin/` (installed, and the build tree's link), else `assets/` beside it (a folder
/// unpacked anywhere). A folder counts when it holds build.json; with none, the first.
std::filesystem::path dataBesideExecutable(const std::filesystem::path& exeDir);

/// The number of levels of the level table of `dir`, or -1 with its one-line message in
/// `error` when the table is refused.
int levelCount(const std::filesystem::path& dir, std::string& error);

/// Reads the build order and every scene of `dir` into `world` (its Assets service).
/// On a refused file returns false with the one-line message in `error`; nothing is added.
/// `readLater`: only the first scene now, the others on a worker thread (a window's start;
/// the run then calls the Assets' finishReading before anything else can load).
bool registerScenes(World& world, const std::filesystem::path& dir, std::string& error,
                    bool readLater = false);
/// Physics, settings, the scenes of the build order and the UI system: a world ready to boot.
bool prepareWorld(World& world, const Options& options, std::string& error,
                  bool readScenesLater = false);

/// Sets up the run's OS services: `dir`/settings.json loaded into their settings, and for
/// window runs the xdg-open backend (headless runs record URLs). A broken settings file
/// returns false with one message in `error`; a missing one is logged and the run goes on.
bool installOsServices(World& world, const std::filesystem::path& dir, bool window,
                       std::string& error);

/// Gives the run the player's files (user_places.h: playerFiles): the preference file of
/// --prefs PATH, else $XDG_DATA_HOME/quarry/prefs.json, the records beside it, and the
/// settings file, $XDG_CONFIG_HOME/quarry/settings.json (beside --prefs PATH), which an
/// earlier version's in the data folder is moved to once.
void installPrefs(World& world, const Options& options);
/// Keeps the run's player settings in `file`, saved at the ends of frames that changed them.
void installSettings(World& world, const std::filesystem::path& file);

/// --level N: boots the main menu and takes a player's road from it to level N (the
/// menu's play, then the level selection's choice of N, locked or not), so that whatever
/// survives scene loads (ads manager, native ad panel, music) is made as on any start.
/// Returns with the gameplay scene of level N loaded and not yet started, or false with
/// a message when the scenes lack that road.
bool enterLevel(World& world, int level, std::string& error);

}  // namespace quarry::app
