// SPDX-License-Identifier: MIT
// The run plan: which run the flags ask for, every flag that run does not use refused by
// name, an empty path refused, and the store each run plays on.

#include "app/run_plan.h"

#include <gtest/gtest.h>

#include "runtime/os/user_places.h"

#include "app/game_run.h"
#include "support/level_table.h"

namespace quarry::app {
namespace {

TEST(RunPlan, AFlagTheRunDoesNotUseIsRefusedByName) {
  const std::string window =
      " needs the window: run it without --headless (under xvfb-run where there is no display)";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--headless", "--prefs", ""}, "--prefs: the path is empty"},
      {{"--headless", "--record", ""}, "--record: the path is empty"},
      {{"--headless", "--assets", ""}, "--assets: the path is empty"},
      {{"--headless", "--replay", ""}, "--replay: the path is empty"},
      {{"--check-scenes", ""}, "--check-scenes: the path is empty"},
      {{"--headless", "--levels", "3-4"}, "--levels goes with --autoplay"},
      {{"--levels", "3-4"}, "--levels goes with --autoplay"},
      {{"--headless", "--autoplay", "--frames", "5"},
       "--headless --autoplay plays the campaign from the main menu to its end: --frames cannot "
       "go with it"},
      {{"--autoplay", "--level", "3"},
       "--autoplay plays the campaign from the main menu to its end: --level cannot go with it"},
      {{"--check-scenes", "--frames", "5"},
       "--check-scenes checks the data and plays nothing: --frames cannot go with it"},
      {{"--check-scenes", "--verbose"},
       "--check-scenes checks the data and plays nothing: --verbose cannot go with it"},
      {{"--records", "--headless"},
       "--records prints the records and plays nothing: --headless cannot go with it"},
      {{"--records", "--ads", "fill=never"},
       "--records prints the records and plays nothing: --ads cannot go with it"},
      {{"--replay", "run.qr", "--ads", "fill=never"},
       "--replay plays the run as it was recorded: --ads cannot go with it"},
      {{"--headless", "--screenshot", "shot.png"}, "--screenshot" + window},
      {{"--headless", "--autoplay", "--inject", "script.txt"}, "--inject" + window},
      {{"--check-scenes", "assets", "--assets", "assets"},
       "--check-scenes DIR and --assets DIR both name the data folder: choose one"},
  };
  for (const auto& c : cases) {
    PlanError error;
    EXPECT_FALSE(makePlan(c.args, error)) << c.error;
    EXPECT_EQ(error.message, c.error);
    EXPECT_EQ(error.code, 2) << c.error;
    EXPECT_TRUE(error.usage) << c.error;
  }
}

TEST(RunPlan, EachRunGetsTheFlagsItUses) {
  const struct {
    std::vector<std::string> args;
    RunPlan::Run run;
    bool window, fixedClock;
  } cases[] = {
      {{}, RunPlan::Run::Play, true, false},
      {{"--level", "3", "--frames", "9", "--screenshot", "s.png"}, RunPlan::Run::Play, true, true},
      {{"--headless", "--level", "3", "--frames", "9"}, RunPlan::Run::Play, false, true},
      {{"--autoplay", "--levels", "2-3", "--frames", "9", "--inject", "s.txt"},
       RunPlan::Run::Autoplay,
       true,
       true},
      {{"--headless", "--autoplay", "--levels", "2-3", "--record", "r.qr"},
       RunPlan::Run::Autoplay,
       false,
       true},
      {{"--replay", "r.qr", "--verbose"}, RunPlan::Run::Replay, true, true},
      {{"--records", "--prefs", "p.json"}, RunPlan::Run::Records, false, true},
      {{"--check-scenes"}, RunPlan::Run::CheckScenes, false, true},
  };
  for (const auto& c : cases) {
    PlanError error;
    const auto p = makePlan(c.args, error);
    ASSERT_TRUE(p) << error.message;
    EXPECT_EQ(p->run, c.run) << c.args.size();
    EXPECT_EQ(p->window, c.window) << c.args.size();
    EXPECT_EQ(p->fixedClock, c.fixedClock) << c.args.size();
  }
}

TEST(RunPlan, TheAutopilotAndTheMonkeyPlayOnAScratchStoreUnlessGivenAFile) {
  using Kind = RunPlan::Store::Kind;
  const struct {
    std::vector<std::string> args;
    Kind kind;
    const char* file;  ///< nullptr: the default one
  } cases[] = {
      // Watched in the window as played headless: the player's progress, records, consent
      // and first-play flags stay as they are.
      {{"--autoplay"}, Kind::Scratch, ""},
      {{"--headless", "--autoplay"}, Kind::Scratch, ""},
      {{"--headless", "--monkey", "1"}, Kind::Scratch, ""},
      {{"--autoplay", "--prefs", "p.json"}, Kind::File, "p.json"},
      {{"--headless", "--monkey", "1", "--prefs", "p.json"}, Kind::File, "p.json"},
      {{}, Kind::File, nullptr},
      {{"--headless", "--frames", "1"}, Kind::File, nullptr},
      {{"--headless", "--prefs", "p.json"}, Kind::File, "p.json"},
      {{"--records"}, Kind::File, nullptr},
      {{"--headless", "--replay", "r.qr"}, Kind::Recorded, ""},
  };
  for (const auto& c : cases) {
    PlanError error;
    const auto p = makePlan(c.args, error);
    ASSERT_TRUE(p) << error.message;
    EXPECT_EQ(p->store.kind, c.kind) << c.args.size();
    if (c.file) {
      EXPECT_EQ(p->store.prefs, c.file);
    }
    if (p->store.kind == Kind::File && !p->store.prefs.empty()) {
      // Beside --prefs PATH; the player's own in the configuration folder.
      EXPECT_EQ(p->settingsFile(), c.file ? p->store.prefs.parent_path() / "settings.json"
                                          : userPlaces().config / "settings.json");
    } else {
      EXPECT_EQ(p->settingsFile(), "") << "no settings file but the store's";
    }
  }
}

TEST(RunPlan, TheAutopilotsLevelsAreResolvedAgainstTheTable) {
  PlanError error;
  const auto part = makePlan({"--headless", "--autoplay", "--levels", "4"}, error);
  ASSERT_TRUE(part) << error.message;
  EXPECT_EQ(part->firstLevel, 4);
  EXPECT_EQ(part->lastLevel, 4);
  const auto all = makePlan({"--headless", "--autoplay"}, error);
  ASSERT_TRUE(all) << error.message;
  EXPECT_EQ(all->lastLevel, test::gameLevelCount() - 1);
}

}  // namespace
}  // namespace quarry::app
