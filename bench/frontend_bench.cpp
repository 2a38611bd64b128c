// SPDX-License-Identifier: MIT
// The window's cost under Xvfb with Mesa's software renderer, 1280 x 720:
//   xvfb-run -a -s "-screen 0 1280x720x24 -noreset" build/bench/quarry_bench
//   --benchmark_filter=Frontend
// Frame time (tick, drawing and buffer swap) as median and 99th percentile: every level of
// the gameplay scene while the autopilot plays it (BM_FrontendLevelFrame/N/Q, N the level, Q the
// preset), level 8 at each quality preset, a yard of 1000 meshes; start-up to the first menu frame.

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/autopilot.h"
#include "app/game_run.h"
#include "frontend/frontend.h"
#include "frontend/window_sdl.h"
#include "runtime/core/world.h"
#include "runtime/settings/player_settings.h"
#include "state/game_constants.h"
#include "support/demo_scene.h"

namespace quarry {
namespace {

using Clock = std::chrono::steady_clock;

app::RunPlan plan() {
  app::RunPlan o;  // headless: recorded URLs, no browser; the window is opened here
  o.data = QUARRY_SOURCE_DIR "/assets";
  return o;
}

World::Options quiet() {
  World::Options o;
  o.quietLog = true;
  return o;
}

std::unique_ptr<frontend::Frontend> openWindow(World& world, benchmark::State& state) {
  frontend::FrontendOptions fo;
  fo.audio = false;
  fo.window.vsync = false;
  std::string error;
  auto f = frontend::Frontend::open(world, fo, error);
  if (!f) state.SkipWithError(error.c_str());
  return f;
}

/// One whole frame as the window runs it; glFinish so the software renderer's work counts.
void frame(World& world, frontend::Frontend& f) {
  f.pollEvents();
  world.tick();
  f.endFrame();
  glFinish();
  f.present();
}

/// Runs `frames` frames after a warm-up and reports the median and the 99th percentile.
void measureFrames(benchmark::State& state, World& world, frontend::Frontend& f, int frames) {
  for (int i = 0; i < 30; ++i) frame(world, f);
  std::vector<double> ms, submit;
  for (auto _ : state) {
    ms.clear();
    for (int i = 0; i < frames; ++i) {
      const auto t0 = Clock::now();
      frame(world, f);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      submit.push_back(f.figures().renderMs);
    }
  }
  std::sort(submit.begin(), submit.end());
  state.counters["draw_submit_median_ms"] = submit[submit.size() / 2];
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["draw_calls"] = f.figures().drawCalls;
  state.counters["meshes"] = f.figures().meshes;
  state.counters["widgets"] = f.figures().widgets;
}

/// Level N while the autopilot plays it: headless from the main menu until the level has
/// run for `into` seconds of game time, then 600 frames in the window (10 s of play).
void BM_FrontendLevelFrame(benchmark::State& state) {
  if (!frontend::displayAvailable()) return state.SkipWithError("no display (run under xvfb-run)");
  const int level = static_cast<int>(state.range(0));
  World world(quiet());
  std::string error;
  if (!app::prepareWorld(world, plan(), error)) return state.SkipWithError(error.c_str());
  world.service<PlayerSettings>().setQuality(static_cast<settings::Quality>(state.range(1)));
  world.boot(0);
  app::Autopilot pilot(world, QUARRY_SOURCE_DIR "/assets", level, level);
  // Into the level: past the objective panel and the first metres (level 0's first play
  // also past half of its fly-over), where the machine is at work.
  const double into = level == 0 ? 15.0 : 20.0;
  TimeUnits start = -1;
  for (long i = 0; i < 60L * 60 * 5 && !pilot.finished(); ++i) {
    pilot.beforeFrame();
    world.tick();
    if (world.activeSceneBuildNumber() == 2 && start < 0) start = world.gameTime();
    if (start >= 0 && toSeconds(world.gameTime() - start) >= into) break;
  }
  if (pilot.finished()) return state.SkipWithError("the autopilot finished before the level");
  auto f = openWindow(world, state);
  if (!f) return;
  auto run = [&] {
    f->pollEvents();
    pilot.beforeFrame();
    world.tick();
    f->endFrame();
    glFinish();
    f->present();
  };
  for (int i = 0; i < 30; ++i) run();
  std::vector<double> ms, submit;
  for (auto _ : state) {
    for (int i = 0; i < 600; ++i) {
      const auto t0 = Clock::now();
      run();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      submit.push_back(f->figures().renderMs);
    }
  }
  std::sort(submit.begin(), submit.end());
  state.counters["draw_submit_median_ms"] = submit[submit.size() / 2];
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["draw_calls"] = f->figures().drawCalls;
  state.counters["meshes"] = f->figures().meshes;
}
// One iteration of 600 frames outlasts the minimum time: the name ends in the level number
// (every level of the level table) and the quality preset (0 low, 1 medium, 2 high).
BENCHMARK(BM_FrontendLevelFrame)
    ->Apply([](benchmark::internal::Benchmark* b) {
      std::string error;
      const int levels = app::levelCount(QUARRY_SOURCE_DIR "/assets", error);
      b->ArgsProduct({benchmark::CreateDenseRange(0, levels - 1, 1), {0, 1, 2}});
    })
    ->Unit(benchmark::kSecond);

/// Level 8's highway (trees, lamps, the town ahead) at each quality preset: 0 low, 1 medium,
/// 2 high.
void BM_FrontendQualityPresetFrame(benchmark::State& state) {
  if (!frontend::displayAvailable()) return state.SkipWithError("no display (run under xvfb-run)");
  World world(quiet());
  std::string error;
  if (!app::prepareWorld(world, plan(), error)) return state.SkipWithError(error.c_str());
  world.service<PlayerSettings>().setQuality(static_cast<settings::Quality>(state.range(0)));
  auto f = openWindow(world, state);
  if (!f) return;
  GameConstants::CurrentLevel = 8;
  world.prefs().setInt("Levels", 8);  // a replay: the level starts running, no first-play pause
  world.boot(2);
  measureFrames(state, world, *f, 300);
  state.counters["shapes_drawn"] = f->renderStats().instances;
}
BENCHMARK(BM_FrontendQualityPresetFrame)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FrontendThousandMeshesFrame(benchmark::State& state) {
  if (!frontend::displayAvailable()) return state.SkipWithError("no display (run under xvfb-run)");
  World world(quiet());
  world.addScene("Yard", [](World& w) {
    test::buildDemoWorld(w, 1000);
    test::buildDemoHud(w);
  });
  auto f = openWindow(world, state);
  if (!f) return;
  world.boot(0);
  measureFrames(state, world, *f, 300);
}
BENCHMARK(BM_FrontendThousandMeshesFrame)->Iterations(1)->Unit(benchmark::kSecond);

/// From nothing to the first main-menu frame on screen: world, scenes, window, boot, frame.
void BM_FrontendStartupToFirstMenuFrame(benchmark::State& state) {
  if (!frontend::displayAvailable()) return state.SkipWithError("no display (run under xvfb-run)");
  for (auto _ : state) {
    World world(quiet());
    std::string error;
    if (!app::prepareWorld(world, plan(), error)) return state.SkipWithError(error.c_str());
    auto f = openWindow(world, state);
    if (!f) return;
    world.boot(0);
    frame(world, *f);
  }
}
BENCHMARK(BM_FrontendStartupToFirstMenuFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarry
