#pragma once
// The game state that outlives a scene: the level being played, the per-level
// countdowns and mission statements, and the task counters. Static values only; they
// live for the whole run (a new run starts from the initial values).

#include <array>
#include <string>

namespace quarry {

class GameConstants {
 public:
  GameConstants() = delete;

  static constexpr int kLevelCount = 15;

  /// Index (0..14) of the level chosen on the level selection.
  static int CurrentLevel;
  /// A 0/1 toggle flipped by UIHandler::ControlsSwitching; nothing reads it.
  static int controls;
  /// Countdown of each level, whole seconds.
  static const std::array<int, kLevelCount> Timer;
  /// Drill holes completed in the current rock-drilling task.
  static int HoleCount;
  /// Large stones cut in the current blade task.
  static int BigStone;
  /// Loads delivered into trucks in the current loader task.
  static int RadCount;
  /// Stones dropped into the dumper in the current bucket task.
  static int StoneCount;
  /// Mission statement of each level.
  static const std::array<std::string, kLevelCount> MissionStatement;
};

}  // namespace quarry
