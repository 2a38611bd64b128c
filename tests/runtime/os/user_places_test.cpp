// SPDX-License-Identifier: MIT
// Where the player's files go: the desktop's base folders from the environment (absolute
// values only, defaults under the home folder), the pictures folder from user-dirs.dirs,
// every file of a run with and without --prefs, the settings of an earlier version moved
// once into the configuration folder, and the log file's last three runs.
#include "runtime/os/user_places.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "runtime/core/log_buffer.h"
#include "support/file_text.h"
#include "support/scratch_dir.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

UserPlaces placesOf(const Env& env, const fs::path& home) {
  return userPlaces(
      [&env](const char* name) {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
      },
      home);
}

TEST(UserPlaces, BaseFoldersComeFromAbsoluteVariablesElseTheHomeFolder) {
  struct Case {
    const char* what;
    Env env;
    fs::path home;
    UserPlaces expected;
  };
  const Case cases[] = {
      {"defaults under the home folder",
       {},
       "/home/p",
       {"/home/p/.config/quarry", "/home/p/.local/share/quarry", "/home/p/.local/state/quarry",
        "/home/p/.cache/quarry", ""}},
      {"every variable set",
       {{"XDG_CONFIG_HOME", "/c"},
        {"XDG_DATA_HOME", "/d"},
        {"XDG_STATE_HOME", "/s"},
        {"XDG_CACHE_HOME", "/k"},
        {"XDG_PICTURES_DIR", "/p"}},
       "/home/p",
       {"/c/quarry", "/d/quarry", "/s/quarry", "/k/quarry", "/p"}},
      {"relative and empty values are ignored",
       {{"XDG_CONFIG_HOME", "conf"}, {"XDG_DATA_HOME", ""}, {"XDG_PICTURES_DIR", "Pictures"}},
       "/home/p",
       {"/home/p/.config/quarry", "/home/p/.local/share/quarry", "/home/p/.local/state/quarry",
        "/home/p/.cache/quarry", ""}},
      {"no home folder: only what is set",
       {{"XDG_STATE_HOME", "/s"}},
       "",
       {"", "", "/s/quarry", "", ""}},
  };
  for (const Case& c : cases) {
    const UserPlaces p = placesOf(c.env, c.home);
    EXPECT_EQ(p.config, c.expected.config) << c.what;
    EXPECT_EQ(p.data, c.expected.data) << c.what;
    EXPECT_EQ(p.state, c.expected.state) << c.what;
    EXPECT_EQ(p.cache, c.expected.cache) << c.what;
    EXPECT_EQ(p.pictures, c.expected.pictures) << c.what;
  }
}

TEST(UserPlaces, ThePicturesFolderIsReadFromUserDirs) {
  const test::ScratchDir scratch("quarry_user_dirs");
  const fs::path home = scratch.path();
  fs::create_directories(home / ".config");
  const std::pair<const char*, fs::path> cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", home / "Bilder"},
      {"# a comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_PICTURES_DIR=\"/srv/pictures\"",
       "/srv/pictures"},
      {"XDG_PICTURES_DIR=\"$HOME/\"", ""},  // the home folder itself: there is none
      {"XDG_PICTURES_DIR=\"$HOME\"", ""},
      {"XDG_PICTURES_DIR=\"relative\"", ""},
      {"XDG_PICTURES_DIR=\"$HOME/unterminated", ""},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    std::ofstream(home / ".config/user-dirs.dirs") << text << "\n";
    EXPECT_EQ(placesOf({}, home).pictures, expected) << text;
  }
  // The environment's value comes first.
  EXPECT_EQ(placesOf({{"XDG_PICTURES_DIR", "/env/pics"}}, home).pictures, "/env/pics");
}

TEST(UserPlaces, EveryFileOfARunHasItsPlace) {
  const UserPlaces places{"/c/quarry", "/d/quarry", "/s/quarry", "/k/quarry", "/p"};
  const PlayerFiles own = playerFiles(places, {});
  EXPECT_EQ(own.prefs, "/d/quarry/prefs.json");
  EXPECT_EQ(own.records, "/d/quarry/records.json");
  EXPECT_EQ(own.settings, "/c/quarry/settings.json");
  EXPECT_EQ(own.oldSettings, "/d/quarry/settings.json");
  EXPECT_EQ(own.controllerMappings, "/c/quarry/gamecontrollerdb.txt");
  EXPECT_EQ(own.logs, "/s/quarry");
  EXPECT_EQ(own.screenshots, "/p/Quarry");
  EXPECT_EQ(own.cache, "/k/quarry");

  // --prefs PATH: a run with files of its own keeps its settings and log beside them.
  const PlayerFiles given = playerFiles(places, "/tmp/run/prefs.json");
  EXPECT_EQ(given.prefs, "/tmp/run/prefs.json");
  EXPECT_EQ(given.records, "/tmp/run/records.json");
  EXPECT_EQ(given.settings, "/tmp/run/settings.json");
  EXPECT_EQ(given.oldSettings, "");
  EXPECT_EQ(given.logs, "/tmp/run");

  // No pictures folder: the screenshots go into the data folder.
  UserPlaces noPictures = places;
  noPictures.pictures.clear();
  EXPECT_EQ(playerFiles(noPictures, {}).screenshots, "/d/quarry/screenshots");
  // No home at all: nothing has a place.
  const PlayerFiles none = playerFiles(UserPlaces{}, {});
  EXPECT_TRUE(none.prefs.empty() && none.settings.empty() && none.logs.empty() &&
              none.screenshots.empty() && none.records.empty());
}

TEST(UserPlaces, TheOldSettingsFileIsMovedOnceAndNothingIsLost) {
  const test::ScratchDir scratch("quarry_settings_move");
  const fs::path root = scratch.path();
  PlayerFiles files;
  files.oldSettings = root / "data/quarry/settings.json";
  files.settings = root / "config/quarry/settings.json";
  fs::create_directories(files.oldSettings.parent_path());
  std::ofstream(files.oldSettings) << R"({"format": 1, "values": {"quality": 0}})";
  std::ofstream(root / "data/quarry/settings.json.bak") << "previous";

  EXPECT_EQ(moveOldSettings(files),
            "settings: moved " + files.oldSettings.string() + " to " + files.settings.string());
  EXPECT_EQ(test::fileText(files.settings), R"({"format": 1, "values": {"quality": 0}})");
  EXPECT_EQ(test::fileText(root / "config/quarry/settings.json.bak"), "previous");
  EXPECT_FALSE(fs::exists(files.oldSettings));
  EXPECT_FALSE(fs::exists(root / "data/quarry/settings.json.bak"));
  // Once: a second start moves nothing and says nothing.
  EXPECT_EQ(moveOldSettings(files), "");

  // Both there (an older version run again): the new one stands, the old one is left alone.
  std::ofstream(files.oldSettings) << "old";
  EXPECT_EQ(moveOldSettings(files), "");
  EXPECT_EQ(test::fileText(files.oldSettings), "old");
  EXPECT_EQ(test::fileText(files.settings), R"({"format": 1, "values": {"quality": 0}})");

  // The new place cannot be made (a file where its folder should be): the old file is
  // read where it is, and the line says so.
  PlayerFiles blocked;
  blocked.oldSettings = files.oldSettings;
  std::ofstream(root / "blocker") << "";
  blocked.settings = root / "blocker/quarry/settings.json";
  const std::string line = moveOldSettings(blocked);
  EXPECT_TRUE(line.starts_with("settings: cannot move " + files.oldSettings.string())) << line;
  EXPECT_EQ(blocked.settings, files.oldSettings);
  EXPECT_EQ(test::fileText(files.oldSettings), "old");
}

TEST(UserPlaces, TheLogFileKeepsTheLastThreeRuns) {
  const test::ScratchDir scratch("quarry_log_file");
  const fs::path dir = scratch.path() / "state/quarry";
  for (int run = 1; run <= 4; ++run) {
    LogBuffer log;
    log.setQuiet(false);
    std::string error;
    ASSERT_TRUE(log.openFile(dir, "run " + std::to_string(run), error)) << error;
    EXPECT_EQ(log.file(), dir / "quarry.log");
    log.add(LogBuffer::Level::Warning, "line of run " + std::to_string(run));
    log.add(LogBuffer::Level::Debug, "not printed, not written");
  }
  EXPECT_EQ(test::fileText(dir / "quarry.log"), "run 4\n[warning] line of run 4\n");
  EXPECT_EQ(test::fileText(dir / "quarry.log.1"), "run 3\n[warning] line of run 3\n");
  EXPECT_EQ(test::fileText(dir / "quarry.log.2"), "run 2\n[warning] line of run 2\n");
  EXPECT_FALSE(fs::exists(dir / "quarry.log.3"));

  // A folder that cannot be made: one line naming the file, and the run goes on without it.
  std::ofstream(scratch.path() / "file") << "";
  LogBuffer log;
  std::string error;
  EXPECT_FALSE(log.openFile(scratch.path() / "file/quarry", "run", error));
  EXPECT_NE(error.find((scratch.path() / "file/quarry/quarry.log").string()), std::string::npos)
      << error;
  EXPECT_TRUE(log.file().empty());
}

}  // namespace
}  // namespace quarry
