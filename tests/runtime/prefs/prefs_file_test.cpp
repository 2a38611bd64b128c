// SPDX-License-Identifier: MIT
// The preference file: types survive a round trip, a save killed before its rename loses
// nothing, a broken file is kept aside and reported while play goes on from the previous
// copy, and a folder that cannot be written keeps the values in memory and tries again.

#include "runtime/prefs/prefs_file.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class PrefsFile : public WorldTest {
 protected:
  fs::path dir;
  fs::path file;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("quarry-prefs-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.json";
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string read(const fs::path& p) { return fileText(p); }
  static void write(const fs::path& p, std::string_view text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  /// Files in the folder whose name starts with `prefix`.
  std::vector<fs::path> filesStarting(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }
  /// A store on `path` with these values, saved and closed.
  static void saveStore(const fs::path& path, const PrefMap& values) {
    FilePrefsBackend b(path);
    b.load();
    ASSERT_TRUE(b.save(values));
  }
  std::size_t errors() const { return const_cast<World&>(world).log().errorCount(); }
};

TEST_F(PrefsFile, IntsFloatsAndStringsComeBackWithTheirTypes) {
  {
    PrefsStore store(std::make_unique<FilePrefsBackend>(file));
    store.setInt("Levels", 4);
    store.setInt("One", 1);
    store.setFloat("OneFloat", 1.0f);
    store.setFloat("Sound", 0.1f);
    store.setFloat("Tiny", 1e-40f);  // a subnormal
    store.setFloat("Big", std::numeric_limits<float>::max());
    store.setFloat("NegZero", -0.0f);
    store.setFloat("Inf", -std::numeric_limits<float>::infinity());
    store.setFloat("NaN", std::numeric_limits<float>::quiet_NaN());
    store.setInt("Min", std::numeric_limits<int>::min());
    store.setString("Name", "quote \" backslash \\ newline \n tab \t \xc3\xbc");
    store.setString("Empty", "");
    store.setString("1", "a key that looks like a number");
  }  // flushed by the destructor
  ASSERT_TRUE(fs::exists(file));
  PrefsStore again(std::make_unique<FilePrefsBackend>(file));
  EXPECT_EQ(again.getInt("Levels"), 4);
  EXPECT_EQ(again.getInt("One"), 1);
  EXPECT_EQ(again.getFloat("One", -1.0f), -1.0f);  // an int stays an int
  EXPECT_EQ(again.getFloat("OneFloat"), 1.0f);
  EXPECT_EQ(again.getInt("OneFloat", -1), -1);  // a float stays a float
  EXPECT_EQ(again.getFloat("Sound"), 0.1f);     // bit for bit
  EXPECT_EQ(again.getFloat("Tiny"), 1e-40f);
  EXPECT_EQ(again.getFloat("Big"), std::numeric_limits<float>::max());
  EXPECT_TRUE(std::signbit(again.getFloat("NegZero")));
  EXPECT_EQ(again.getFloat("Inf"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(again.getFloat("NaN")));
  EXPECT_EQ(again.getInt("Min"), std::numeric_limits<int>::min());
  EXPECT_EQ(again.getString("Name"), "quote \" backslash \\ newline \n tab \t \xc3\xbc");
  EXPECT_TRUE(again.hasKey("Empty"));
  EXPECT_EQ(again.getString("1"), "a key that looks like a number");
  EXPECT_EQ(again.values().size(), 13u);
  EXPECT_EQ(errors(), 0u);
  // The types are there to read in the file itself.
  EXPECT_THAT(read(file), HasSubstr("\"Levels\": {\n      \"int\": 4"));
  EXPECT_THAT(read(file), HasSubstr("\"OneFloat\": {\n      \"float\": 1.0"));
}

TEST_F(PrefsFile, ASaveKilledBeforeItsRenameLosesNothing) {
  for (const char* point : {"before-rename", "before-backup-rename"}) {
    SCOPED_TRACE(point);
    fs::remove_all(dir);
    fs::create_directories(dir);
    saveStore(file, {{"Levels", 3}});
    {
      FilePrefsBackend b(file);
      b.load();
      ASSERT_TRUE(b.save({{"Levels", 4}}));  // the file has 4, the previous copy 3
      b.durable().killAt = [&](std::string_view at) { return at == point; };
      EXPECT_FALSE(b.save({{"Levels", 5}, {"Sound", 1.0f}}));
    }
    EXPECT_FALSE(filesStarting("prefs.json").empty());
    PrefsStore after(std::make_unique<FilePrefsBackend>(file));
    EXPECT_EQ(after.getInt("Levels"), 4);
    EXPECT_FALSE(after.hasKey("Sound"));
    EXPECT_EQ(errors(), 0u);
    // A later save goes through and leaves no temp file behind.
    after.setInt("Levels", 6);
    after.flush();
    EXPECT_FALSE(after.dirty());
    EXPECT_TRUE(filesStarting("prefs.json.tmp").empty());
    EXPECT_EQ(FilePrefsBackend(file).load().at("Levels"), PrefValue(6));
    EXPECT_EQ(FilePrefsBackend(file.string() + ".bak").load().at("Levels"), PrefValue(4));
  }
}

TEST_F(PrefsFile, AHalfWrittenTempFileIsIgnored) {
  saveStore(file, {{"Levels", 7}});
  // Another process's save, cut short.
  write(dir / "prefs.json.tmp-99999", "{\"quarryPrefs\": 1, \"values\": {\"Levels\": {\"in");
  PrefsStore store(std::make_unique<FilePrefsBackend>(file));
  EXPECT_EQ(store.getInt("Levels"), 7);
  EXPECT_TRUE(world.log().contains("prefs: " + (dir / "prefs.json.tmp-99999").string() +
                                       " is left over from an interrupted save",
                                   true));
  // With no process 99999 alive, its temp file is cleared away.
  if (::kill(99999, 0) != 0) {
    EXPECT_TRUE(filesStarting("prefs.json.tmp").empty());
  }
}

TEST_F(PrefsFile, ABrokenFileIsSetAsideReportedAndThePreviousCopyUsed) {
  const char* broken[] = {
      "",                                                            // empty
      "\x00\x01garbage",                                             // not text
      "{\"quarryPrefs\": 1, \"values\": {\"Levels\": {\"int\": 4}",  // cut short
      "[1, 2, 3]",
      "{\"values\": {}}",                                   // no format
      "{\"quarryPrefs\": 2, \"values\": {}}",               // a format we don't know
      "{\"quarryPrefs\": 1, \"values\": {\"Levels\": 4}}",  // no type
      "{\"quarryPrefs\": 1, \"values\": {\"Levels\": {\"int\": \"4\"}}}",
      "{\"quarryPrefs\": 1, \"values\": {\"Levels\": {\"int\": 4.5}}}",
      "{\"quarryPrefs\": 1, \"values\": {\"Levels\": {\"int\": 3000000000}}}",
      "{\"quarryPrefs\": 1, \"values\": {\"Levels\": {\"int\": 4, \"float\": 4}}}",
      "{\"quarryPrefs\": 1, \"values\": {\"Sound\": {\"float\": \"loud\"}}}",
      "{\"quarryPrefs\": 1, \"values\": {\"Name\": {\"string\": 5}}}",
      "{\"quarryPrefs\": 1, \"values\": {\"Name\": {\"bytes\": \"x\"}}}",
      // Numbers out of their type's range: never cast, never wrapped round.
      "{\"quarryPrefs\": 1, \"values\": {\"Sound\": {\"float\": 1e300}}}",
      "{\"quarryPrefs\": 1, \"values\": {\"Sound\": {\"float\": -3.5e38}}}",
      "{\"quarryPrefs\": 1, \"values\": {\"Sound\": {\"float\": 1e400}}}",
      "{\"quarryPrefs\": 1, \"values\": {\"Levels\": {\"int\": 18446744073709551615}}}",
      "{\"quarryPrefs\": 18446744073709551617, \"values\": {}}",
  };
  for (std::string_view text : broken) {
    SCOPED_TRACE(std::string(text));
    fs::remove_all(dir);
    fs::create_directories(dir);
    saveStore(file, {{"Levels", 3}});
    saveStore(file, {{"Levels", 4}, {"Sound", 0.5f}});  // previous copy: Levels 3
    const std::string previous = read(dir / "prefs.json.bak");
    write(file, text);
    world.log().clear();
    const std::size_t before = errors();

    PrefsStore store(std::make_unique<FilePrefsBackend>(file));
    EXPECT_EQ(store.getInt("Levels"), 3);
    EXPECT_FALSE(store.hasKey("Sound"));
    EXPECT_EQ(errors(), before + 1);
    // The broken file is kept under a new name, byte for byte, and the line names both.
    const auto aside = filesStarting("prefs.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read(aside[0]), text);
    ASSERT_FALSE(world.log().lines().empty());
    const std::string& line = world.log().lines().back().text;
    EXPECT_THAT(line, HasSubstr(file.string() + " is unusable"));
    EXPECT_THAT(line, HasSubstr("moved it to " + aside[0].string()));
    EXPECT_THAT(line, HasSubstr("going on from the previous copy " + file.string() + ".bak"));
    // The good copy is the file again, for the next run.
    EXPECT_EQ(read(file), previous);
  }
}

TEST_F(PrefsFile, WithNoGoodCopyPlayStartsFromTheDefaults) {
  write(file, "not json");
  write(dir / "prefs.json.bak", "not json either");
  {
    PrefsStore store(std::make_unique<FilePrefsBackend>(file));
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(errors(), 1u);
    EXPECT_THAT(world.log().lines().back().text, HasSubstr("starting from the defaults"));
    EXPECT_THAT(world.log().lines().back().text, HasSubstr("is unusable too"));
    store.setInt("Levels", 1);
  }
  // Both broken files are still there to look at; the new values are saved.
  EXPECT_EQ(filesStarting("prefs.json.corrupt-").size(), 1u);
  EXPECT_EQ(filesStarting("prefs.json.bak.corrupt-").size(), 1u);
  EXPECT_EQ(FilePrefsBackend(file).load().at("Levels"), PrefValue(1));

  // A second broken file in the same second gets a name of its own.
  write(file, "garbage again");
  FilePrefsBackend(file).load();
  EXPECT_EQ(filesStarting("prefs.json.corrupt-").size(), 2u);
}

TEST_F(PrefsFile, AMissingFileIsAFreshStartWithoutAnError) {
  PrefsStore store(std::make_unique<FilePrefsBackend>(dir / "new" / "deeper" / "prefs.json"));
  EXPECT_TRUE(store.values().empty());
  store.setInt("Levels", 2);
  store.flush();
  EXPECT_FALSE(store.dirty());
  EXPECT_TRUE(fs::exists(dir / "new" / "deeper" / "prefs.json"));  // folders made
  EXPECT_EQ(errors(), 0u);
}

TEST_F(PrefsFile, AnUnwritableFolderKeepsTheValuesAndTriesAgainEveryFrame) {
  // A plain file where the folder should be: no one can create the folder, root neither.
  write(dir / "blocker", "x");
  const fs::path blocked = dir / "blocker" / "prefs.json";
  world.setPrefs(std::make_unique<PrefsStore>(std::make_unique<FilePrefsBackend>(blocked)));
  prefs::setInt("Levels", 5);
  tick();
  EXPECT_EQ(errors(), 1u);
  EXPECT_TRUE(world.log().contains("prefs: cannot save to " + blocked.string() + ": ", true));
  EXPECT_TRUE(world.prefs().dirty());
  EXPECT_EQ(prefs::getInt("Levels"), 5);
  tick(10);
  EXPECT_EQ(errors(), 1u);  // one line for the whole outage, not one a frame
  prefs::setFloat("Sound", 0.25f);
  tick();
  // The way clears: the next frame saves everything that was kept.
  fs::remove(dir / "blocker");
  tick();
  EXPECT_FALSE(world.prefs().dirty());
  const PrefMap saved = FilePrefsBackend(blocked).load();
  EXPECT_EQ(saved.at("Levels"), PrefValue(5));
  EXPECT_EQ(saved.at("Sound"), PrefValue(0.25f));
  EXPECT_EQ(errors(), 1u);
}

TEST_F(PrefsFile, APreviousCopyThatCannotBeKeptIsOneLineUntilItIsKeptAgain) {
  // The backup's place taken by a folder with something in it: no copy can be renamed there
  // (as on a disk with room for the small file and not for the second).
  fs::create_directories(dir / "prefs.json.bak" / "taken");
  world.setPrefs(std::make_unique<PrefsStore>(std::make_unique<FilePrefsBackend>(file)));
  const auto lines = [&] {
    std::size_t n = 0;
    for (const auto& l : world.log().lines())
      n += l.text.find("could not keep the previous copy") != std::string::npos;
    return n;
  };
  for (int i = 1; i <= 30; ++i) {
    prefs::setInt("Levels", i);
    tick();
  }
  EXPECT_EQ(lines(), 1u) << "one line for the whole run of failed copies";
  EXPECT_EQ(errors(), 0u) << "the file itself is saved";
  EXPECT_EQ(FilePrefsBackend(file).load().at("Levels"), PrefValue(30));
  // The way clears: the copy is kept again; when it fails again, that is a new line.
  fs::remove_all(dir / "prefs.json.bak");
  prefs::setInt("Levels", 31);
  tick();
  EXPECT_EQ(FilePrefsBackend(dir / "prefs.json.bak").load().at("Levels"), PrefValue(30));
  fs::remove(dir / "prefs.json.bak");
  fs::create_directories(dir / "prefs.json.bak" / "taken");
  for (int i = 32; i <= 40; ++i) {
    prefs::setInt("Levels", i);
    tick();
  }
  EXPECT_EQ(lines(), 2u);
}

TEST_F(PrefsFile, TheLargestFloatsStillReadBack) {
  // The edge of the float range is fine; only what lies beyond it is refused.
  write(file,
        "{\"quarryPrefs\": 1, \"values\": {\"Max\": {\"float\": 3.4028234663852886e38}, "
        "\"Min\": {\"float\": -3.4028234663852886e38}, \"Tiny\": {\"float\": 1e-300}}}");
  const PrefMap v = FilePrefsBackend(file).load();
  EXPECT_EQ(v.at("Max"), PrefValue(std::numeric_limits<float>::max()));
  EXPECT_EQ(v.at("Min"), PrefValue(-std::numeric_limits<float>::max()));
  EXPECT_EQ(v.at("Tiny"), PrefValue(0.0f));
  EXPECT_EQ(errors(), 0u);
}

/// The number of a process that has ended (and been reaped).
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(PrefsFile, TempFilesOfEndedProcessesAreRemovedAtStartOthersStay) {
  saveStore(file, {{"Levels", 7}});
  const std::string ended = std::to_string(endedProcess());
  const std::string running = std::to_string(::getppid());  // whoever started the tests
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"prefs.json.tmp-" + ended, true},
      {"prefs.json.bak.tmp-" + ended, true},  // a killed write of the previous copy
      {"prefs.json.tmp-" + std::to_string(::getpid()), true},  // an earlier process with our number
      {"prefs.json.tmp-" + running, false},
      {"prefs.json.bak.tmp-" + running, false},
      {"prefs.json.tmp", false},  // not named after a process: not ours to judge
      {"prefs.json.tmp-12ab", false},
  };
  for (const Case& c : cases) write(dir / c.name, "{\"quarryPrefs\": 1, \"values\": {\"Lev");
  write(dir / ("prefs.jsonx.tmp-" + ended), "another file's");

  PrefsStore store(std::make_unique<FilePrefsBackend>(file));
  EXPECT_EQ(store.getInt("Levels"), 7);
  EXPECT_EQ(errors(), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(dir / c.name), !c.removed);
    const std::string line = "prefs: " + (dir / c.name).string() +
                             (c.removed ? " is left over from an interrupted save (removed)" : " ");
    EXPECT_TRUE(world.log().contains(line, true));
  }
  EXPECT_TRUE(fs::exists(dir / ("prefs.jsonx.tmp-" + ended)));
}

TEST_F(PrefsFile, RawBytesOfABrokenFileAreEscapedInTheLog) {
  const char* broken[] = {
      "{\xff\xfe\x1b[2J",  // bytes that are not UTF-8, then a terminal escape
      "{\"quarryPrefs\": 1, \"values\": {\"A\\u001b[2J\\n\": {\"bytes\": \"x\"}}}",  // in a key
      "{\"quarryPrefs\": 1, \"values\": {\"\x1b[2J\": 1}}",  // a raw one in a key
  };
  for (std::string_view text : broken) {
    SCOPED_TRACE(std::string(text));
    world.log().clear();
    write(file, text);
    FilePrefsBackend(file).load();
    ASSERT_FALSE(world.log().lines().empty());
    const std::string& line = world.log().lines().back().text;
    EXPECT_THAT(line, HasSubstr(file.string() + " is unusable"));
    for (const char c : line) {
      const auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 0x20 && u != 0x7F && u < 0x80) << "raw byte " << int(u);
    }
  }
}

TEST_F(PrefsFile, AStoreOverOneMebibyteIsRefusedBothWays) {
  saveStore(file, {{"Levels", 3}});
  saveStore(file, {{"Levels", 4}});  // previous copy: Levels 3
  // A valid file, but far larger than any the game writes.
  const std::string big(FilePrefsBackend::kMaxFileBytes, 'x');
  write(file,
        "{\"quarryPrefs\": 1, \"values\": {\"Levels\": {\"int\": 9}, \"Big\": {\"string\": \"" +
            big + "\"}}}");
  {
    PrefsStore store(std::make_unique<FilePrefsBackend>(file));
    EXPECT_EQ(store.getInt("Levels"), 3);
    EXPECT_FALSE(store.hasKey("Big"));
    EXPECT_EQ(errors(), 1u);
    EXPECT_THAT(world.log().lines().back().text, HasSubstr("it is larger than 1024 KiB"));
    EXPECT_EQ(filesStarting("prefs.json.corrupt-").size(), 1u);
  }
  // Values that would make such a file are not written: the file keeps what it had.
  const std::string before = read(file);
  FilePrefsBackend b(file);
  b.load();
  EXPECT_FALSE(b.save({{"Levels", 5}, {"Big", big}}));
  EXPECT_EQ(read(file), before);
  EXPECT_THAT(world.log().lines().back().text,
              HasSubstr("more than the 1024 KiB a store may hold"));
  EXPECT_TRUE(b.save({{"Levels", 5}}));
}

TEST_F(PrefsFile, ThirtySaversKilledMidSaveLeaveOnlyTheFileAndItsBackup) {
  // Each child saves again and again (a value that changes, so the previous copy is
  // rewritten too) and reports every finished save through a pipe. It is killed once it
  // has reported a number of saves of our choosing, a random part of a save later, so the
  // kill lands inside the next save however slowly the machine runs; the next start cleans
  // up and finds the last whole save.
  using Clock = std::chrono::steady_clock;
  std::mt19937 random(15);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(reports[0]);
      FilePrefsBackend b(file);
      b.load();
      const std::string padding(20000, 'p');  // big enough that writes take a while
      for (int i = 0;; ++i) {
        b.save({{"Levels", i}, {"Padding", padding}});
        const char saved = 1;
        if (::write(reports[1], &saved, 1) != 1) ::_exit(1);
      }
    }
    ::close(reports[1]);
    // Wait for the chosen number of reports, timing the last save.
    const int wanted = std::uniform_int_distribution<int>(1, 4)(random);
    int reported = 0;
    auto last = Clock::now();
    Clock::duration oneSave{};
    while (reported < wanted) {
      pollfd p{reports[0], POLLIN, 0};
      if (::poll(&p, 1, 60'000) != 1) break;  // a child that never saves fails below
      char saved = 0;
      if (::read(reports[0], &saved, 1) != 1) break;
      ++reported;
      const auto now = Clock::now();
      oneSave = now - std::exchange(last, now);
    }
    std::uniform_real_distribution<double> part(0.0, 1.0);
    std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::duration<double>(oneSave) * part(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
    ASSERT_EQ(reported, wanted) << "the child stopped reporting its saves";
    // The saves that finished before the kill reported too: count them all.
    for (char saved = 0; ::read(reports[0], &saved, 1) == 1;) ++reported;
    ::close(reports[0]);

    // The next start: the values of the last whole save, no error, and the strays gone.
    PrefsStore store(std::make_unique<FilePrefsBackend>(file));
    EXPECT_EQ(errors(), 0u);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(store.getString("Padding").size(), 20000u);
    // Save n (from 0) is reported as the (n+1)th; the kill may fall between a save and its
    // report.
    const int levels = store.getInt("Levels");
    EXPECT_TRUE(levels == reported - 1 || levels == reported)
        << "Levels " << levels << " after " << reported << " reported saves";
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "prefs.json" || name == "prefs.json.bak") << name;
    }
  }
}

TEST(PrefsPath, FollowsXdgDataHomeThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_DATA_HOME", "/data/player", 1);
  EXPECT_EQ(defaultPrefsPath(), fs::path("/data/player/quarry/prefs.json"));
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(defaultPrefsPath(), fs::path("/home/player/.local/share/quarry/prefs.json"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(defaultPrefsPath(), fs::path("/home/player/.local/share/quarry/prefs.json"));
  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
}  // namespace quarry::test
