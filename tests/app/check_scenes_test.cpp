// SPDX-License-Identifier: MIT
// quarry --check-scenes on a copy of the game's data with one mistake in it: a
// walkthrough that names an object that is not there (or not the widget the step
// presses), a sprite the window cannot draw, a sound it cannot make. Each is one line
// at its place; the shipped data passes.

#include "app/check_scenes.h"
#include "support/file_text.h"
#include "support/glb_builder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quarry::app {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Breaks a private copy of the assets in one spot and compares what checkAssets() reports with the
// exact place of the break. change() edits the file and returns the position it computed from the
// text, so expectations follow the data when lines move. Most tests call the checker in process;
// the last runs the real executable for its exit code and error stream. SetUp() restores an
// unbroken copy and may be called again within a test.
class CheckScenesCopy : public ::testing::Test {
 protected:
  // Process id and test name together keep tests that run at the same time out of each other's
  // copy.
  fs::path dir =
      fs::temp_directory_path() / ("quarry_check_copy_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    // Clearing first is needed, not just tidy: fs::copy without an overwrite option fails on files
    // that already exist, and one test calls SetUp() repeatedly.
    fs::remove_all(dir);
    fs::copy(QUARRY_SOURCE_DIR "/assets", dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Replaces the first `from` of `file` by `to`; returns "LINE:COL" of the change.
  std::string change(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = test::fileText(dir / file);
    // Only the first occurrence is changed, so `from` has to be specific enough to hit the
    // intended place.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the checker reads it. Binary mode keeps line ends as they were.
    std::ofstream(dir / file, std::ios::binary | std::ios::trunc) << text;
    int line = 1, column = 1;
    for (std::size_t k = 0; k < at; ++k) {
      if (text[k] == '\n')
        ++line, column = 1;
      else
        ++column;
    }
    return std::to_string(line) + ":" + std::to_string(column);
  }
};

TEST_F(CheckScenesCopy, TheShippedDataPasses) {
  const SceneCheck c = checkAssets(QUARRY_SOURCE_DIR "/assets");
  EXPECT_THAT(c.errors, ElementsAre());
  EXPECT_THAT(c.summary, StartsWith("check-scenes: "));
}

TEST_F(CheckScenesCopy, AWalkthroughNamingWhatIsNotThereIsRefusedAtTheStep) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* message;  ///< after "FILE:LINE:COL: "; the change points at the value
    int shift;            ///< columns from the changed text to the value
  };
  const Case cases[] = {
      {"scenes/levels/level04.json", "\"/HUD/RadLoader/Base\"", "\"/HUD/RadLoader/Bsae\"",
       "$.walkthrough[1].slider: no object at path \"/HUD/RadLoader/Bsae\" in the gameplay scene",
       0},
      {"scenes/levels/level03.json", "\"active:RevealCam\"", "\"active:RevealCma\"",
       "$.walkthrough[3].until: no object at path \"RevealCma\" in the level", 0},
      {"scenes/levels/level13.json", "\"/HUD/Excav/Tools/BucketButton\"",
       "\"/HUD/Excav/Arms/ExcavMain\"",
       "$.walkthrough[1].button: object at path \"/HUD/Excav/Arms/ExcavMain\" has no Button", 0},
      {"scenes/levels/level12.json", "\"do\": \"drive\"", "\"do\": \"drvie\"",
       "$.walkthrough[1].do: unknown step \"drvie\" (expected one of: ok, wait, click, slider, "
       "let_go, hold, drive)",
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    SetUp();
    const std::string pos = change(c.file, c.from, c.to);
    const std::string line = pos.substr(0, pos.find(':'));
    const int column = std::stoi(pos.substr(pos.find(':') + 1)) + c.shift;
    const SceneCheck r = checkAssets(dir);
    EXPECT_THAT(r.errors, ElementsAre(std::string(c.file) + ":" + line + ":" +
                                      std::to_string(column) + ": " + c.message));
  }
}

// A step on a machine panel that the game's panel table never shows on the level: the
// autopilot would hold it in vain until the step times out.
TEST_F(CheckScenesCopy, AStepOnAPanelItsLevelNeverShowsIsRefused) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {"scenes/levels/level04.json", "\"/HUD/RadLoader/Base\"", "\"/HUD/Damper/DumperBase\"",
       "$.walkthrough[1].slider: slider \"/HUD/Damper/DumperBase\" is on the panel "
       "\"/HUD/Damper\" (UIHandler.Damper), which level 4 never shows"},
      {"scenes/levels/level06.json", "\"slider\": \"/HUD/Damper/DumperMain\"",
       "\"slider\": \"/HUD/Excav/Arms/ExcavMain\"",
       "$.walkthrough[4].slider: slider \"/HUD/Excav/Arms/ExcavMain\" is on the panel "
       "\"/HUD/Excav\" (UIHandler.Excav), which level 6 never shows"},
      {"scenes/levels/level13.json", "\"/HUD/Excav/Tools/BucketButton\"",
       "\"/HUD/Damper/DumperBase\"",
       "$.walkthrough[1].button: object at path \"/HUD/Damper/DumperBase\" has no Button"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    SetUp();
    const std::string pos = change(c.file, c.from, c.to);
    const std::string line = pos.substr(0, pos.find(':'));
    // The place is the value's, after the key where the change starts with one.
    const int column = std::stoi(pos.substr(pos.find(':') + 1)) +
                       (std::string_view(c.from).starts_with("\"slider\"") ? 10 : 0);
    const SceneCheck r = checkAssets(dir);
    EXPECT_THAT(r.errors, ElementsAre(std::string(c.file) + ":" + line + ":" +
                                      std::to_string(column) + ": " + c.message));
  }
}

// The load a dumper starts with must last until the heap at the hopper is full.
TEST_F(CheckScenesCopy, ADumperLoadThatRunsOutBeforeTheHeapIsFullIsRefused) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* scales;
  };
  const Case cases[] = {
      {"templates/machines/dumper.json", "\"scale\": [252, 252, 252]", "\"scale\": [240, 240, 240]",
       "(z scale 240) runs out before the heap \"Level6/Heap\" (x scale 50) reaches 250"},
      {"scenes/levels/level06.json", "\"scale\": [50, 50, 50]", "\"scale\": [40, 40, 40]",
       "(z scale 252) runs out before the heap \"Level6/Heap\" (x scale 40) reaches 250"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    SetUp();
    change(c.file, c.from, c.to);
    const SceneCheck r = checkAssets(dir);
    EXPECT_THAT(r.errors,
                ElementsAre(std::string("scenes/levels/level06.json: Level6/Dumper: the dumper's "
                                        "load \"Level6/Dumper/DumpBase/DumpBody/Load\" ") +
                            c.scales + ": the unloading would never end"));
  }
  // More load than that is fine: the heap is full before it runs out.
  SetUp();
  change("templates/machines/dumper.json", "\"scale\": [252, 252, 252]",
         "\"scale\": [300, 300, 300]");
  EXPECT_THAT(checkAssets(dir).errors, ElementsAre());
}

#ifdef QUARRY_HAS_FRONTEND
TEST_F(CheckScenesCopy, SpritesAndSoundsAreThoseTheWindowHas) {
  // Which of the clips the drill's is.
  const auto clips = nlohmann::json::parse(test::fileText(dir / "audio.json"))["clips"];
  std::size_t drill = 0;
  while (drill < clips.size() && clips[drill]["synth"] != "drill") ++drill;
  const std::string sprite = change("scenes/level_selection.json", "\"lock\"", "\"lokc\"");
  const std::string sound = change("audio.json", "\"synth\": \"drill\"", "\"synth\": \"drlil\"");
  const SceneCheck r = checkAssets(dir);
  ASSERT_EQ(r.errors.size(), 2u) << ::testing::PrintToString(r.errors);
  // The value stands 9 columns after the key's quote.
  const int column = std::stoi(sound.substr(sound.find(':') + 1)) + 9;
  EXPECT_THAT(r.errors[0],
              StartsWith("audio.json:" + sound.substr(0, sound.find(':')) + ":" +
                         std::to_string(column) + ": $.clips[" + std::to_string(drill) +
                         "].synth: no sound recipe \"drlil\" to make "
                         "the clip from (the window has "));
  EXPECT_THAT(r.errors[1], StartsWith("scenes/level_selection.json:" + sprite + ": $.objects"));
  EXPECT_THAT(r.errors[1], ::testing::HasSubstr(".sprite: no pictogram \"lokc\" to draw (the "
                                                "window draws "));
}
#endif

TEST_F(CheckScenesCopy, OneFaultIsOneLine) {
  // A build number taken twice: the build order is refused, and its tags with it; the
  // objects tagged with them are not reported once more each.
  const std::string at = change("build.json", "{\"build\": 1, \"name\": \"LevelSelection\"",
                                "{\"build\": 0, \"name\": \"LevelSelection\"");
  const std::string col = std::to_string(std::stoi(at.substr(at.find(':') + 1)) + 10);
  EXPECT_THAT(checkAssets(dir).errors,
              ElementsAre("build.json:" + at.substr(0, at.find(':')) + ":" + col +
                          ": $.scenes[1].build: build number 0 is already taken by \"MainMenu\""));
  // A folder without the game's data, named by --check-scenes DIR or --assets DIR: one line.
  const fs::path empty = dir / "empty";
  fs::create_directories(empty);
  for (const std::string& args :
       {"--check-scenes " + empty.string(), "--check-scenes --assets " + empty.string(),
        "--check-scenes " + (dir / "nowhere").string()}) {
    const std::string err = (dir / "err.txt").string();
    const int status = std::system(
        (std::string(QUARRY_BINARY) + " " + args + " 2>" + err + " >/dev/null").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << args;
    const std::string text = test::fileText(err);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << args << ": " << text;
    EXPECT_THAT(text, StartsWith("quarry: no game data in ")) << args;
  }
}

TEST_F(CheckScenesCopy, ModelsNodesMaterialsAndPicturesMustBeThere) {
  // A header is all the check reads of a picture.
  const std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x04\0\0\0\x04\x08\x02\0\0\0\0\0\0\0",
                        33);
  fs::create_directories(dir / "models");
  fs::create_directories(dir / "textures");
  auto write = [&](const fs::path& p, const std::string& bytes) {
    std::ofstream(dir / p, std::ios::binary | std::ios::trunc) << bytes;
  };
  write("models/sample.glb", test::sampleModel().bytes());
  write("textures/grid.png", png);
  write("materials.json",
        R"({"materials": [{"name": "gravel", "baseColor": "textures/grid.png"}]})");
  // A template whose pieces are primitive shapes (the machines draw models).
  const std::string file = "templates/fx/debris.json";
  const std::string shape = "\"type\": \"MeshRenderer\",";
  const struct {
    const char* field;
    const char* message;
  } cases[] = {
      {R"("model": "models/samlpe.glb",)", ".model: no model models/samlpe.glb"},
      {R"("model": "models/sample.glb", "node": "Amr",)",
       ".node: no node \"Amr\" in models/sample.glb"},
      {R"("node": "Arm",)", ".node: a node without a model"},
      {R"("material": "gravle",)", ".material: no material \"gravle\" in materials.json"},
      {R"("model": "models/sample.glb", "material": "gravel",)",
       ".material: a model brings its own materials (material is for shapes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string text = test::fileText(dir / file);
    change(file, shape, shape + c.field);
    const SceneCheck r = checkAssets(dir);
    ASSERT_EQ(r.errors.size(), 1u) << ::testing::PrintToString(r.errors);
    EXPECT_THAT(r.errors[0], StartsWith(file + ":"));
    EXPECT_THAT(r.errors[0], ::testing::HasSubstr(c.message));
    std::ofstream(dir / file, std::ios::binary | std::ios::trunc) << text;
  }
  // Right names pass; the summary counts what was read (the game's own files besides).
  change(file, shape, shape + R"("model": "models/sample.glb", "node": "Arm",)");
  SceneCheck r = checkAssets(dir);
  EXPECT_THAT(r.errors, ElementsAre());
  auto count = [&](const char* folder, const char* ext) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir / folder)) n += e.path().extension() == ext;
    return std::to_string(n);
  };
  EXPECT_THAT(r.summary,
              ::testing::HasSubstr(count("models", ".glb") + " models, " +
                                   count("textures", ".png") + " textures, 1 materials"));
  // What the folder holds is checked whether or not a scene names it.
  fs::remove(dir / "textures/grid.png");
  write("models/broken.glb", "glTF");
  write("textures/broken.png", "GIF89a");
  r = checkAssets(dir);
  EXPECT_THAT(r.errors,
              ::testing::UnorderedElementsAre(
                  StartsWith("textures/broken.png: not a PNG picture"),
                  StartsWith("materials.json:1:16: $.materials[0]: no picture textures/grid.png"),
                  StartsWith("models/broken.glb: not a binary glTF file"),
                  StartsWith("models/sample.glb:1:1: $.images[0]: no picture textures/grid.png")));
}

TEST_F(CheckScenesCopy, TheExecutableExitsOneAndPrintsEachLine) {
  change("scenes/levels/level04.json", "\"/HUD/RadLoader/Base\"", "\"/HUD/RadLoader/Bsae\"");
  const std::string err = (dir / "err.txt").string();
  const std::string command =
      std::string(QUARRY_BINARY) + " --check-scenes " + dir.string() + " 2>" + err + " >/dev/null";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code. WEXITSTATUS is valid only after a normal
  // exit, so a run ended by a signal becomes -1 and cannot pass for 1.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  std::ifstream in(err);
  std::string first;
  std::getline(in, first);
  EXPECT_THAT(first, StartsWith("scenes/levels/level04.json:"));
  EXPECT_THAT(first, ::testing::HasSubstr("no object at path \"/HUD/RadLoader/Bsae\""));
}

}  // namespace
}  // namespace quarry::app
