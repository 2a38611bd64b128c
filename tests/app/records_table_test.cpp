// SPDX-License-Identifier: MIT
// quarry --records: the table of best and last times from the records file beside the
// preference file.

#include "app/records_table.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>

#include "app/command_line.h"
#include "runtime/records/records_store.h"
#include "support/level_table.h"

namespace quarry::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(RecordsTable, PrintsEveryLevelWithItsBestLastAndDate) {
  const fs::path dir = fs::temp_directory_path() / ("quarry-table-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    RecordsStore store;
    store.open(dir / "records.json");
    records::LevelRun r;
    r.seconds = 92.45f;
    store.addRun(3, r, "2025-03-04 05:06");
    r.seconds = 100.0f;
    store.addRun(3, r, "2025-03-05 07:08");
  }
  app::PlanError error;
  const auto plan = app::makePlan({"--records", "--prefs", (dir / "prefs.json").string()}, error);
  ASSERT_TRUE(plan) << error.message;
  EXPECT_EQ(plan->run, app::RunPlan::Run::Records);
  std::ostringstream out;
  EXPECT_EQ(app::printRecords(*plan, out), 0);
  const std::string table = out.str();
  EXPECT_THAT(table, HasSubstr("records: " + (dir / "records.json").string() + "\n"));
  EXPECT_THAT(table, HasSubstr("level  best      last      runs  date (UTC)\n"));
  EXPECT_THAT(table, HasSubstr("    3  1:32.5    1:40.0       2  2025-03-05 07:08\n"));
  EXPECT_THAT(table, HasSubstr("    4  -         -            -  -\n"));
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), test::gameLevelCount() + 2)
      << "a line for each level of the level table";
  fs::remove_all(dir);
}

TEST(RecordsTable, ReplayTakesNoOtherRunFlags) {
  const char* others[][2] = {{"--autoplay", nullptr}, {"--level", "3"},  {"--record", "x.qr"},
                             {"--prefs", "p.json"},   {"--frames", "9"}, {"--inject", "s"}};
  for (const auto& o : others) {
    std::vector<std::string> args{"--replay", "run.qr", o[0]};
    if (o[1]) args.push_back(o[1]);
    app::PlanError error;
    EXPECT_FALSE(app::makePlan(args, error)) << o[0];
    EXPECT_EQ(error.message, std::string("--replay plays the run as it was recorded: ") + o[0] +
                                 " cannot go with it");
  }
  app::PlanError error;
  const auto ok = app::makePlan({"--headless", "--replay", "run.qr"}, error);
  ASSERT_TRUE(ok) << error.message;
  EXPECT_EQ(ok->replayFile, "run.qr");
  EXPECT_EQ(ok->store.kind, app::RunPlan::Store::Kind::Recorded);
}

}  // namespace
}  // namespace quarry::test
