// SPDX-License-Identifier: MIT
#pragma once
// Records of play: each level's best time and the figures of its last completed run, kept
// in a file of their own beside the preference store (the preference keys are not touched).
// A run added is on disk before addRun returns.

#include <optional>
#include <string>

namespace quarry::records {

/// The figures of one completed run of a level.
struct LevelRun {
  float seconds = 0.0f;        ///< game time from the first frame the countdown ran to the end
  float countdownLeft = 0.0f;  ///< seconds left on the countdown at the end
  float damage = 0.0f;         ///< health lost over the run (1 = a whole health bar)
  int cycles = 0;              ///< work cycles: holes, cuts, loads, stones (0: none)
  float secondsPerCycle = 0.0f;
};

/// What is kept of a level that was completed at least once.
struct LevelRecord {
  float bestSeconds = 0.0f;
  std::string bestDate;  ///< when the best run was made, "YYYY-MM-DD HH:MM" (UTC)
  LevelRun last;
  std::string lastDate;
  int runs = 0;  ///< completed runs
};

/// The record of `level`, or nullopt when it was never completed.
std::optional<LevelRecord> get(int level);
/// Adds a completed run of `level`: it is the last run now, and the best when it is faster
/// than the best so far. True when it is the new best (a first run is one).
bool addRun(int level, const LevelRun& run);

}  // namespace quarry::records
