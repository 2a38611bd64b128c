// SPDX-License-Identifier: MIT
// The whole campaign headless, as `quarry --headless --autoplay` plays it: the autopilot
// from the main menu through every level of the table on the fixed clock. Reports how many times
// faster than real time the game runs (its unscaled clock against the wall clock), the same
// for each level (levelN_x), and the game seconds each level took (-1: not completed), which
// a faster runtime must not change. Nothing is drawn, as in a headless run.
//
//   build/bench/quarry_bench --benchmark_filter=HeadlessCampaign

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/autopilot.h"
#include "app/game_run.h"
#include "runtime/core/world.h"

namespace quarry {
namespace {

void BM_HeadlessCampaign(benchmark::State& state) {
  for (auto _ : state) {
    World::Options wo;
    wo.quietLog = true;
    World world(wo);
    world.setDrawn(false);
    app::RunPlan plan;
    plan.data = QUARRY_SOURCE_DIR "/assets";
    std::string error;
    if (!app::prepareWorld(world, plan, error)) return state.SkipWithError(error.c_str());
    app::Autopilot pilot(world, plan.data.string(), 0, -1);
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    world.boot(0);
    // Each level's share: from the previous outcome (the boot) to its own, game time
    // against wall time, the screens between levels included.
    auto levelStart = t0;
    TimeUnits levelGameStart = world.unscaledTime();
    std::size_t seen = 0;
    for (long f = 0; f < 60L * 60 * 60 && !pilot.finished(); ++f) {
      pilot.beforeFrame();
      world.tick();
      if (pilot.results().size() != seen) {
        const auto now = Clock::now();
        const double w = std::chrono::duration<double>(now - levelStart).count();
        const double g = toSeconds(world.unscaledTime() - levelGameStart);
        state.counters["level" + std::to_string(pilot.results().back().level) + "_x"] = g / w;
        seen = pilot.results().size();
        levelStart = now;
        levelGameStart = world.unscaledTime();
      }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double game = toSeconds(world.unscaledTime());
    state.counters["game_s"] = game;
    state.counters["wall_s"] = wall;
    state.counters["x_real_time"] = game / wall;
    int completed = 0;
    for (const auto& r : pilot.results()) {
      completed += r.completed ? 1 : 0;
      state.counters["level" + std::to_string(r.level) + "_s"] = r.completed ? r.gameSeconds : -1;
    }
    state.counters["completed"] = completed;
  }
}
BENCHMARK(BM_HeadlessCampaign)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quarry
