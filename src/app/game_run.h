// SPDX-License-Identifier: MIT
#pragma once
// What every run of the game sets up the same way, from its plan: the world's services and
// data, the store, and the start of play (the autopilot, the recording, the road from the
// main menu to a level).

#include <filesystem>
#include <memory>
#include <string>

#include "app/run_plan.h"
#include "runtime/prefs/prefs_store.h"

namespace quarry {
class World;
}

namespace quarry::app {

class Autopilot;
class RunRecording;

/// Build numbers of the game's scenes: 0 the main menu, 1 the level selection, 2 the
/// gameplay scene.
inline constexpr int kLevelSelectionScene = 1, kGameplayScene = 2;

/// The number of levels of the level table of `dir`, or -1 with its one-line message in
/// `error` when the table is refused.
int levelCount(const std::filesystem::path& dir, std::string& error);

/// Reads the build order and every scene of `dir` into `world` (its Assets service).
/// On a refused file returns false with the one-line message in `error`; nothing is added.
/// `readLater`: only the first scene now, the others on a worker thread (a window's start;
/// the run then calls the Assets' finishReading before anything else can load).
bool registerScenes(World& world, const std::filesystem::path& dir, std::string& error,
                    bool readLater = false);
/// Physics, settings, the scenes of the build order, the simulated ads and the UI system of
/// the plan's data: a world ready to boot.
bool prepareWorld(World& world, const RunPlan& plan, std::string& error,
                  bool readScenesLater = false);

/// Sets up the run's OS services: `dir`/settings.json loaded into their settings, and for
/// window runs the xdg-open backend (headless runs record URLs). A broken settings file
/// returns false with one message in `error`; a missing one is logged and the run goes on.
bool installOsServices(World& world, const std::filesystem::path& dir, bool window,
                       std::string& error);

/// Gives the run the plan's store: the preference file, the records and the player's
/// settings beside it (this process holding the store's lock: a store another game holds
/// is read into memory, and kept there, with one line saying so); or a scratch store in
/// memory starting from `scratch`, with the default settings. A replay's recorded store is
/// its own (ReplaySession::start). Returns false when the store is another game's.
bool installStore(World& world, const RunPlan& plan, const PrefMap& scratch = {});
/// Keeps the run's player settings in `file`, saved at the ends of frames that changed them.
void installSettings(World& world, const std::filesystem::path& file);

/// --level N: boots the main menu and takes a player's road from it to level N (the
/// menu's play, then the level selection's choice of N, locked or not), so that whatever
/// survives scene loads (ads manager, native ad panel, music) is made as on any start.
/// Returns with the gameplay scene of level N loaded and not yet started, or false with
/// a message when the scenes lack that road.
bool enterLevel(World& world, int level, std::string& error);

/// What a run of play is started with, and ends with.
struct PlayStart {
  std::unique_ptr<Autopilot> pilot;         ///< --autoplay
  std::unique_ptr<RunRecording> recording;  ///< --record FILE
  PlayStart();
  PlayStart(PlayStart&&) noexcept;
  PlayStart& operator=(PlayStart&&) noexcept;
  ~PlayStart();
};
/// Starts play in a prepared world as the plan says: the autopilot first (starting
/// mid-campaign, it writes the progress into the store the run and its recording start
/// from), the recording, then level N entered from the main menu, or the main menu booted.
/// False with the message in `error`.
bool startPlay(World& world, const RunPlan& plan, PlayStart& start, std::string& error);
/// After the last frame: the autopilot's report on `out`, the recording written. The exit
/// code: 0, or 1 when a level asked for was not completed or the file was not written
/// (the line in `error`).
int finishPlay(PlayStart& start, std::ostream& out, std::string& error);

}  // namespace quarry::app
