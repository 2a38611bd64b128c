// SPDX-License-Identifier: MIT
// ParticleEmitter on the fixed clock: births at the rate its driver allows, each particle
// thrown within the spread, fading and growing over its lifetime and gone after it; the
// same frames give the same particles, and the game's random source is left alone.

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

class Particles : public WorldTest {
 protected:
  ParticleEmitter& emitter(SceneObject& o) {
    auto& e = o.addComponent<ParticleEmitter>();
    e.rate = 30.0f;
    e.lifetime = 1.0f;
    e.speed = 2.0f;
    e.spread = 10.0f;
    return e;
  }
};

TEST_F(Particles, BirthsFollowTheRateAndDieAtTheirLifetime) {
  SceneObject* o = nullptr;
  ParticleEmitter* e = nullptr;
  bootScene([&](World&) {
    o = &make("Exhaust");
    e = &emitter(*o);
    e->sizeStart = 0.2f;
    e->sizeEnd = 1.2f;
    e->colorStart = Color{1, 1, 1, 0.8f};
    e->colorEnd = Color{1, 1, 1, 0.0f};
  });
  tick(frames(0.5));
  EXPECT_NEAR(static_cast<double>(e->aliveCount()), 15.0, 1.0);
  tick(frames(1.5));
  // A steady state: one lifetime's worth.
  EXPECT_NEAR(static_cast<double>(e->aliveCount()), 30.0, 1.0);
  std::vector<ParticleEmitter::Particle> ps;
  e->particles(ps);
  ASSERT_FALSE(ps.empty());
  // Oldest first: larger and fainter than the youngest.
  EXPECT_GT(ps.front().size, ps.back().size);
  EXPECT_LT(ps.front().color.a, ps.back().color.a);
  EXPECT_LE(ps.front().size, 1.2f);
  // Thrown up within 10 degrees of +y at 2 m/s (±25 %), for at most a second.
  // (The youngest is born at the emitter this frame.)
  for (const auto& p : ps) {
    EXPECT_GE(p.position.y, 0.0f);
    EXPECT_LT(p.position.y, 2.6f);
    EXPECT_LE(std::hypot(p.position.x, p.position.z),
              p.position.y * std::tan(glm::radians(10.5f)) + 1e-6f);
  }
  EXPECT_GT(ps.front().position.y, 1.0f);
  e->rate = 0.0f;
  tick(frames(1.1));
  EXPECT_EQ(e->aliveCount(), 0u);
}

TEST_F(Particles, TheDriverSetsTheShareOfTheRate) {
  SceneObject *truck = nullptr, *pipe = nullptr;
  ParticleEmitter* dust = nullptr;
  Rigidbody* body = nullptr;
  bootScene([&](World&) {
    truck = &make("Truck");
    body = &truck->addComponent<Rigidbody>();
    body->setUseGravity(false);
    pipe = &make("Dust", truck);
    dust = &emitter(*pipe);
    dust->driver = ParticleEmitter::Driver::BodySpeed;
    dust->driverFull = 10.0f;
  });
  tick(frames(1.0));
  EXPECT_EQ(dust->aliveCount(), 0u) << "a body at rest raises no dust";
  EXPECT_FLOAT_EQ(dust->driverShare(), 0.0f);
  body->setVelocity(Vec3{0, 0, 5});
  tick(frames(1.0));
  EXPECT_NEAR(dust->driverShare(), 0.5f, 0.05f);
  EXPECT_NEAR(static_cast<double>(dust->aliveCount()), 15.0, 2.0);
}

TEST(ParticlesRepeat, TheSameFramesGiveTheSameParticlesAndTheGameDrawsTheSameNumbers) {
  auto run = [](std::vector<ParticleEmitter::Particle>& out, float& nextRandom) {
    World world([] {
      World::Options o;
      o.quietLog = true;
      return o;
    }());
    ParticleEmitter* e = nullptr;
    world.addScene("Test", [&](World& w) {
      SceneObject& o = w.createObject("Chips");
      e = &o.addComponent<ParticleEmitter>();
      e->rate = 50.0f;
      e->spread = 60.0f;
      e->radius = 0.3f;
      e->gravity = 9.81f;
      e->burst = 7;
    });
    world.boot(0);
    world.tick(45);
    e->particles(out);
    nextRandom = random::range(0.0f, 1.0f);
  };
  std::vector<ParticleEmitter::Particle> a, b;
  float ra = 0, rb = 0;
  run(a, ra);
  run(b, rb);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 7u);
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].position, b[k].position) << k;
  EXPECT_EQ(ra, rb);
  // Scattered, not one point.
  EXPECT_NE(a.front().position, a.back().position);
}

}  // namespace
}  // namespace quarry::test
