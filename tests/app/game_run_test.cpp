// SPDX-License-Identifier: MIT
// The store a run plays on: two games on one preference file lose no progress (the second
// plays on a copy in memory and says so), and a scratch store leaves the files alone.

#include "app/game_run.h"

#include <fstream>

#include <gmock/gmock.h>

#include "platform/engine.h"
#include "runtime/core/world.h"
#include "runtime/prefs/prefs_file.h"
#include "runtime/records/records_store.h"
#include "runtime/settings/player_settings.h"
#include "support/file_text.h"
#include "support/game_world.h"
#include "support/scratch_dir.h"
#include "support/store_holder.h"

namespace quarry::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

/// A store with progress: 7 levels done, a record of level 3, a setting.
void writeStore(const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.json") << FilePrefsBackend::encode({{"Levels", PrefValue(7)}});
  RecordsStore::Levels levels;
  levels[3].bestSeconds = 92.5f;
  levels[3].runs = 2;
  std::ofstream(dir / "records.json") << RecordsStore::encode(levels);
  std::ofstream(dir / "settings.json")
      << FilePrefsBackend::encode({{"masterVolume", PrefValue(0.25f)}});
}

app::RunPlan planOn(const fs::path& prefs) {
  app::RunPlan plan;
  plan.data = QUARRY_SOURCE_DIR "/assets";
  plan.store = {app::RunPlan::Store::Kind::File, prefs};
  plan.files = playerFiles(prefs);  // as the plan of --prefs PATH has them
  return plan;
}

TEST(Store, ASecondGameOnTheSameFilesPlaysOnACopyAndSavesNothing) {
  const ScratchDir scratch("quarry_two_games");
  const fs::path dir = scratch.path();
  writeStore(dir);
  const std::string prefs = fileText(dir / "prefs.json"), records = fileText(dir / "records.json"),
                    settings = fileText(dir / "settings.json");
  // The first game: another process holding the store.
  StoreHolder first(dir / "prefs.json");
  ASSERT_TRUE(first.holds());
  {
    World world(quietWorld());
    EXPECT_FALSE(app::installStore(world, planOn(dir / "prefs.json")));
    EXPECT_TRUE(world.log().contains(
        "prefs: " + (dir / "prefs.json").string() + " is in use by another game (process " +
        std::to_string(first.pid()) + "): this one plays on a copy in memory and keeps nothing"));
    EXPECT_EQ(world.log().warningCount() + world.log().errorCount(), 1u) << "one line";
    // The copy holds the player's progress, records and settings...
    EXPECT_EQ(prefs::getInt("Levels"), 7);
    ASSERT_TRUE(RecordsStore::current().get(3));
    EXPECT_EQ(RecordsStore::current().get(3)->runs, 2);
    EXPECT_FLOAT_EQ(world.service<PlayerSettings>().values().masterVolume, 0.25f);
    // ... and what this game does stays in it.
    prefs::setInt("Levels", 3);
    records::LevelRun run;
    run.seconds = 80.0f;
    RecordsStore::current().addRun(4, run, "2025-01-01 10:00");
    world.service<PlayerSettings>().setMasterVolume(1.0f);
    world.tick(40);
  }
  EXPECT_EQ(fileText(dir / "prefs.json"), prefs);
  EXPECT_EQ(fileText(dir / "records.json"), records);
  EXPECT_EQ(fileText(dir / "settings.json"), settings);
  first.release();
  // The first game gone, the next one keeps the store.
  {
    World world(quietWorld());
    EXPECT_TRUE(app::installStore(world, planOn(dir / "prefs.json")));
    prefs::setInt("Levels", 8);
  }
  EXPECT_EQ(FilePrefsBackend(dir / "prefs.json").load().at("Levels"), PrefValue(8));
}

TEST(Store, AScratchStoreStartsFreshAndWritesNoFile) {
  const ScratchDir scratch("quarry_scratch_store");
  app::RunPlan plan = planOn(scratch.path() / "prefs.json");
  plan.store.kind = app::RunPlan::Store::Kind::Scratch;
  {
    World world(quietWorld());
    EXPECT_TRUE(app::installStore(world, plan, {{"Levels", PrefValue(2)}}));
    EXPECT_EQ(prefs::getInt("Levels"), 2) << "the monkey's store carried over a restart";
    prefs::setInt("Levels", 5);
    records::LevelRun run;
    run.seconds = 80.0f;
    RecordsStore::current().addRun(4, run, "2025-01-01 10:00");
    world.tick(40);
    EXPECT_EQ(RecordsStore::current().file(), nullptr);
  }
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

}  // namespace
}  // namespace quarry::test
