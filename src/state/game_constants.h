// SPDX-License-Identifier: MIT
#pragma once
// The game state that outlives a scene: the level being played, the per-level
// countdowns and mission statements, and the task counters. Static values only; they
// live for the whole run (a new run starts from the initial values). The per-level
// tables are filled from the level table of the game's data (levels.json) when the run
// reads it, before its first scene, and are not written afterwards.

#include <string>
#include <vector>

namespace quarry {

class GameConstants {
 public:
  GameConstants() = delete;

  /// Index (0 .. the number of levels - 1) of the level chosen on the level selection.
  static int CurrentLevel;
  /// A 0/1 toggle flipped by UIHandler::ControlsSwitching; nothing reads it.
  static int controls;
  /// Countdown of each level, whole seconds; one entry a level of the level table.
  static std::vector<int> Timer;
  /// Drill holes completed in the current rock-drilling task.
  static int HoleCount;
  /// Large stones cut in the current blade task.
  static int BigStone;
  /// Loads delivered into trucks in the current loader task.
  static int RadCount;
  /// Stones dropped into the dumper in the current bucket task.
  static int StoneCount;
  /// Mission statement of each level; one entry a level of the level table.
  static std::vector<std::string> MissionStatement;
};

}  // namespace quarry
