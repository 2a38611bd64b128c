// SPDX-License-Identifier: MIT
// The level table (levels.json): read as written, and refused whole at the first wrong
// value with its file, line, column and JSON path. (The game's statics it fills:
// tests/state/game_constants_test.cpp.)

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "app/game_run.h"
#include "runtime/scene_io/assets.h"
#include "support/marked_text.h"
#include "support/scratch_dir.h"

namespace quarry::test {
namespace {

// Exercises the level table three ways: the real one is read and spot-checked, a list of broken
// ones must each be refused at an exact position, and a copied folder loses first a level file and
// then the table itself. The helper here writes one valid entry for the broken texts, so the
// single mistake stands out. levelAt(0) gives countdown 100 and tile [0, 0]. The extra text goes
// in just before the closing brace, so it has to bring its own leading comma.
std::string levelAt(int k, const std::string& extra = "") {
  return R"({"level": )" + std::to_string(k) + R"(, "countdown": )" + std::to_string(100 + k) +
         R"(, "missionStatement": "Mission )" + std::to_string(k) +
         R"(", "file": "scenes/levels/level00.json", "tile": [)" + std::to_string(k) + ", 0]" +
         extra + "}";
}

TEST(LevelTable, TheGameTableReadsAsWritten) {
  Assets a;
  a.open(QUARRY_SOURCE_DIR "/assets");
  const auto& levels = a.loadLevelTable();
  ASSERT_GE(levels.size(), 15u);  // the campaign's, and any level added after them
  // Reading the table does not prove that the level files are there, so each name is looked up on
  // disk.
  for (const auto& l : levels)
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(QUARRY_SOURCE_DIR "/assets") / l.file))
        << l.file;
  EXPECT_EQ(levels.at(0).countdown, 240);
  EXPECT_EQ(levels.at(0).missionStatement, "Pick The Worker And Drop To The Mining Site.");
  EXPECT_EQ(levels.at(7).countdown, 90);
  EXPECT_EQ(levels.at(7).file, "scenes/levels/level07.json");
  // The tile is written column first, so this is [2, 1]: third column, second row.
  EXPECT_EQ(levels.at(7).column, 2);
  EXPECT_EQ(levels.at(7).row, 1);
}

// One text with one mistake. The '@' is taken out before the text is read, and its place gives the
// line and column of the expected message, so nobody has to count them by hand.
struct BrokenTable {
  const char* what;
  std::string text;     ///< levels.json, one '@' where the message points
  const char* message;  ///< what follows "levels.json:LINE:COL: "
};

TEST(LevelTable, EachMistakeIsRefusedAtItsPosition) {
  // Where the '@' stands shows what a message points at: an unknown key at the key, a missing one
  // at the object that lacks it, a wrong value at the value. A tile of the wrong length is marked
  // at its bracket, but a bad row at the number itself, as tile[1]. The second entry with level 2
  // fails because position 1 must hold level 1, and the shared tile is blamed on the later level.
  const BrokenTable cases[] = {
      {"not an object", "@[1, 2]", "$: expected a level table {\"levels\": [...]}, found an array"},
      {"unknown key", R"({"levels": [], @"level": 3})",
       "$.level: unknown key \"level\" of a level table (expected one of: levels)"},
      {"no level", R"({"levels": @[]})", "$.levels: expected at least one level"},
      {"unknown key of a level", "{\"levels\": [" + levelAt(0, R"(, @"timer": 3)") + "]}",
       "$.levels[0].timer: unknown key \"timer\" of a level (expected one of: level, countdown, "
       "missionStatement, file, tile)"},
      {"missing countdown",
       R"({"levels": [@{"level": 0, "missionStatement": "M", "file": "a.json", "tile": [0, 0]}]})",
       "$.levels[0]: missing \"countdown\""},
      {"levels out of order", "{\"levels\": [" + levelAt(0) + R"(, {"level": @2, "countdown": 9,
         "missionStatement": "M", "file": "a.json", "tile": [1, 0]}]})",
       "$.levels[1].level: expected level 1: the levels run 0, 1, 2, ... in order"},
      {"countdown of no time",
       R"({"levels": [{"level": 0, "countdown": @0, "missionStatement": "M", "file": "a.json",
         "tile": [0, 0]}]})",
       "$.levels[0].countdown: expected a countdown of 1..86400 whole seconds"},
      {"countdown with a fraction",
       R"({"levels": [{"level": 0, "countdown": @90.5, "missionStatement": "M", "file": "a.json",
         "tile": [0, 0]}]})",
       "$.levels[0].countdown: expected an integer, found a fraction"},
      {"empty mission statement",
       R"({"levels": [{"level": 0, "countdown": 90, "missionStatement": @"", "file": "a.json",
         "tile": [0, 0]}]})",
       "$.levels[0].missionStatement: expected a non-empty string"},
      {"level file that is no JSON file",
       R"({"levels": [{"level": 0, "countdown": 90, "missionStatement": "M", "file": @"a.txt",
         "tile": [0, 0]}]})",
       "$.levels[0].file: expected a level file name ending in .json"},
      {"tile of one number",
       R"({"levels": [{"level": 0, "countdown": 90, "missionStatement": "M", "file": "a.json",
         "tile": @[0]}]})",
       "$.levels[0].tile: expected [column, row]: the tile's place in the level selection's grid"},
      {"tile off the grid",
       R"({"levels": [{"level": 0, "countdown": 90, "missionStatement": "M", "file": "a.json",
         "tile": [0, @-1]}]})",
       "$.levels[0].tile[1]: expected a column and a row 0..99"},
      {"two levels on one tile", "{\"levels\": [" + levelAt(0) + R"(, {"level": 1, "countdown": 9,
         "missionStatement": "M", "file": "a.json", "tile": @[0, 0]}]})",
       "$.levels[1].tile: tile [0, 0] is taken by level 0"},
      {"syntax", R"({"levels": [@}]})", "$.levels[0]: bad JSON: expected a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Marked m = unmark(c.text);
    // Catches a case written without its '@', which would have no position to expect.
    ASSERT_TRUE(m.marked);
    // A new world for each case, so neither scenes nor a table read earlier can carry over into
    // the count below.
    World world;
    Assets& a = world.service<Assets>();
    a.open(QUARRY_SOURCE_DIR "/assets");
    // Only the table is replaced. The rest is the game's own folder, so the error can come from
    // nowhere else.
    a.setFileText("levels.json", m.text);
    std::string error;
    try {
      // The table is read as part of registering the scenes, so a bad one stops the game's scenes
      // as well.
      a.registerScenes(world);
    } catch (const scene_io::LoadError& e) {
      error = e.what();
    }
    // An empty string here means that nothing was thrown, and fails as well.
    EXPECT_EQ(error, m.at("levels.json", c.message));
    EXPECT_EQ(world.sceneCount(), 0) << "refused whole";
  }
}

TEST(LevelTable, CheckScenesFindsAMissingTableAndAMissingLevelFile) {
  const ScratchDir scratch("quarry_levels");
  const std::filesystem::path& dir = scratch.path();
  std::filesystem::copy(QUARRY_SOURCE_DIR "/assets", dir, std::filesystem::copy_options::recursive);
  // The table still lists level 14, so it now names a file that is gone.
  std::filesystem::remove(dir / "scenes/levels/level14.json");
  std::vector<std::string> errors = Assets::checkAll(dir).errors;
  // The gameplay scene names it too; the table's own line points at its entry.
  EXPECT_THAT(errors, ::testing::Contains(::testing::MatchesRegex(
                          R"(levels\.json:[0-9]+:[0-9]+: \$\.levels\[14\]\.file: no level file )"
                          R"(scenes/levels/level14\.json)")));
  std::filesystem::remove(dir / "levels.json");
  errors = Assets::checkAll(dir).errors;
  EXPECT_THAT(errors, ::testing::Contains(::testing::HasSubstr(
                          "levels.json:1:1: $: cannot read the level table (no file")));
  std::string error;
  // -1 marks a table that could not be read, with the reason in error.
  EXPECT_EQ(app::levelCount(dir, error), -1);
  EXPECT_THAT(error, ::testing::HasSubstr("cannot read the level table"));
}

}  // namespace
}  // namespace quarry::test
