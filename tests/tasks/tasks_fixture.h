// SPDX-License-Identifier: MIT
#pragma once
// What the mining-task tests share: a HUD controller that can complete levels, a watch
// that records the frames in which it did, and a debris template that removes itself.

#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "runtime/core/world.h"

namespace quarry::test::tasks {

/// Records the frames in which the HUD completed the level, seen by its completion sound
/// starting anew (UIHandler plays "LevelCompleteSound" on every Func_Complete).
class CompletionWatch : public Component {
  QUARRY_COMPONENT(CompletionWatch)
 public:
  std::vector<std::int64_t> frames;
  /// Puts the time scale back to 1 after each completion, so that game time goes on.
  bool resumeTime = false;

  int count() const { return static_cast<int>(frames.size()); }
  void onLateFrame() override;

 private:
  std::uint64_t lastVoice_ = 0;
};

/// A UIHandler reachable through UIHandler::manager, with the panels and the completion
/// sound that Func_Complete touches, on the level `level` ("Levels" stored as `level`, so
/// the game runs at time scale 1). Call it at run time or inside a construction.
CompletionWatch& makeHud(World& w, int level);

/// A debris puff whose root carries the scene helper that removes it 0.75 s after it
/// starts; its objects are named "Debris".
const Template& debrisTemplate();
/// Live (not yet flushed) objects named `name`.
int countNamed(World& w, const char* name);

}  // namespace quarry::test::tasks
