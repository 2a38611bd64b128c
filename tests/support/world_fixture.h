// SPDX-License-Identifier: MIT
#pragma once
// A fixed-clock world for component tests: 1/60 s frames, 0.02 s physics steps.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "runtime/core/world.h"
#include "runtime/prefs/prefs_store.h"
#include "support/level_table.h"

namespace quarry::test {

class WorldTest : public ::testing::Test {
 protected:
  /// The world's statics start afresh; the level tables are the game's own.
  WorldTest() { deliverGameLevelTable(); }

  World::Options options() {
    World::Options o;
    o.quietLog = true;
    return o;
  }

  World world{options()};

  /// An object made at run time (hooks run as components are added).
  SceneObject& make(std::string name, SceneObject* parent = nullptr) {
    return world.createObject(std::move(name), parent);
  }
  /// Runs `build` as scene 0 and boots it (created hooks run, started at tick 1).
  void bootScene(std::function<void(World&)> build) {
    world.addScene("Test", std::move(build));
    world.boot(0);
  }
  void tick(int n = 1) { world.tick(n); }
  /// Runs until the game has run `n` frames: frames held behind a full-screen ad pass as
  /// well (on the device clock) but do not count. An ad that never ends fails the test.
  void tickGame(int n = 1) {
    for (int ran = 0, held = 0; ran < n;) {
      const bool holding = world.held();
      world.tick();
      if (!holding)
        ++ran;
      else if (++held > 60 * 60) {
        ADD_FAILURE() << "a full-screen ad held the game for a minute";
        return;
      }
    }
  }
  /// Frames of 1/60 s that make `seconds`.
  static int frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }
  bool logged(std::string_view line) const {
    return const_cast<World&>(world).log().contains(line);
  }
};

}  // namespace quarry::test
