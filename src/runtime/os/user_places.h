// SPDX-License-Identifier: MIT
#pragma once
// Where the game keeps the player's files: the desktop's base folders (an environment
// variable counts only when it holds an absolute path, else its default under the home
// folder), each with a "quarry" folder of the game's own, and every file the game writes
// in one place (PlayerFiles). In the web build all of them live in the one folder the page
// keeps in the browser's storage, and there is no log file and no screenshot folder.

#include <filesystem>
#include <functional>
#include <string>

namespace quarry {

/// Reads an environment variable; nullptr when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

/// The game's folders under the base folders; each empty when no home folder is known.
struct UserPlaces {
  std::filesystem::path config;  ///< $XDG_CONFIG_HOME/quarry (~/.config/quarry)
  std::filesystem::path data;    ///< $XDG_DATA_HOME/quarry (~/.local/share/quarry)
  std::filesystem::path state;   ///< $XDG_STATE_HOME/quarry (~/.local/state/quarry)
  std::filesystem::path cache;   ///< $XDG_CACHE_HOME/quarry (~/.cache/quarry)
  /// The desktop's pictures folder ($XDG_PICTURES_DIR, or its line in
  /// $XDG_CONFIG_HOME/user-dirs.dirs); empty when there is none (unset, or the home folder
  /// itself, which is how that file says "none").
  std::filesystem::path pictures;
};

/// The places from the process's environment (the home folder: $HOME, else the user's entry).
UserPlaces userPlaces();
/// The same from `env` and `home` (tests).
UserPlaces userPlaces(const EnvLookup& env, const std::filesystem::path& home);

/// Every file of the player that the game reads or writes, for one run.
struct PlayerFiles {
  std::filesystem::path prefs;     ///< the progress: data/prefs.json, or --prefs PATH
  std::filesystem::path records;   ///< the records of play, beside the progress
  std::filesystem::path settings;  ///< config/settings.json; beside --prefs PATH
  /// Where earlier versions kept the settings (data/settings.json): moved to `settings`
  /// once (moveOldSettings). Empty with --prefs PATH and in the web build.
  std::filesystem::path oldSettings;
  std::filesystem::path controllerMappings;  ///< config/gamecontrollerdb.txt (read only)
  std::filesystem::path logs;                ///< the log files' folder: state/; beside --prefs PATH
  std::filesystem::path screenshots;         ///< pictures/Quarry, else data/screenshots
  std::filesystem::path cache;               ///< cache/: the synthesised sounds
};

/// The files of a run from `places`; `prefsOverride` (--prefs PATH, or empty) keeps the
/// progress there, with the settings and the log beside it (a run with files of its own).
/// Paths stay empty where no folder is known.
PlayerFiles playerFiles(const UserPlaces& places, const std::filesystem::path& prefsOverride);
/// The same from the process's environment.
PlayerFiles playerFiles(const std::filesystem::path& prefsOverride = {});

/// Moves the settings file of an earlier version (and its previous copy, `.bak`) from
/// `files.oldSettings` to `files.settings`, once: only when the old one exists and the new
/// one does not. Returns the one line to log about it ("" when nothing was moved); on a
/// failure the old file stays where it was, `files.settings` names it for this run, and the
/// line says why.
std::string moveOldSettings(PlayerFiles& files);

}  // namespace quarry
