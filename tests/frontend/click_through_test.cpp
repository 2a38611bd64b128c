// SPDX-License-Identifier: MIT
// The whole game in its window (under Xvfb): injected mouse clicks accept the consent
// panel, press PLAY, pick level 0's tile, and pictures of the main menu, the level
// selection and the gameplay HUD come out different from one another and not blank.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "frontend/controls_sdl.h"
#include "frontend/window_sdl.h"
#include "runtime/core/world.h"
#include "runtime/prefs/prefs_file.h"
#include "runtime/settings/player_settings.h"
#include "support/file_text.h"
#include "support/png_reader.h"
#include "support/scratch_dir.h"
#include "support/store_holder.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;

/// A binding inside `j` (its own components and overrides, not its children) loads `level`.
bool loadsLevel(const nlohmann::json& j, int level) {
  if (j.is_object()) {
    const auto call = j.find("call"), arg = j.find("arg");
    if (call != j.end() && *call == "LevelSelection.LoadLevel" && arg != j.end() && *arg == level)
      return true;
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "children" && loadsLevel(*it, level)) return true;
  } else if (j.is_array()) {
    for (const auto& e : j)
      if (loadsLevel(e, level)) return true;
  }
  return false;
}

/// The name of the level selection's tile that loads `level`.
std::string tileFor(const nlohmann::json& o, int level) {
  if (loadsLevel(o, level) && o.contains("name")) return o["name"].get<std::string>();
  if (o.contains("children"))
    for (const auto& c : o["children"])
      if (auto n = tileFor(c, level); !n.empty()) return n;
  return {};
}

std::string tileFor(int level) {
  std::ifstream f(fs::path(QUARRY_SOURCE_DIR) / "assets/scenes/level_selection.json");
  const auto scene = nlohmann::json::parse(f);
  for (const auto& o : scene["objects"])
    if (auto n = tileFor(o, level); !n.empty()) return n;
  return {};
}

/// Runs the game in its window on `script` with the preference file in `dir`; the exit
/// code, and what it printed in `log`.
int runInjected(const fs::path& dir, const fs::path& script, std::string& log) {
  const std::string cmd = std::string(QUARRY_BINARY) + " --prefs " + (dir / "prefs.json").string() +
                          " --inject " + script.string() + " > " + (dir / "log.txt").string() +
                          " 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream logFile(dir / "log.txt");
  log.assign((std::istreambuf_iterator<char>(logFile)), {});
  return rc;
}

TEST(FrontendClickThrough, ConsentPlayLevelZeroGivesThreeDifferentScreens) {
  if (!frontend::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  const test::ScratchDir scratch("quarry_click_through");
  const fs::path& dir = scratch.path();
  const std::string tile = tileFor(0);
  ASSERT_FALSE(tile.empty()) << "no tile loads level 0";
  const fs::path script = dir / "script.txt";
  std::ofstream(script) << "# first launch: consent, then the menu\n"
                           "5 click-on Accept\n"
                           "60 wait-for Play\n"
                           "60 screenshot "
                        << (dir / "menu.png").string()
                        << "\n"
                           "60 click-on Play\n"
                           "61 wait-for "
                        << tile
                        << "\n"
                           "120 screenshot "
                        << (dir / "selection.png").string()
                        << "\n"
                           "120 click-on "
                        << tile
                        << "\n"
                           "121 wait-for Timer\n"
                           "240 screenshot "
                        << (dir / "hud.png").string()
                        << "\n"
                           "240 quit\n";
  std::string log;
  ASSERT_EQ(runInjected(dir, script, log), 0) << log;

  std::vector<std::vector<std::uint8_t>> shots;
  for (const char* name : {"menu.png", "selection.png", "hud.png"}) {
    int w = 0, h = 0;
    ASSERT_TRUE(fs::exists(dir / name)) << name << "\n" << log;
    shots.push_back(test::readPng(dir / name, w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Not blank: many distinct colours, not one flat fill.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < shots.back().size(); i += 3 * 97)
      colours.insert((std::uint32_t{shots.back()[i]} << 16) | (shots.back()[i + 1] << 8) |
                     shots.back()[i + 2]);
    EXPECT_GT(colours.size(), 50u) << name;
  }
  // Each pair differs in a good part of the picture.
  for (std::size_t a = 0; a < shots.size(); ++a)
    for (std::size_t b = a + 1; b < shots.size(); ++b) {
      ASSERT_EQ(shots[a].size(), shots[b].size());
      std::size_t differ = 0;
      for (std::size_t i = 0; i < shots[a].size(); i += 3)
        differ +=
            std::abs(shots[a][i] - shots[b][i]) + std::abs(shots[a][i + 1] - shots[b][i + 1]) > 30;
      EXPECT_GT(differ, shots[a].size() / 3 / 20)
          << "screens " << a << " and " << b << " look alike";
    }
}

TEST(FrontendClickThrough, TheSettingsScreenRemapsAKeyAndSavesTheSettings) {
  if (!frontend::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  const test::ScratchDir scratch("quarry_settings_through");
  const fs::path& dir = scratch.path();
  const fs::path script = dir / "script.txt";
  // Row 5 is "Pause / resume": K becomes its key; C keeps its job, Escape ends the wait.
  // A click lands when its release does, two frames on: the keys wait for it.
  std::ofstream(script) << "5 click-on Accept\n"
                           "10 click-on SettingsButton\n"
                           "15 click-on ControlsTab\n"
                           "20 click-on Row5/Key\n"
                           "25 press K\n"
                           "30 click-on Row4/Key\n"
                           "35 press C\n"
                           "40 press Escape\n"
                           "45 click-on GeneralTab\n"
                           "50 click-on Low\n"
                           "55 click-on Back\n"
                           "60 quit\n";
  std::string log;
  ASSERT_EQ(runInjected(dir, script, log), 0) << log;

  // The next run finds them in the settings file beside the preference file.
  ASSERT_TRUE(fs::exists(dir / "settings.json")) << log;
  World world;
  PlayerSettings next;
  next.open(std::make_unique<FilePrefsBackend>(dir / "settings.json"), "settings.json");
  next.setControls(frontend::settingsControls());
  EXPECT_EQ(
      next.bound(static_cast<std::size_t>(frontend::Control::Pause), settings::Device::Keyboard),
      "K");
  EXPECT_EQ(
      next.bound(static_cast<std::size_t>(frontend::Control::Brake), settings::Device::Keyboard),
      "Space")
      << "C was refused and Escape ended the wait";
  EXPECT_EQ(next.values().quality, settings::Quality::Low);
}

TEST(FrontendClickThrough, TheWatchedAutopilotLeavesThePlayersStoreAlone) {
  if (!frontend::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  const test::ScratchDir scratch("quarry_watched_autopilot");
  const fs::path& dir = scratch.path();
  // The autopilot answers the consent panel of a first launch in its first seconds: on the
  // player's store that answer, and later the progress, would be the player's.
  // (Its log in a folder of the test's own as well.)
  const std::string cmd =
      "XDG_DATA_HOME=" + dir.string() + " XDG_STATE_HOME=" + (dir / "state").string() + " " +
      std::string(QUARRY_BINARY) + " --autoplay --frames 240 --screenshot " +
      (dir / "shot.png").string() + " > " + (dir / "log.txt").string() + " 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), -1);
  ASSERT_TRUE(fs::exists(dir / "shot.png")) << test::fileText(dir / "log.txt");
  EXPECT_FALSE(fs::exists(dir / "quarry")) << "the watched autopilot wrote the player's store";
}

TEST(FrontendClickThrough, ASecondWindowOnAHeldStoreSaysSoAcrossItsTopAndSavesNothing) {
  if (!frontend::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  const test::ScratchDir scratch("quarry_second_window");
  const fs::path& dir = scratch.path();
  const std::string prefs = FilePrefsBackend::encode({{"Levels", PrefValue(7)}});
  std::ofstream(dir / "prefs.json") << prefs;
  // The first game: a process holding the store for as long as the second one runs.
  test::StoreHolder first(dir / "prefs.json");
  ASSERT_TRUE(first.holds());
  const fs::path script = dir / "script.txt";
  std::ofstream(script) << "5 click-on Accept\n"
                           "30 screenshot "
                        << (dir / "shot.png").string() << "\n30 quit\n";
  std::string log;
  const pid_t holder = first.pid();
  const int code = runInjected(dir, script, log);
  first.release();
  ASSERT_EQ(code, 0) << log;
  EXPECT_NE(log.find("is in use by another game (process " + std::to_string(holder) +
                     "): this one plays on a copy in memory and keeps nothing"),
            std::string::npos)
      << log;
  EXPECT_EQ(test::fileText(dir / "prefs.json"), prefs) << "the consent was saved over the store";
  // The notice's strip across the top, in its own colour.
  int w = 0, h = 0;
  const auto shot = test::readPng(dir / "shot.png", w, h);
  ASSERT_EQ(w, 1280);
  int strip = 0;
  for (int x = 0; x < w; ++x) {
    const std::uint8_t* p = &shot[(static_cast<std::size_t>(12) * w + x) * 3];
    strip += p[0] > 100 && p[1] < 70 && p[2] < 70;
  }
  EXPECT_GT(strip, w / 4) << "no notice across the top of the window";
}

}  // namespace
}  // namespace quarry
