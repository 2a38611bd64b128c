// SPDX-License-Identifier: MIT
#pragma once
// The recorder and the player of a run's input, at the world's input tap
// (runtime/core/input_tap.h). The recorder hands the game each value as the file keeps it
// (axes in 1/32768, pointer positions in 1/64 pixel) and notes it; the player hands the
// game the recorded values instead of any device's.

#include <functional>
#include <optional>

#include "runtime/core/input_tap.h"
#include "runtime/replay/replay_file.h"

namespace quarry {

class World;

namespace replay {

/// What a run starts from, besides its build and data: the preference values, the records,
/// the simulated ad networks' settings and the random seed, as header fields.
nlohmann::json captureStart(World& world);
/// Gives `world` (made with the header's seed) what `header` says the run started from,
/// kept in memory: the player's own files are not touched. False with `error` when a
/// field does not read.
bool applyStart(World& world, const nlohmann::json& header, std::string& error);

class Recorder : public InputTap {
 public:
  /// Taps `world`'s input until destroyed.
  explicit Recorder(World& world);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void beginTick(TimeUnits& rawDelta, InputState& input) override;
  void pointerEvents(std::vector<PointerEvent>& events) override;
  void adAnswer(bool video, int outcome) override;

  /// The frames so far, as runs (the last one whole only once the next tick began).
  std::vector<FrameRun> takeRuns();

 private:
  World& world_;
  std::vector<FrameRun> runs_;
  std::optional<Frame> current_;  ///< this tick's frame: its pointer events come later
  std::vector<Answer> pending_;
};

class Player : public InputTap {
 public:
  /// Plays `runs` into `world` until destroyed (or the frames run out: then nothing).
  Player(World& world, const std::vector<FrameRun>& runs);
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void beginTick(TimeUnits& rawDelta, InputState& input) override;
  void pointerEvents(std::vector<PointerEvent>& events) override;
  void adAnswer(bool, int) override {}

  /// Frames handed out so far; all of them once `finished()`.
  std::uint64_t played() const { return played_; }
  bool finished() const { return run_ >= runs_.size(); }

 private:
  World& world_;
  const std::vector<FrameRun>& runs_;
  std::size_t run_ = 0;      ///< the run being played
  std::uint64_t inRun_ = 0;  ///< frames of it played
  std::uint64_t played_ = 0;
  const Frame* current_ = nullptr;
};

}  // namespace replay
}  // namespace quarry
