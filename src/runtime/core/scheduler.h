// SPDX-License-Identifier: MIT
#pragma once
// The scheduler of a run: timed sequences (member coroutines of components, resumed as
// their waits are met) and delayed calls by name (an operation called after some game
// time, once or repeating). The world owns it, gives it its clocks and runs its passes at
// their stages of the tick; see engine-semantics.md sections 5.3 and 5.8 for the rules.
//
// Owners are components by handle: a sequence or call whose owner is gone ends quietly.

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/engine.h"

namespace quarry {

/// The clocks of a run, in clock units (TimeUnits).
struct Clocks {
  std::int64_t frame = 0;       ///< frames ticked so far
  TimeUnits gameTime = 0;       ///< scaled time: advances by frameDelta each frame
  TimeUnits fixedTime = 0;      ///< the game time physics has been simulated up to
  TimeUnits unscaledTime = 0;   ///< real time, unaffected by the time scale
  TimeUnits frameDelta = 0;     ///< this frame's scaled delta (capped, times the scale)
  TimeUnits unscaledDelta = 0;  ///< this frame's raw delta
  TimeUnits physicsStep = 0;    ///< the length of one physics step
  /// Physics steps simulated so far.
  std::int64_t physicsSteps() const { return physicsStep > 0 ? fixedTime / physicsStep : 0; }
};

class Scheduler {
 public:
  /// Reads `clocks` (owned by the world) whenever it looks at the time.
  explicit Scheduler(const Clocks& clocks);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  /// Ends everything at once without resuming anything (the run is ending): the
  /// coroutine frames are freed before the components they belong to.
  void clear();
  Scheduler& operator=(const Scheduler&) = delete;

  // --- Sequences -------------------------------------------------------------------
  /// Takes `s` over for `owner` (a component of `ownerObject`) and runs it until its first
  /// wait; named `name` for stopping.
  SequenceId start(Handle owner, const SceneObject* ownerObject, Sequence s, std::string_view name);
  /// Stops the first-started live sequence of that name of `owner`.
  void stop(Handle owner, std::string_view name);
  void stop(Handle owner, SequenceId id);
  void stopAll(Handle owner);
  /// Ends every sequence owned by a component of these objects (deactivated or destroyed).
  void stopOwnedBy(const std::unordered_set<const SceneObject*>& objects);
  int liveSequences() const;
  /// The timed-sequence pass of a frame: frame, game-time and unscaled waits that are due
  /// resume, in the order their waits began.
  void resumeDue();
  /// After a physics step: the sequences waiting for one resume.
  void resumeAfterPhysicsStep();
  /// Forgets ended sequences (at a scene load and after each pass).
  void compact();

  // --- Delayed calls -----------------------------------------------------------------
  /// Calls `op` (taking no argument) of `owner` after `delay` game time, then every
  /// `period` when positive.
  void callLater(Handle owner, const SceneObject* ownerObject, const OperationDesc& op,
                 TimeUnits delay, TimeUnits period);
  /// Cancels `owner`'s calls of `op` (all of them when `op` is empty).
  void cancel(Handle owner, std::string_view op);
  /// Cancels every call owned by a component of these objects.
  void cancelOwnedBy(const std::unordered_set<const SceneObject*>& objects);
  bool pending(Handle owner, std::string_view op) const;
  /// The delayed-call pass of a frame: calls due by the game time run, earliest first.
  void runDueCalls();
  /// Forgets cancelled and finished calls.
  void dropDeadCalls();

 private:
  struct SequenceEntry;
  struct CallEntry;
  void end(SequenceEntry& e);
  void resume(SequenceEntry& e);
  void noteWait(SequenceEntry& e);
  void resumeInOrder(std::vector<SequenceEntry*>& due);

  const Clocks& clocks_;
  std::vector<std::unique_ptr<SequenceEntry>> sequences_;
  std::uint64_t nextSequenceId_ = 1;
  std::uint64_t waitCounter_ = 0;
  std::vector<std::unique_ptr<CallEntry>> calls_;
  std::uint64_t callCounter_ = 0;
};

}  // namespace quarry
