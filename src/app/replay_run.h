// SPDX-License-Identifier: MIT
#pragma once
// --record FILE and --replay FILE: a run's inputs written as they were consumed, and played
// again through the same input path, ending the same way bit for bit. A replay made by
// another build or with other game data is refused with one line, as is a damaged file.

#include <memory>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/replay/input_recorder.h"

namespace quarry {
class World;
}

namespace quarry::app {

struct RunPlan;

/// "quarry X.Y.Z build <the linker's build id>" (or a digest of the executable).
std::string buildIdentity();
/// A digest of every file under `dir` (names and contents).
std::string assetsDigest(const std::filesystem::path& dir);
/// How the run ended, as a replay compares it: frames, game time, scene, level, outcome,
/// countdown, the machine in use and where it is, digests of every object's pose and of
/// the preference values.
nlohmann::json runSummary(World& world);

/// Reads a replay file's bytes: its frames (replay::decode) and every field of its header a
/// replay reads, of its type; nullopt with the one line that says why not. (Whether this
/// build and this data may play it is ReplaySession::open's to say.)
std::optional<replay::Recording> readReplay(std::string_view bytes, std::string& error);

/// Records a run into `plan.recordFile`: begin before the boot, finish at the end.
class RunRecording {
 public:
  /// The plan says how the run begins: on the main menu, or on the road to `plan.level`.
  RunRecording(World& world, const RunPlan& plan);
  /// Writes the file; false with one line in `error`.
  bool finish(std::string& error);

 private:
  World& world_;
  std::string file_;
  nlohmann::json header_;
  replay::Recorder recorder_;
};

/// A recording being played.
class ReplaySession {
 public:
  /// Reads and checks `plan.replayFile` against this build and the data it would play;
  /// false with the one line that says why not.
  bool open(const RunPlan& plan, std::string& error);
  /// After the world is prepared: its seed, the starting values, the player at the input,
  /// and the start as it was recorded (the main menu, or the road to level N).
  bool start(World& world, std::string& error);
  bool finished() const { return player_ && player_->finished(); }
  /// Compares the end with the recording's, prints the verdict; the exit code (0 same).
  int verdict(World& world, std::ostream& out) const;

 private:
  std::string file_;
  replay::Recording recording_;
  std::unique_ptr<replay::Player> player_;
};

/// --headless --replay FILE.
int runHeadlessReplay(const RunPlan& plan, std::ostream& out);

}  // namespace quarry::app
