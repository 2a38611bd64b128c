// SPDX-License-Identifier: MIT
#pragma once
// A world with the game's own data (scenes, settings, the UI), prepared as the headless
// executable prepares it, for the tests that play the shipped scenes.

#include <string>

#include <gtest/gtest.h>

#include "app/game_run.h"
#include "runtime/core/world.h"

namespace quarry::test {

/// A world that keeps its log to itself (tests read it).
inline World::Options quietWorld() {
  World::Options o;
  o.quietLog = true;
  return o;
}

/// Physics, settings, the scenes of the build order and the UI system of assets/.
inline void prepareGame(World& world) {
  app::RunPlan plan;
  plan.data = QUARRY_SOURCE_DIR "/assets";
  std::string error;
  ASSERT_TRUE(app::prepareWorld(world, plan, error)) << error;
}

}  // namespace quarry::test
