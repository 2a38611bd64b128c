// SPDX-License-Identifier: MIT
// The game state's per-level tables come from the level table of the game's data: filled
// when a run reads it, empty in a new run until then, and as long as the table is.

#include "state/game_constants.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "runtime/core/world.h"
#include "runtime/scene_io/assets.h"

namespace quarry::test {
namespace {

// Rows differ in level, countdown, statement and tile but share one scene file. For k = 3 the
// countdown is 103, the statement "Mission 3" and the tile [3, 0].
std::string levelAt(int k) {
  return R"({"level": )" + std::to_string(k) + R"(, "countdown": )" + std::to_string(100 + k) +
         R"(, "missionStatement": "Mission )" + std::to_string(k) +
         R"(", "file": "scenes/levels/level00.json", "tile": [)" + std::to_string(k) + ", 0]}";
}

// The tables are reached through the class and not through the world, so the two checks for
// emptiness come before the assets are opened, while the new world has read nothing.
TEST(GameConstantsTables, AreTheLevelTablesOnceTheRunHasReadIt) {
  World world;  // a new run: nothing read yet
  EXPECT_TRUE(GameConstants::Timer.empty());
  EXPECT_TRUE(GameConstants::MissionStatement.empty());
  Assets& a = world.service<Assets>();
  a.open(QUARRY_SOURCE_DIR "/assets");
  a.registerScenes(world);
  const auto& levels = a.loadLevelTable();
  ASSERT_EQ(GameConstants::Timer.size(), levels.size());
  ASSERT_EQ(GameConstants::MissionStatement.size(), levels.size());
  // The size checks above are fatal ones, so a table of the wrong length ends the test before it
  // is indexed here. The index is the row's own level number and not its place in the list.
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    EXPECT_EQ(GameConstants::Timer[static_cast<std::size_t>(l.level)], l.countdown);
    EXPECT_EQ(GameConstants::MissionStatement[static_cast<std::size_t>(l.level)],
              l.missionStatement);
  }
  // These two values are written out, so they pin the shipped data itself: changing level 3's
  // countdown or level 14's statement in the assets means changing them here too.
  EXPECT_EQ(GameConstants::Timer[3], 180);
  EXPECT_EQ(GameConstants::MissionStatement[14], "All roads clear Go and Discover new Mines");
}

TEST(GameConstantsTables, ASixteenthRowIsASixteenthLevel) {
  World world;
  Assets& a = world.service<Assets>();
  a.open(QUARRY_SOURCE_DIR "/assets");
  std::string rows;
  for (int k = 0; k < 16; ++k) rows += (k ? ", " : "") + levelAt(k);
  // The text has to be replaced before registerScenes, which is the call that fills the tables
  // here: loadLevelTable is not called in this test.
  a.setFileText("levels.json", R"({"levels": [)" + rows + "]}");
  a.registerScenes(world);
  ASSERT_EQ(GameConstants::Timer.size(), 16u);
  EXPECT_EQ(GameConstants::Timer[15], 115);
  EXPECT_EQ(GameConstants::MissionStatement[15], "Mission 15");
}

// A load that throws must not leave part of a table behind, so both are checked after the
// exception.
TEST(GameConstantsTables, ARefusedTableLeavesThemEmpty) {
  World world;
  Assets& a = world.service<Assets>();
  a.open(QUARRY_SOURCE_DIR "/assets");
  a.setFileText("levels.json", R"({"levels": [{"level": 0, "countdown": 0}]})");
  EXPECT_THROW(a.registerScenes(world), scene_io::LoadError);
  EXPECT_TRUE(GameConstants::Timer.empty());
  EXPECT_TRUE(GameConstants::MissionStatement.empty());
}

}  // namespace
}  // namespace quarry::test
