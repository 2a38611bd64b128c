// SPDX-License-Identifier: MIT
// Memory over many gameplay loads in one run of the game: the game's own scenes and
// survivors, the gameplay scene restarted 500 times (and 2000) (every level of the table in turn),
// a second of play after each load so that the ads load and show. Reports the live objects, the
// heap in use, the banners the simulated network holds, the ad records and log lines kept, after
// the first load and after the last: all of them should stay flat.
//
//   build/bench/quarry_bench --benchmark_filter=GameplayLoads

#include <benchmark/benchmark.h>

#include "app/game_run.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/heap.h"
#include "runtime/core/world.h"
#include "runtime/scene_io/assets.h"
#include "state/game_constants.h"

namespace quarry {
namespace {

double heapMiB() {
  return static_cast<double>(heapInUseBytes()) / (1024.0 * 1024.0);
}

struct Figures {
  double objects, heap, banners, records, logLines;
};

Figures measure(World& world) {
  const auto& ads = adsim::SimulatedAds::current();
  return {static_cast<double>(world.objectCount()), heapMiB(),
          static_cast<double>(ads.banners().size()),
          static_cast<double>(ads.calls().size() + ads.requests().size()),
          static_cast<double>(world.log().lines().size())};
}

/// A run of the game as the player starts it: the main menu, then `loads` gameplay loads
/// (every level of the table in turn) with a second of play after each. `afterFirst` sees the world
/// after the first load, `atEnd` after the last.
template <class F, class G>
bool playLoads(benchmark::State& state, int loads, F afterFirst, G atEnd) {
  World::Options wo;
  wo.quietLog = true;
  World world(wo);
  app::RunPlan plan;
  plan.data = app::installedData();
  std::string error;
  if (!app::prepareWorld(world, plan, error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  world.boot(0);  // the main menu builds the survivors, as a player's start does
  world.tick(60);
  const int levels = static_cast<int>(world.service<Assets>().loadLevelTable().size());
  const auto load = [&](int i) {
    GameConstants::CurrentLevel = i % levels;
    world.requestSceneLoad(2);
    world.tick(60);
  };
  load(0);
  afterFirst(world);
  for (int i = 1; i < loads; ++i) load(i);
  atEnd(world);
  return true;
}

void BM_GameplayLoads(benchmark::State& state) {
  const int loads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Figures before{}, after{};
    if (!playLoads(
            state, loads, [&](World& w) { before = measure(w); },
            [&](World& w) { after = measure(w); }))
      return;
    state.counters["objects_before"] = before.objects;
    state.counters["objects_after"] = after.objects;
    state.counters["heap_MiB_before"] = before.heap;
    state.counters["heap_MiB_after"] = after.heap;
    state.counters["banners_before"] = before.banners;
    state.counters["banners_after"] = after.banners;
    state.counters["ad_records_before"] = before.records;
    state.counters["ad_records_after"] = after.records;
    state.counters["log_lines_before"] = before.logLines;
    state.counters["log_lines_after"] = after.logLines;
  }
}
/// The game started again and again in one process (as the monkey does after the menu's
/// exit): the heap once each run has ended, after the first and after the tenth.
void BM_GameStarts(benchmark::State& state) {
  for (auto _ : state) {
    double first = 0.0;
    for (int run = 0; run < 10; ++run) {
      if (!playLoads(
              state, 100, [](World&) {}, [](World&) {}))
        return;
      if (run == 0) first = heapMiB();
    }
    state.counters["heap_MiB_after_1st_run"] = first;
    state.counters["heap_MiB_after_10th_run"] = heapMiB();
  }
}
BENCHMARK(BM_GameStarts)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(BM_GameplayLoads)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quarry
