// SPDX-License-Identifier: MIT
#pragma once
// The monkey: plays the game at random for as long as asked, through the player's inputs
// only — taps and holds of the buttons a press would reach, drags of sliders, taps
// anywhere, the driving axes and sticks, the keys of the window's control table (pause,
// arm keys, drill, bucket) and its fixed keys (Escape, C, the wheel), and the answers to
// full-screen ads that a player gives (close, skip, watch to the end) — and watches for
// what a player would call broken:
//   - a soft-lock: for a whole game minute no widget would answer a press (and no ad is up
//     to answer) while the game runs;
//   - growth: a scene that holds more live objects each time it is entered, or a heap that
//     keeps growing;
//   - error lines in the log.
// A crash ends the process (and a sanitizer build reports it).
//
//   quarry --headless --monkey SEED [--minutes M] [--scene NAME | --level N]
//
// A game minute is 3600 frames of the fixed 1/60 s clock (unscaled: a paused game's minutes
// still pass). Every game minute prints one line; the last line is the verdict. The game
// starts on the main menu, which builds what survives scene loads, and goes on at once to
// the scene asked for (the gameplay scene on level N as the level selection loads it). When
// the presses lead away from there, the monkey plays on for a minute and then goes back, as
// a player starting that scene again. When the game quits (the menu's exit), it is started
// again on the same store.

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace quarry {
class World;
}

namespace quarry::app {

struct RunPlan;

/// Exit codes of a monkey run.
enum MonkeyExit : int {
  kMonkeyClean = 0,     ///< nothing found
  kMonkeyNoStart = 1,   ///< the game could not start (a refused data file)
  kMonkeyBadScene = 2,  ///< --scene names no scene of the build order (a bad command line)
  kMonkeySoftLock = 3,  ///< no widget answered for a game minute
  kMonkeyGrowth = 4,    ///< live objects or heap grew without bound
  kMonkeyErrorLog = 5,  ///< the game logged error lines
};

class Monkey {
 public:
  static constexpr int kMinuteFrames = 3600;

  /// Where the game is: a scene's build number and, in the gameplay scene, the level.
  struct Place {
    int scene = 0;
    int level = -1;
    auto operator<=>(const Place&) const = default;
  };

  /// What a game minute saw; the run's verdict comes from these and the visits.
  struct Minute {
    int index = 0;
    Place place;
    std::size_t objects = 0;
    double heapMiB = 0.0;
    int taps = 0, holds = 0, drags = 0, misses = 0, keys = 0, adsAnswered = 0;
    std::uint64_t errors = 0;
    bool locked = false;
  };

  Monkey(std::uint32_t seed, Place start);

  /// A world to play (at the start and after the game quit). Ads wait for its answers.
  void attach(World& world);
  /// Before the world ends: its error lines stay counted.
  void detach();
  /// This frame's input: call before each tick.
  void beforeFrame();
  /// After each tick: the checks, and at the end of each game minute its line to `out`.
  void afterFrame(std::ostream& out);

  /// A soft-lock was seen: the run should stop.
  bool locked() const { return locked_; }
  std::int64_t frames() const { return frames_; }
  const std::vector<Minute>& minutes() const { return minutes_; }
  /// The findings of the whole run, one line each (empty: nothing found).
  std::vector<std::string> findings(MonkeyExit& code) const;
  static std::string describe(Place p);

 private:
  struct Finger {
    enum class Kind { Idle, Tap, Hold, Drag };
    Kind kind = Kind::Idle;
    int pointer = 0;
    bool down = false;
    std::int64_t until = 0;  ///< frame at which the action ends
    std::int64_t start = 0;
    int moveFrames = 0;
    Ref<Slider> slider;
    float fromValue = 0.0f, toValue = 0.0f;
    Vec2 at{0.0f};
  };
  struct Visits {
    int count = 0;
    std::size_t secondObjects = 0, lastObjects = 0;
    /// Live objects by name on entering, at the second visit and the last (what grew).
    std::map<std::string, int> secondNames, lastNames;
  };

  int roll(int lo, int hi);  // uniform, both ends included
  float unit();              // uniform 0..1
  bool chance(double p);
  Place here() const;
  void refreshWidgets();
  void moveFinger(Finger& f);
  void startAction(Finger& f);
  void liftFinger(Finger& f);
  void drive();
  void answerAds();
  void entered();

  std::mt19937 random_;
  Place start_;
  World* world_ = nullptr;
  std::int64_t frames_ = 0;  ///< over all worlds
  std::vector<Finger> fingers_;
  std::vector<Ref<SceneObject>> widgets_;  ///< answer a press now (refreshed now and then)
  std::int64_t widgetsAt_ = -1;
  std::int64_t lastResponsive_ = 0;
  std::int64_t driveUntil_ = 0;
  float throttle_ = 0.0f, steering_ = 0.0f, brake_ = 0.0f;
  float leftStickY_ = 0.0f, rightStickX_ = 0.0f, rightStickY_ = 0.0f;
  bool pad_ = false;
  int held_ = -1;  ///< machine key held: arm slot * 2 (+1 down), 2 * slots the drill; -1 none
  std::int64_t holdUntil_ = 0;
  std::uint64_t adShow_ = 0;  ///< the full-screen showing being answered
  std::int64_t adAnswerAt_ = 0;
  bool adSkip_ = false;
  std::uint64_t loadsSeen_ = 0;
  std::int64_t awaySince_ = -1;
  std::uint64_t errorsBefore_ = 0;  ///< of earlier worlds
  bool locked_ = false;
  Minute minute_;
  std::vector<Minute> minutes_;
  std::map<Place, Visits> visits_;
};

/// --monkey: plays from the plan's scene (and level) for `plan.monkeyMinutes` game minutes,
/// printing to `out`; returns a MonkeyExit code.
int runMonkey(const RunPlan& plan, std::ostream& out);

}  // namespace quarry::app
