// SPDX-License-Identifier: MIT
#pragma once
// The autopilot: plays the campaign from the main menu through the same inputs a player
// has — driving axes, button presses, slider drags — following each level's walkthrough.
// It reads the screen (which panels are up, where the machine is) but never moves
// objects or calls game components.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

#include "app/walkthrough.h"

namespace quarry {
class World;
class SceneObject;
}  // namespace quarry

namespace quarry::app {

class Autopilot {
 public:
  struct Result {
    int level = 0;
    bool completed = false;
    double gameSeconds = 0.0;
    std::string reason;
  };

  /// Plays levels `first`..`last` (-1: the last of the level table); walkthroughs come from
  /// the level files under `assetsDir`. Starting mid-campaign, the store records the levels
  /// before `first` as completed. The world's data (its Assets) is read already.
  Autopilot(World& world, std::string assetsDir, int first, int last);
  ~Autopilot();

  /// Plays `level` by these steps instead of its file's walkthrough (tests of failures);
  /// they are read as a level file's walkthrough would be.
  void overrideWalkthrough(int level, const nlohmann::json& steps) {
    overrides_[level] = steps.dump();
  }
  /// Sets this frame's inputs; call before every tick.
  void beforeFrame();
  bool finished() const { return phase_ == Phase::Done; }
  const std::vector<Result>& results() const { return results_; }
  /// Every level asked for was completed.
  bool allCompleted() const;
  /// One line per level and the summary, as printed at the end of the run.
  std::string report() const;

 private:
  enum class Phase { Menu, Selection, Level, Outcome, Done };
  struct Steps;

  void menu();
  void selection();
  void level();
  void outcome();
  void finishLevel(bool completed, std::string reason);
  bool condition(const Until& until);
  void drive(const Step& step, bool& arrived);
  void releaseAll();
  /// A walkthrough's object: relative to the level's root, or absolute with a leading "/".
  SceneObject* at(const std::string& path) const;
  bool shown(const std::string& path) const;
  void click(const std::string& path);
  /// The shown, pressable button whose click calls `op` ("UIHandler.OK"), inside `under`
  /// when given, if any.
  SceneObject* buttonCalling(std::string_view op, const Ref<SceneObject>& under = {}) const;
  /// The level's outcome panel that is up (complete, or a failure with why), if any.
  bool outcomeShown(bool& completed, std::string& reason) const;

  World& world_;
  std::string assetsDir_;
  int first_, last_, current_;
  /// Build numbers of the three scenes, from the build order.
  int menuScene_ = 0, selectionScene_ = 1, gameplayScene_ = 2;
  Phase phase_ = Phase::Menu;
  std::vector<Result> results_;
  std::map<int, std::string> overrides_;
  std::unique_ptr<Steps> steps_;
  mutable std::map<std::string, Ref<SceneObject>, std::less<>> roots_;  ///< by name (at())
  int waitFrames_ = 0;
};

}  // namespace quarry::app
