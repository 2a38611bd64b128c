// SPDX-License-Identifier: MIT
// Walkthroughs are read once into typed steps before a step is played: every shipped
// level's reads, and a mistake is one line "FILE:LINE:COL: JSONPATH: what" at its place.

#include "app/walkthrough.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/level_table.h"
#include "support/marked_text.h"

namespace quarry::app {
namespace {

namespace fs = std::filesystem;

// Passes level text to readWalkthrough and checks the typed steps it returns, or the single error
// line when it returns nothing. The shipped levels are read from the assets, while the other tests
// use short literals so that exact lines and columns can be stated. Expected places in the mistake
// table come from a marker in the text, which unmark removes before parsing and turns into a
// position. Nothing is played here, and no scene is loaded to look up the objects that steps name.
TEST(Walkthrough, EveryShippedLevelHasOneThatReads) {
  for (const auto& level : test::gameLevels()) {
    SCOPED_TRACE(level.file);
    std::string error;
    const auto walk = readWalkthrough(
        test::fileText(fs::path(QUARRY_SOURCE_DIR "/assets") / level.file), level.file, error);
    ASSERT_TRUE(walk) << error;
    EXPECT_FALSE(walk->first.empty());
    // Having two ways must match the level number in both directions: level 0 without them fails,
    // and so does any other level with them.
    EXPECT_EQ(walk->twoWays, level.level == 0) << "level 0 alone is played two ways";
    // Every level but the cut scene's starts at the objective panel's OK.
    EXPECT_EQ(walk->first.front().kind, Step::Kind::Ok);
  }
}

TEST(Walkthrough, StepsAreTypedWithTheirDefaults) {
  std::string error;
  const auto walk = readWalkthrough(R"({"walkthrough": {"first": [{"do": "ok"}], "replay": [
      {"do": "drive", "path": [[400, -100], [401.5, -90]]},
      {"do": "drive", "path": [[1, 2]], "until": "active:Replay/GateZone", "speed": 4.5,
       "reverse": true, "timeout": 200},
      {"do": "hold", "button": "/HUD/Drill", "until": "seconds:2.5"},
      {"do": "slider", "slider": "Arm", "value": 0.25}, {"do": "let_go", "slider": "Arm"},
      {"do": "wait", "seconds": 3}, {"do": "click", "button": "/HUD/Excav/Tools/BucketButton"}]}})",
                                    "l.json", error);
  ASSERT_TRUE(walk) << error;
  ASSERT_TRUE(walk->twoWays);
  // Addresses are compared, so steps() must hand out the stored lists themselves and not copies;
  // true picks "first" and false picks "replay".
  EXPECT_EQ(&walk->steps(true), &walk->first);
  EXPECT_EQ(&walk->steps(false), &walk->replay);
  const auto& r = walk->replay;
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].kind, Step::Kind::Drive);
  // The first drive gives only a path, so this and the next three checks pin the defaults: until
  // arrival, 10 m/s, 120 s, forwards. The second drive sets all four to show that they can be
  // overridden.
  EXPECT_EQ(r[0].until.kind, Until::Kind::Arrive);
  EXPECT_FLOAT_EQ(r[0].speed, 10.0f);
  EXPECT_DOUBLE_EQ(r[0].timeout, 120.0);
  EXPECT_FALSE(r[0].reverse);
  ASSERT_EQ(r[0].path.size(), 2u);
  EXPECT_EQ(r[0].path[1], Vec2(401.5f, -90.0f));
  EXPECT_EQ(r[0].where, "l.json:2:7");
  EXPECT_EQ(r[1].until.kind, Until::Kind::Active);
  // The word before the colon picks the kind and the rest is kept as the path, without the
  // "active:" prefix. In the same way "seconds:2.5" becomes a kind and the number 2.5.
  EXPECT_EQ(r[1].until.path, "Replay/GateZone");
  EXPECT_FLOAT_EQ(r[1].speed, 4.5f);
  EXPECT_TRUE(r[1].reverse);
  EXPECT_DOUBLE_EQ(r[1].timeout, 200.0);
  EXPECT_EQ(r[2].kind, Step::Kind::Hold);
  EXPECT_EQ(r[2].target, "/HUD/Drill");
  EXPECT_EQ(r[2].until.kind, Until::Kind::Seconds);
  EXPECT_DOUBLE_EQ(r[2].until.seconds, 2.5);
  EXPECT_EQ(r[3].kind, Step::Kind::Slider);
  EXPECT_FLOAT_EQ(r[3].value, 0.25f);
  EXPECT_EQ(r[4].kind, Step::Kind::LetGo);
  EXPECT_DOUBLE_EQ(r[5].seconds, 3.0);
  EXPECT_EQ(r[6].kind, Step::Kind::Click);
  // The objects the steps name, for --check-scenes to find.
  ASSERT_EQ(walk->objects.size(), 5u);
  // The list follows the order of the steps and keeps repeats. GateZone comes from the drive's
  // condition, then the drill button, then "Arm" twice, for slider and let_go, and last the bucket
  // button: five entries for four different objects.
  EXPECT_EQ(walk->objects[0].path, "Replay/GateZone");
  EXPECT_EQ(walk->objects[1].widget, NamedObject::Widget::Button);
  EXPECT_EQ(walk->objects[2].widget, NamedObject::Widget::Slider);
}

TEST(Walkthrough, EachMistakeIsOneLineAtItsPlace) {
  // The marker shows which place a message picks. An unknown key is reported at the key and a bad
  // value at the value, but a missing key has no place of its own, so the error points at the
  // opening brace of the object that lacks it. The JSON path follows the same rule:
  // "$.walkthrough[0].sped" for the unknown key, "$.walkthrough[0]" for a missing "seconds".
  const struct {
    const char* walk;  ///< the value of "walkthrough"; '@' where the message points
    const char* message;
  } cases[] = {
      {R"([{"do": "drive", "path": [[1, 2]], @"sped": 4}])",
       "$.walkthrough[0].sped: unknown key \"sped\" of a drive step (expected one of: do, path, "
       "until, reverse, speed, timeout)"},
      {R"([{"do": "hold", "button": "B", "until": @"complet"}])",
       "$.walkthrough[0].until: \"complet\" is not one of \"complete\", \"handover\", "
       "\"seconds:S\", \"active:PATH\", \"inactive:PATH\""},
      {R"([{"do": "drive", "path": [[1, 2]], "until": @"arive"}])",
       "$.walkthrough[0].until: \"arive\" is not one of \"arrive\", \"complete\", \"handover\", "
       "\"seconds:S\", \"active:PATH\", \"inactive:PATH\""},
      {R"({@"steps": []})",
       "$.walkthrough.steps: unknown key \"steps\" of a walkthrough of two ways (expected one of: "
       "first, replay)"},
      {R"(@{"first": []})", "$.walkthrough: expected both \"first\" and \"replay\" steps"},
      {R"(@"go")", "$.walkthrough: expected an array of steps, found a string"},
      {R"([{"do": "ok"}, @3])", "$.walkthrough[1]: expected a step {\"do\": ...}, found a number"},
      {R"([@{"go": "ok"}])",
       "$.walkthrough[0]: missing \"do\" (one of: ok, wait, click, slider, let_go, hold, drive)"},
      {R"([{"do": @4}])", "$.walkthrough[0].do: expected a string, found a number"},
      {R"([{"do": @"fly"}])",
       "$.walkthrough[0].do: unknown step \"fly\" (expected one of: ok, wait, click, slider, "
       "let_go, hold, drive)"},
      {R"([{"do": "ok", @"seconds": 3}])",
       "$.walkthrough[0].seconds: unknown key \"seconds\" of a ok step (expected one of: do)"},
      {R"([@{"do": "wait"}])", "$.walkthrough[0]: missing \"seconds\""},
      {R"([{"do": "wait", "seconds": @"ten"}])",
       "$.walkthrough[0].seconds: expected a number, found a string"},
      {R"([{"do": "wait", "seconds": @5000}])",
       "$.walkthrough[0].seconds: expected seconds 0 up to 3600"},
      {R"([{"do": "click", "button": @7}])",
       "$.walkthrough[0].button: expected a string, found a number"},
      {R"([{"do": "click", "button": @""}])",
       "$.walkthrough[0].button: expected a non-empty string"},
      {R"([{"do": "slider", "slider": "S", "value": @2}])",
       "$.walkthrough[0].value: expected a slider position 0..1"},
      {R"([{"do": "hold", "button": "B", "until": @"seconds:x"}])",
       "$.walkthrough[0].until: \"seconds:x\": \"seconds:\" needs a number of seconds 0..3600"},
      {R"([{"do": "hold", "button": "B", "until": @"arrive"}])",
       "$.walkthrough[0].until: \"arrive\" is not one of \"complete\", \"handover\", "
       "\"seconds:S\", \"active:PATH\", \"inactive:PATH\""},
      {R"([{"do": "hold", "button": "B", "until": "complete", "timeout": @-1}])",
       "$.walkthrough[0].timeout: expected seconds above 0 up to 3600"},
      {R"([{"do": "drive", "path": @[]}])",
       "$.walkthrough[0].path: expected a list of [x, z] points"},
      {R"([{"do": "drive", "path": [[1, 2], @[3]]}])",
       "$.walkthrough[0].path[1]: expected [x, z]: two numbers"},
      {R"([{"do": "drive", "path": [[@"a", 2]]}])",
       "$.walkthrough[0].path[0][0]: expected a number, found a string"},
      {R"([{"do": "drive", "path": [[1, 2]], "reverse": @1}])",
       "$.walkthrough[0].reverse: expected true or false, found a number"},
      {R"([{"do": "drive", "path": [[1, 2]], "speed": @0}])",
       "$.walkthrough[0].speed: expected a speed above 0 up to 100 m/s"},
      {R"([{"do": "drive", "path": [[1, 2]], "until": @"active:"}])",
       "$.walkthrough[0].until: \"active:\" names no object after ':'"},
      {R"([{"do": "wait", "seconds": @1e999}])",
       "$.walkthrough[0].seconds: expected a number within the float range, found one beyond it"},
  };
  // The choices a message lists depend on the step: "arrive" is offered for a drive, which has a
  // path to reach the end of, and refused for a hold. Limits differ as well: a wait may last 0
  // seconds, while a timeout must be above 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.walk);
    // The walkthrough stands on the file's second line, after 15 characters.
    const test::Marked m =
        test::unmark(std::string("{\"root\": {},\n \"walkthrough\": ") + c.walk + "}");
    // A row without its '@' stops the test here, since there would be no position to compare the
    // error with.
    ASSERT_TRUE(m.marked);
    std::string error;
    // The error text is new for each row, so a message left by the row before cannot pass for this
    // one's.
    EXPECT_FALSE(readWalkthrough(m.text, "scenes/levels/l.json", error));
    // The whole line is compared: at() puts the file name and the marker's line and column in
    // front of the row's message.
    EXPECT_EQ(error, m.at("scenes/levels/l.json", c.message));
  }
}

TEST(Walkthrough, TheLevelFileItselfMustBeJsonWithOne) {
  std::string error;
  // The text is 11 characters long and lacks its closing brace, so the error stands at column 12,
  // just past the end, where the parser still wanted ',' or '}'.
  EXPECT_FALSE(readWalkthrough("{\"root\": {}", "l.json", error));
  EXPECT_EQ(error, "l.json:1:12: $: bad JSON: expected ',' or '}'");
  // This one is valid JSON without the key. No value exists to point at, so the error falls back
  // to the start of the file and the root path "$".
  EXPECT_FALSE(readWalkthrough("{\"root\": {}}", "l.json", error));
  EXPECT_EQ(error,
            "l.json:1:1: $: no walkthrough in the level file (expected \"walkthrough\": [...])");
}

}  // namespace
}  // namespace quarry::app
