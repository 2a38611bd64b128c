// Loading the gameplay scene: reading and checking its files, and building its objects.
//   build/bench/quarry_bench --benchmark_filter=Gameplay

#include <benchmark/benchmark.h>

#include "runtime/core/world.h"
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
    auto scene = assets.scene("scenes/gameplay.json");
    world.addScene("Gameplay", [scene](World& w) { Assets::build(w, *scene); });
    world.boot(0);
    benchmark::DoNotOptimize(world.objectCount());
  }
}
BENCHMARK(BM_LoadGameplayWhole)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarry
