// Walkthroughs are checked whole before a step is played: every shipped level's passes, a
// broken one is one line naming the step and what was expected, and --check-scenes finds it.

#include "app/walkthrough.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quarry::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Walkthrough, EveryShippedLevelHasOneThatPasses) {
  for (int level = 0; level <= 14; ++level) {
    const std::string file = std::string("scenes/levels/level") + (level < 10 ? "0" : "") +
                             std::to_string(level) + ".json";
    std::string error;
    EXPECT_TRUE(readWalkthrough(read(fs::path(QUARRY_SOURCE_DIR "/assets") / file), file, error))
        << error;
  }
}

TEST(Walkthrough, ABrokenStepIsOneLineNamingIt) {
  const struct {
    const char* walk;
    const char* error;
  } cases[] = {
      {R"({"steps": []})", "w: \"steps\" is not \"first\" or \"replay\""},
      {R"({"first": []})", "w: expected both \"first\" and \"replay\" steps"},
      {R"("go")", "w: expected an array of steps, found string"},
      {R"([{"do": "ok"}, 3])", "w[1]: expected a step object, found number"},
      {R"([{"do": 4}])", "w[0]: expected \"do\": one of ok, wait"},
      {R"([{"do": "fly"}])", "w[0]: unknown step \"fly\""},
      {R"([{"do": "ok", "seconds": 3}])", "w[0]: \"seconds\" does not go with a ok step"},
      {R"([{"do": "wait"}])", "w[0]: expected \"seconds\": seconds"},
      {R"([{"do": "wait", "seconds": "ten"}])", "w[0]: \"seconds\" must be a number of seconds"},
      {R"([{"do": "wait", "seconds": 1e300}])", "w[0]: \"seconds\" must be a number of seconds"},
      {R"([{"do": "click", "button": 7}])", "w[0]: \"button\" must be an object's path"},
      {R"([{"do": "slider", "slider": "S", "value": 2}])", "w[0]: expected \"value\": a slider"},
      {R"([{"do": "hold", "button": "B", "until": "later"}])", "w[0]: \"until\": \"later\" is not"},
      {R"([{"do": "hold", "button": "B", "until": "seconds:x"}])", "\"seconds:\" needs a number"},
      {R"([{"do": "hold", "button": "B", "until": "arrive"}])", "\"until\": \"arrive\" is not"},
      {R"([{"do": "hold", "button": "B", "until": "complete", "timeout": -1}])",
       "\"timeout\" must be a number of seconds above 0"},
      {R"([{"do": "drive", "path": []}])", "w[0]: expected \"path\": a list of [x, z] points"},
      {R"([{"do": "drive", "path": [[1, 2], [3]]}])", "w[0]: \"path\"[1] must be [x, z]"},
      {R"([{"do": "drive", "path": [["a", 2]]}])", "w[0]: \"path\"[0] must be [x, z]"},
      {R"([{"do": "drive", "path": [[1, 2]], "reverse": 1}])", "\"reverse\" must be true or false"},
      {R"([{"do": "drive", "path": [[1, 2]], "speed": 0}])", "\"speed\" must be a speed above 0"},
      {R"([{"do": "drive", "path": [[1, 2]], "until": "active:"}])", "names no object after ':'"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(checkWalkthrough(json::parse(c.walk), "w", error)) << c.walk;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.walk;
  }
  std::string error;
  EXPECT_TRUE(checkWalkthrough(json::parse(R"({"first": [{"do": "ok"}], "replay": [
      {"do": "drive", "path": [[400, -100]], "until": "active:Replay/GateZone", "timeout": 200},
      {"do": "hold", "button": "/HUD/Drill", "until": "seconds:2.5"},
      {"do": "slider", "slider": "Arm", "value": 0.25}, {"do": "let_go", "slider": "Arm"}]})"),
                               "w", error))
      << error;
}

TEST(Walkthrough, TheLevelFileItselfMustBeJsonWithOne) {
  std::string error;
  EXPECT_FALSE(readWalkthrough("{\"root\": {}", "l.json", error));
  EXPECT_EQ(error, "l.json: not JSON");
  EXPECT_FALSE(readWalkthrough("{\"root\": {}}", "l.json", error));
  EXPECT_EQ(error, "l.json: no walkthrough in the level file");
  EXPECT_FALSE(readWalkthrough("{\"walkthrough\": [{\"do\": \"wait\", \"seconds\": 1e999}]}",
                               "l.json", error));
}

TEST(Walkthrough, CheckScenesReportsABrokenOne) {
  const fs::path dir = fs::temp_directory_path() / ("quarry-walk-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(QUARRY_SOURCE_DIR "/assets", dir, fs::copy_options::recursive);
  json level = json::parse(read(dir / "scenes/levels/level04.json"));
  level["walkthrough"][2]["do"] = "teleport";
  std::ofstream(dir / "scenes/levels/level04.json") << level.dump(1);
  const std::string command = std::string(QUARRY_BINARY) + " --check-scenes " + dir.string() +
                              " 2>" + (dir / "err.txt").string();
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_THAT(read(dir / "err.txt"),
              HasSubstr("scenes/levels/level04.json: walkthrough[2]: unknown step \"teleport\""));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quarry::app
