// SPDX-License-Identifier: MIT
// Loading the gameplay scene: reading and checking its files, and building its objects;
// the switch to it as the player meets it.
//   build/bench/quarry_bench --benchmark_filter='Gameplay|SceneSwitch'

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/game_run.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/world.h"
#include "runtime/prefs/prefs_store.h"
#include "runtime/scene_io/assets.h"
#include "state/game_constants.h"

namespace quarry {
namespace {

const char* const kAssets = QUARRY_SOURCE_DIR "/assets";

World::Options quiet() {
  World::Options o;
  o.quietLog = true;
  return o;
}

/// gameplay.json and every template it uses, parsed and checked from the files.
void BM_ReadAndCheckGameplay(benchmark::State& state) {
  for (auto _ : state) {
    Assets assets;
    assets.open(kAssets);
    assets.loadBuildOrder();
    auto scene = assets.scene("scenes/gameplay.json");
    benchmark::DoNotOptimize(scene.get());
  }
}
BENCHMARK(BM_ReadAndCheckGameplay)->Unit(benchmark::kMillisecond);

/// A checked gameplay scene built into a fresh world (objects, fields, created hooks).
void BM_BuildGameplay(benchmark::State& state) {
  Assets assets;
  assets.open(kAssets);
  assets.loadBuildOrder();
  auto scene = assets.scene("scenes/gameplay.json");
  for (auto _ : state) {
    World world(quiet());
    assets.deliverLevelTable();  // the game's statics, as a run has them before its scenes
    GameConstants::CurrentLevel = 3;
    world.addScene("Gameplay", [&](World& w) { Assets::build(w, *scene); });
    world.boot(0);
    benchmark::DoNotOptimize(world.objectCount());
    state.counters["objects"] = static_cast<double>(world.objectCount());
  }
}
BENCHMARK(BM_BuildGameplay)->Unit(benchmark::kMillisecond);

/// What the game does at start-up and on entering the level: read, check, build.
void BM_LoadGameplayWhole(benchmark::State& state) {
  for (auto _ : state) {
    World world(quiet());
    Assets& assets = world.service<Assets>();
    assets.open(kAssets);
    assets.loadBuildOrder();
    assets.deliverLevelTable();
    auto scene = assets.scene("scenes/gameplay.json");
    world.addScene("Gameplay", [scene](World& w) { Assets::build(w, *scene); });
    world.boot(0);
    benchmark::DoNotOptimize(world.objectCount());
  }
}
BENCHMARK(BM_LoadGameplayWhole)->Unit(benchmark::kMillisecond);

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

/// The frames of a switch to the gameplay scene as the player meets them: the tick whose end
/// loads the scene (the old scene's frame, unloading it, reading the new one if it is not
/// read yet, building it) and the new scene's first tick (its started hooks). First from the
/// level selection on a run started as the player starts one, then a restart of each level.
void BM_SceneSwitch(benchmark::State& state) {
  for (auto _ : state) {
    World world(quiet());
    app::RunPlan plan;
    plan.data = kAssets;
    std::string error;
    if (!app::prepareWorld(world, plan, error)) return state.SkipWithError(error.c_str());
    const int levels = static_cast<int>(world.service<Assets>().loadLevelTable().size());
    world.prefs().setInt("Levels", levels - 1);  // every level open, no first-play pause
    world.prefs().setInt("POLICY", 1);
    world.boot(0);
    // Half a second on each screen, and any full-screen ad up by then closed as a player
    // closes it: a load asked for behind an ad waits for it (the game stands still).
    auto& ads = adsim::SimulatedAds::current();
    auto settle = [&] {
      world.tick(30);
      for (int i = 0;
           i < 600 && (ads.closeInterstitial() || ads.finishVideo(adsim::VideoOutcome::Skipped));
           ++i)
        world.tick();
    };
    settle();
    world.requestSceneLoad(1);
    settle();
    auto switchTo = [&](int level) {
      GameConstants::CurrentLevel = level;
      world.requestSceneLoad(2);
      const auto t0 = std::chrono::steady_clock::now();
      world.tick(2);
      const double ms = msSince(t0);
      state.counters["objects"] = static_cast<double>(world.objectCount());
      if (world.activeSceneBuildNumber() != 2) state.SkipWithError("no gameplay scene");
      return ms;
    };
    const double first = switchTo(0);
    std::vector<double> restarts;
    for (int level = 0; level < levels; ++level) {
      settle();
      restarts.push_back(switchTo(level));
    }
    std::sort(restarts.begin(), restarts.end());
    state.counters["first_ms"] = first;
    state.counters["restart_median_ms"] = restarts[restarts.size() / 2];
    state.counters["restart_max_ms"] = restarts.back();
  }
}
BENCHMARK(BM_SceneSwitch)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarry
