// SPDX-License-Identifier: MIT
// A finished task completes the level through the HUD; without one it says so and goes on.

#include <gtest/gtest.h>

#include "level/ui_handler.h"
#include "support/world_fixture.h"
#include "tasks/task_outcome.h"
#include "tasks/tasks_fixture.h"

namespace quarry::test {
namespace {

class TaskOutcome : public WorldTest {};

TEST_F(TaskOutcome, CompletesThroughTheHudAndSkipsWithAnErrorOnceTheHudIsGone) {
  auto& watch = tasks::makeHud(world, 3);
  tick();
  completeLevel("RadTruck.dia_Complete");
  tick();
  EXPECT_EQ(watch.count(), 1);
  EXPECT_EQ(prefs::getInt("Levels"), 4);

  destroy(watch.object());
  tick();
  ASSERT_FALSE(UIHandler::manager);
  const auto errors = world.log().errorCount();
  completeLevel("RadTruck.dia_Complete");
  EXPECT_EQ(world.log().errorCount(), errors + 1);
  EXPECT_TRUE(
      logged("RadTruck.dia_Complete: no UIHandler manager in the scene, level completion skipped"));
}

}  // namespace
}  // namespace quarry::test
