// SPDX-License-Identifier: MIT
// The mining tasks' per-frame cost: six rocks that each log their hole count every frame,
// and a drill held in a rock throwing debris every frame (about 45 live puffs that
// remove themselves), with the Bullet world stepping the trigger volumes.
//
//   build/bench/quarry_bench --benchmark_filter=Tasks

#include <benchmark/benchmark.h>

#include <string>

#include "menus/scene_helpers.h"
#include "runtime/physics/physics_world.h"
#include "tasks/drilling.h"

namespace quarry {
namespace {

World::Options quietOptions() {
  World::Options o;
  o.quietLog = true;
  return o;
}

const Template& debris() {
  static const Template t{"Debris", [](World& w) -> SceneObject& {
                            auto& o = w.createObject("Debris");
                            o.addComponent<ManageParticle>();
                            return o;
                          }};
  return t;
}

struct RockSite {
  World world{quietOptions()};
  SceneObject* tool = nullptr;

  explicit RockSite(bool physics) {
    if (physics) installPhysics(world);
    auto& barObject = world.createObject("DrillBar");
    auto& bar = barObject.addComponent<Image>();
    bar.setFillAmount(0.0f);
    for (int i = 0; i < 6; ++i) {
      auto& rock = world.createObject("Rock" + std::to_string(i));
      rock.transform().setPosition({10.0f * static_cast<float>(i), 0.0f, 0.0f});
      auto& volume = rock.addComponent<Collider>();
      volume.size = Vec3(2.0f);
      volume.setTrigger(true);
      auto& coal = world.createObject("Coal", &rock);
      coal.setActive(false);
      auto& stone = rock.addComponent<Stone>();
      stone.stoneMaterial = &coal.transform();
      stone.drillFill = &bar;
    }
    tool = &world.createObject("Tool");
    tool->setTag("Drill");
    tool->addComponent<Rigidbody>().setKinematic(true);
    tool->addComponent<Collider>().size = Vec3(0.5f);
    auto& drilling = tool->addComponent<Drilling>();
    drilling.particles = &debris();
    drilling.y = 25;
    world.tick();
  }
};

void TasksSixRocksLogEveryFrame(benchmark::State& state) {
  RockSite site(/*physics=*/false);
  for (auto _ : state) site.world.tick();
}
BENCHMARK(TasksSixRocksLogEveryFrame);

void TasksDrillHeldInARock(benchmark::State& state) {
  RockSite site(/*physics=*/true);
  site.tool->transform().setPosition({0.0f, 0.0f, 0.0f});
  site.tool->getComponent<Drilling>()->DrillDown();
  // Drilling without finishing: the bar is held just short of a hole.
  site.world.tick(60);
  for (auto _ : state) {
    site.world.tick();
    state.PauseTiming();
    site.world.find("DrillBar")->getComponent<Image>()->setFillAmount(0.0f);
    state.ResumeTiming();
  }
  // Six rocks, their coal, the bar and the tool (14) besides the live debris.
  state.counters["objects"] = static_cast<double>(site.world.objectCount());
}
BENCHMARK(TasksDrillHeldInARock);

}  // namespace
}  // namespace quarry
