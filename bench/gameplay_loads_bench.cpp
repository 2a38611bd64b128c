// Memory over many gameplay loads in one run of the game: the game's own scenes and
// survivors, the gameplay scene restarted 500 times (levels 0..14 in turn), a second of
// play after each load so that the ads load and show. Reports the live objects, the heap
// in use, the banners the simulated network holds and the ad records kept, after the first
// load and after the last: all of them should stay flat.
//
//   build/bench/quarry_bench --benchmark_filter=GameplayLoads

#include <benchmark/benchmark.h>

#include "app/game_run.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/heap.h"
#include "runtime/core/world.h"
#include "state/game_constants.h"

namespace quarry {
namespace {

double heapMiB() {
  return static_cast<double>(heapInUseBytes()) / (1024.0 * 1024.0);
}

struct Figures {
  double objects, heap, banners, records;
};

Figures measure(World& world) {
  const auto& ads = adsim::SimulatedAds::current();
  return {static_cast<double>(world.objectCount()), heapMiB(),
          static_cast<double>(ads.banners().size()),
          static_cast<double>(ads.calls().size() + ads.requests().size())};
}

void BM_GameplayLoads(benchmark::State& state) {
  const int loads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    World::Options wo;
    wo.quietLog = true;
    World world(wo);
    app::Options options;
    options.headless = true;
    std::string error;
    if (!app::prepareWorld(world, options, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    world.boot(0);  // the main menu builds the survivors, as a player's start does
    world.tick(60);
    const auto load = [&](int i) {
      GameConstants::CurrentLevel = i % 15;
      world.requestSceneLoad(2);
      world.tick(60);
    };
    load(0);
    const Figures before = measure(world);
    for (int i = 1; i < loads; ++i) load(i);
    const Figures after = measure(world);
    state.counters["objects_before"] = before.objects;
    state.counters["objects_after"] = after.objects;
    state.counters["heap_MiB_before"] = before.heap;
    state.counters["heap_MiB_after"] = after.heap;
    state.counters["banners_before"] = before.banners;
    state.counters["banners_after"] = after.banners;
    state.counters["ad_records_before"] = before.records;
    state.counters["ad_records_after"] = after.records;
  }
}
BENCHMARK(BM_GameplayLoads)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quarry
