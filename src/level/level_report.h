// SPDX-License-Identifier: MIT
#pragma once
// LevelReport: on the heads-up display beside UIHandler. It watches the level as it is
// played — when the countdown first runs, the machine's speed and health, the task counters —
// and, once the completion panel is up, fills the report on it: the time taken, the
// countdown left, the damage taken, the work cycles and the time per cycle on arm levels,
// the best time with its "NEW BEST" mark, and a plot of speed and health over the level.
// The run goes into the records (platform/engine/records.h). It changes nothing of the level.

#include <array>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace quarry {

/// A run's time as the report and the level selection show it: "M:SS.s".
std::string formatRecordTime(float seconds);

class LevelReport : public Component {
  QUARRY_COMPONENT(LevelReport)
 public:
  // --- Set in the scene ----------------------------------------------------------
  /// The completion and rating panels: the level is done once either is up.
  Ref<SceneObject> complete;
  Ref<SceneObject> rateUs;
  /// The display's health bar (1 is full health).
  Ref<Image> health;
  /// The report's values.
  Ref<Text> timeValue, countdownValue, damageValue, cyclesValue, bestValue;
  /// The plot's key of the speed line: it names the top of its scale.
  Ref<Text> speedKey;
  /// The cycles row (hidden on driving levels) and the "NEW BEST" mark.
  Ref<SceneObject> cyclesRow, newBest;
  Ref<Plot> plot;
  Color speedColor, healthColor;

  /// Seconds of game time between two points of the plot.
  static constexpr double kSampleSeconds = 0.5;

  void onFrame() override;

  /// The figures of the run as reported (valid once reported() is true).
  const records::LevelRun& run() const { return run_; }
  bool reported() const { return reported_; }
  bool newBestRun() const { return newBest_; }

 private:
  void watch();
  void report();
  float machineSpeed() const;

  bool watching_ = false;  ///< the countdown has run in this level
  bool reported_ = false;
  bool newBest_ = false;
  bool started_ = false;  ///< the first frame was seen
  double start_ = 0.0, nextSample_ = 0.0, sampleEvery_ = kSampleSeconds, lastCycleAt_ = 0.0;
  float lastHealth_ = 1.0f, damage_ = 0.0f, topSpeed_ = 0.0f;
  int cycles_ = 0;
  std::array<int, 4> counters_{};
  std::vector<float> speeds_, healths_;
  records::LevelRun run_;
};

}  // namespace quarry
