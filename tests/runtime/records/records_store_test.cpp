// SPDX-License-Identifier: MIT
// The records store: best and last run per level, kept in a file of its own with the
// preference file's durability (a bad file set aside, play going on from the previous copy).

#include "runtime/records/records_store.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "support/file_text.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Checks the records store at two depths: fixture tests add runs and read them back through get,
// and format tests hand text straight to decode. The file tests let one store go out of scope
// before another opens the same path, so what the second one holds came from disk. The helper here
// derives its other figures from the seconds: run(90, 6) has 150 seconds left and 15 per cycle,
// and with no cycles the per-cycle time is 0 instead of a division by zero.
records::LevelRun run(float seconds, int cycles = 0) {
  records::LevelRun r;
  r.seconds = seconds;
  r.countdownLeft = 240.0f - seconds;
  r.damage = 0.25f;
  r.cycles = cycles;
  r.secondsPerCycle = cycles > 0 ? seconds / static_cast<float>(cycles) : 0.0f;
  return r;
}

class Records : public WorldTest {
 protected:
  fs::path dir, file;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id plus test name keeps tests running in parallel out of each other's directory.
    dir = fs::temp_directory_path() /
          ("quarry-records-" + std::to_string(::getpid()) + "-" + info->name());
    // A directory left by an earlier process with the same id would hand the store old records, so
    // it is emptied first; removing a path that does not exist is no error.
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "records.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string read(const fs::path& p) { return fileText(p); }
};

TEST_F(Records, BestIsTheFastestRunAndLastTheNewest) {
  // The store from current() and the free functions in records:: see the same data, so runs added
  // through one are read through the other below.
  RecordsStore& store = RecordsStore::current();
  EXPECT_FALSE(records::get(3).has_value());
  EXPECT_TRUE(store.addRun(3, run(90.0f, 6), "2025-01-01 10:00")) << "a first run is a best";
  // 100 is slower than 90, so the answer is false and the best stays, but the last run and the run
  // count still move on.
  EXPECT_FALSE(store.addRun(3, run(100.0f, 6), "2025-01-02 10:00"));
  auto r = records::get(3);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bestSeconds, 90.0f);
  EXPECT_EQ(r->bestDate, "2025-01-01 10:00");
  EXPECT_EQ(r->last.seconds, 100.0f);
  EXPECT_EQ(r->lastDate, "2025-01-02 10:00");
  EXPECT_EQ(r->runs, 2);
  EXPECT_TRUE(records::addRun(3, run(80.5f, 6)));
  EXPECT_EQ(records::get(3)->bestSeconds, 80.5f);
  EXPECT_FALSE(records::get(4).has_value()) << "other levels are untouched";
  // Levels count from 0, so the count itself is the first number with no level.
  const int beyond = gameLevelCount();  // one past the level table's last level
  EXPECT_FALSE(store.addRun(beyond, run(10.0f), "x")) << "no such level in the level table";
  EXPECT_FALSE(records::get(beyond).has_value());
  store.setLevelCount(beyond + 1);  // a table with one more level
  EXPECT_TRUE(store.addRun(beyond, run(10.0f), "x"));
  records::LevelRun odd = run(50.0f);
  // run(50) would leave 190 seconds; the negative value put in its place must come back as 0.
  odd.countdownLeft = -2.0f;  // a countdown run past zero
  store.addRun(4, odd, "d");
  EXPECT_EQ(records::get(4)->last.countdownLeft, 0.0f) << "kept as the file can hold it";
}

TEST_F(Records, FileKeepsEveryFigureAndLeavesThePreferencesAlone) {
  {
    RecordsStore store;
    store.open(file);
    store.addRun(0, run(185.5f), "2025-01-01 10:00");
    store.addRun(13, run(104.75f, 3), "2025-01-01 11:00");
  }
  RecordsStore again;
  again.open(file);
  // The size counts levels with a record, not the highest level number: only 0 and 13 were played.
  ASSERT_EQ(again.levels().size(), 2u);
  const auto r = again.get(13);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->last.seconds, 104.75f);
  EXPECT_EQ(r->last.countdownLeft, 240.0f - 104.75f);
  EXPECT_EQ(r->last.damage, 0.25f);
  EXPECT_EQ(r->last.cycles, 3);
  // A third of 104.75 has no exact binary form, so this equality holds only if the file keeps
  // enough digits to give back the same float.
  EXPECT_EQ(r->last.secondsPerCycle, 104.75f / 3.0f);
  EXPECT_EQ(r->lastDate, "2025-01-01 11:00");
  EXPECT_EQ(world.prefs().values().size(), 0u) << "no preference key is written";
}

TEST_F(Records, CorruptFileIsSetAsideAndTheLastGoodCopyPlays) {
  {
    RecordsStore store;
    store.open(file);
    store.addRun(2, run(140.0f), "d1");  // becomes the previous copy
    // This second write moves the file holding only the 140 second run to .bak, so the faster 130
    // exists in the main file alone.
    store.addRun(2, run(130.0f), "d2");
  }
  ASSERT_TRUE(fs::exists(file.string() + ".bak"));
  // The temporary stream closes at the end of the statement, so the cut-off JSON is fully on disk
  // before the next store opens it.
  std::ofstream(file, std::ios::binary) << "{\"quarryRecords\": 1, \"levels\": {\"2\": {";
  RecordsStore store;
  store.open(file);
  ASSERT_TRUE(store.get(2));
  EXPECT_EQ(store.get(2)->bestSeconds, 140.0f) << "the previous copy";
  // One error line says what was wrong, where the file went and what plays instead.
  std::vector<std::string> errors;
  for (const auto& line : world.log().lines())
    if (line.level == LogBuffer::Level::Error) errors.push_back(line.text);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("records: " + file.string() + " is unusable (not JSON"));
  EXPECT_THAT(errors[0], HasSubstr("going on from the previous copy " + file.string() + ".bak"));
  int aside = 0;
  // What follows "corrupt-" is left open, so only the prefix is compared; records.json and its
  // .bak do not match it.
  for (const auto& e : fs::directory_iterator(dir))
    aside += e.path().filename().string().starts_with("records.json.corrupt-") ? 1 : 0;
  EXPECT_EQ(aside, 1) << "the broken file is kept for a look";
  EXPECT_THAT(read(file), HasSubstr("\"quarryRecords\"")) << "the good copy is put back";
}

// A text for decode to refuse, with a part of the reason it must give.
struct BadFile {
  const char* text;
  const char* reason;
};

TEST(RecordsFormat, RefusesWhatTheGameNeverWrites) {
  const std::string good =
      R"({"best": 9.5, "bestDate": "d", "runs": 1, "lastDate": "d", "last": {"seconds": 9.5,
      "countdownLeft": 1, "damage": 0, "cycles": 0, "secondsPerCycle": 0}})";
  // The cases lean on the order of the checks. Level "100" holds a bare 0, yet the key is what
  // gets named, and an empty "last" goes unmentioned while "best" or "runs" is wrong. "03" is
  // refused although it reads as 3, and 1e300 is valid JSON but far beyond the largest float,
  // about 3.4e38.
  const BadFile cases[] = {
      {"[]", "not a records file"},
      {R"({"quarryRecords": 2, "levels": {}})", "unknown records file format 2"},
      {R"({"quarryRecords": 1, "levels": []})", "\"levels\" is not an object"},
      {R"({"quarryRecords": 1, "levels": {"100": 0}})", "level \"100\" is not a level 0 to 99"},
      {R"({"quarryRecords": 1, "levels": {"03": 0}})", "level \"03\" is not a level 0 to 99"},
      {R"({"quarryRecords": 1, "levels": {"3": {"best": 1}}})", "level \"3\" is not {"},
      {R"({"quarryRecords": 1, "levels": {"3": {"best": -1, "last": {}}}})",
       "level \"3\"'s \"best\" is not a figure 0 or more"},
      {R"({"quarryRecords": 1, "levels": {"3": {"best": 1e300, "last": {}}}})",
       "level \"3\"'s \"best\" is not a figure"},
      {R"({"quarryRecords": 1, "levels": {"3": {"best": 1, "bestDate": "d", "runs": 0,
         "last": {}}}})",
       "level \"3\"'s \"runs\" is not a whole number 1 or more"},
  };
  for (const BadFile& c : cases) {
    // A fresh string for each case, so one case's reason cannot satisfy the next.
    std::string reason;
    EXPECT_FALSE(RecordsStore::decode(c.text, reason)) << c.text;
    EXPECT_THAT(reason, HasSubstr(c.reason)) << c.text;
  }
  std::string reason;
  const auto ok =
      RecordsStore::decode(R"({"quarryRecords": 1, "levels": {"14": )" + good + "}}", reason);
  ASSERT_TRUE(ok) << reason;
  EXPECT_EQ(ok->at(14).bestSeconds, 9.5f);
  std::string broken = good;
  // The 11 characters are "cycles": 0 with its quotes. Nothing else differs from the text accepted
  // above, so the refusal can only come from the fraction.
  broken.replace(broken.find("\"cycles\": 0"), 11, "\"cycles\": 1.5");
  EXPECT_FALSE(
      RecordsStore::decode(R"({"quarryRecords": 1, "levels": {"14": )" + broken + "}}", reason));
  EXPECT_THAT(reason, HasSubstr("last run's \"cycles\" is not a whole number"));
}

TEST(RecordsFormat, FileSitsBesideThePreferenceFile) {
  // A stem of "prefs", alone or after a dash, turns into "records"; another stem gets "-records"
  // added, and the result ends in .json even when the preference file has no extension.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/p/.local/share/quarry/prefs.json", "/home/p/.local/share/quarry/records.json"},
      {"/tmp/test-prefs.json", "/tmp/test-records.json"},
      {"/tmp/mine.json", "/tmp/mine-records.json"},
      {"store", "store-records.json"},
  };
  for (const auto& [prefs, records] : cases) EXPECT_EQ(recordsPathFor(prefs), fs::path(records));
}

}  // namespace
}  // namespace quarry::test
