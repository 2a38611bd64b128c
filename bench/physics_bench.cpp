// SPDX-License-Identifier: MIT
// A level-sized physics world: ground, 60 rocks and walls, 20 trigger zones, 12 loose
// stones, a kinematic arm with a child tool and 3 trucks driven round waypoint loops
// (about 100 colliders). Reports the time of one physics step.
//
//   build/bench/quarry_bench --benchmark_filter=Physics

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "runtime/physics/physics_world.h"
#include "support/vehicle_builder.h"

namespace quarry {
namespace {

struct Level {
  World world;
  BulletPhysics& physics;
  SceneObject* arm = nullptr;
  int colliders = 0;

  Level() : world(quiet()), physics(installPhysics(world)) {
    auto& ground = world.createObject("Ground");
    ground.transform().setPosition({0.0f, -0.5f, 0.0f});
    ground.addComponent<Collider>().size = {400.0f, 1.0f, 400.0f};
    ++colliders;
    for (int i = 0; i < 60; ++i) {  // rocks and walls along the roads
      auto& rock = world.createObject("Rock" + std::to_string(i));
      const float a = static_cast<float>(i) * 0.37f;
      rock.transform().setPosition({std::cos(a) * (60.0f + i), 1.0f, std::sin(a) * (60.0f + i)});
      auto& c = rock.addComponent<Collider>();
      c.shape = i % 3 == 0 ? Collider::Shape::Sphere : Collider::Shape::Box;
      c.size = {2.0f, 2.0f, 2.0f};
      c.radius = 1.0f;
      if (i % 10 == 0) rock.setTag("Health");
      ++colliders;
    }
    for (int i = 0; i < 20; ++i) {  // zones
      auto& z = world.createObject("Zone" + std::to_string(i));
      z.setTag("H");
      z.transform().setPosition({-90.0f + 9.0f * i, 1.0f, i % 2 ? 20.0f : -20.0f});
      auto& c = z.addComponent<Collider>();
      c.size = {6.0f, 3.0f, 6.0f};
      c.setTrigger(true);
      ++colliders;
    }
    for (int i = 0; i < 12; ++i) {  // loose stones
      auto& s = world.createObject("Stone" + std::to_string(i));
      s.transform().setPosition({-10.0f + 2.0f * i, 0.5f, 40.0f});
      s.addComponent<Rigidbody>().mass = 200.0f;
      s.addComponent<Collider>().size = Vec3(0.8f);
      colliders += 1;
    }
    arm = &world.createObject("Arm");  // an excavator arm swinging its tool
    arm->transform().setPosition({0.0f, 2.0f, 60.0f});
    arm->addComponent<Rigidbody>().setKinematic(true);
    arm->addComponent<Collider>().size = {0.6f, 0.6f, 5.0f};
    auto& tool = world.createObject("Tool", arm);
    tool.transform().setLocalPosition({0.0f, -1.0f, 2.5f});
    tool.addComponent<Collider>().size = Vec3(1.0f);
    colliders += 2;
    for (int v = 0; v < 3; ++v) {  // trucks on loops round the middle
      const float r = 20.0f + 10.0f * v;
      auto& t = test::buildTruck(world, "Truck" + std::to_string(v), {r, 1.0f, 0.0f});
      auto& ai = t.addComponent<AIDrivingController>();
      ai.targetSpeed = 8.0f + 2.0f * v;
      for (int k = 0; k < 8; ++k) {
        auto& wp = world.createObject("Wp");
        const float a = static_cast<float>(k) * 0.785f + 0.785f;
        wp.transform().setPosition({std::cos(a) * r, 0.0f, std::sin(a) * r});
        ai.waypoints.push_back(&wp.transform());
      }
      ++colliders;
    }
    world.tick(60);  // settle
  }
  static World::Options quiet() {
    World::Options o;
    o.quietLog = true;
    return o;
  }
  void swingArm() {
    const double t = toSeconds(world.gameTime());
    arm->transform().setRotation(
        eulerDegrees({0.0f, static_cast<float>(std::sin(t) * 60.0), 0.0f}));
  }
};

/// Whole frames of the runtime (6 frames hold 5 physics steps), per physics step.
void PhysicsStepInTheWorld(benchmark::State& state) {
  Level level;
  std::int64_t steps = 0;
  for (auto _ : state) {
    level.swingArm();
    level.world.tick(6);
    steps += 5;
  }
  state.counters["colliders"] = level.colliders;
  state.counters["time_per_step"] = benchmark::Counter(
      static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PhysicsStepInTheWorld)->Unit(benchmark::kMicrosecond);

/// The physics backend's step alone (sync, vehicles, simulation, events).
void PhysicsBackendStep(benchmark::State& state) {
  Level level;
  std::vector<ContactEvent> events;
  for (auto _ : state) {
    level.swingArm();
    events.clear();
    level.physics.step(0.02f, events);
    benchmark::DoNotOptimize(events.data());
  }
  state.counters["colliders"] = level.colliders;
}
BENCHMARK(PhysicsBackendStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarry
