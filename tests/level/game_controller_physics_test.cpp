// SPDX-License-Identifier: MIT
// GameController on the real physics world: zones and hazards reported by the Bullet
// world's own trigger and contact events, and the kinematic freeze holding a body.

#include <gtest/gtest.h>

#include "level_fixture.h"
#include "runtime/physics/physics_world.h"

namespace quarry::test {
namespace {

// Puts the vehicle chain on a ground slab under real physics. The tests place the truck and the
// zones, let time run, and read the outcome; overlaps and contacts arise from the bodies' motion
// instead of being scripted.
class VehicleOnPhysics : public LevelTest {
 protected:
  // Physics goes in before a level is booted, so the scene's colliders and bodies are created in a
  // world that already has it.
  VehicleOnPhysics() {
    installPhysics(world);
    contacts = nullptr;  // the Bullet world reports contacts now
  }

  Vehicle a, b;
  Image *fill = nullptr, *health = nullptr, *warning = nullptr;
  SceneObject* cp = nullptr;

  void bootOnGround(int level, std::function<void(World&)> more) {
    bootLevel(level, level, [this, more](World& w) {
      SceneObject& ground = obj(w, "Ground");
      // With a height of 1 and its centre at -0.5, the slab's top lies at y = 0. A truck 1 high
      // therefore rests with its centre at y 0.5.
      ground.transform().setPosition({0.0f, -0.5f, 0.0f});
      ground.addComponent<Collider>().size = {400.0f, 1.0f, 400.0f};
      a = vehicle(w, "Truck");
      a.collider->size = {2.0f, 1.0f, 4.0f};
      a.body->mass = 2000.0f;
      // A plain body: the driving package's wheels would keep the chassis off what it drives over.
      destroy(*a.driver);
      b = vehicle(w, "Loader", false);
      b.object->transform().setPosition({30.0f, 0.5f, 0.0f});
      fill = &image(w, "Fill");
      fill->setFillAmount(0.0f);
      health = &image(w, "HealthBar", true);
      warning = &image(w, "Warning");
      cp = &obj(w, "NextCP", nullptr, false);
      a.controller->fill = fill;
      a.controller->healthFill = health;
      a.controller->warningPanel = warning;
      a.controller->nextVehicle = &b.object->transform();
      a.controller->nextCP = &cp->transform();
      SceneObject& cam = obj(w, "Camera");
      cam.addComponent<FollowCamera>();
      a.controller->cam = &cam;
      // Runs last, so a test can move the truck and add zones before the first tick.
      more(w);
    });
    tick();
    hud.ui->OK();
  }
  /// A static trigger box tagged `tag` centred at `at`.
  SceneObject& box(World& w, const char* name, const char* tag, Vec3 at, Vec3 size, bool trigger) {
    SceneObject& z = obj(w, name);
    z.setTag(tag);
    w.declareTag(tag);
    z.transform().setPosition(at);
    auto& c = z.addComponent<Collider>();
    c.size = size;
    // False makes the box a solid obstacle, reported through contacts instead of overlaps, as the
    // rock below needs.
    c.setTrigger(trigger);
    return z;
  }
};

TEST_F(VehicleOnPhysics, ATruckStandingInAHandOverZoneHandsOverAfterFourSeconds) {
  bootOnGround(3, [&](World& w) {
    a.object->transform().setPosition({0.0f, 0.5f, 0.0f});
    box(w, "HandOver", "H", {0.0f, 1.0f, 0.0f}, {8.0f, 4.0f, 8.0f}, true);
  });
  // The two waits straddle the four-second fill: 3.9 s leaves it nearly full, and 4.1 s in all
  // completes it. The bound of 0.9 leaves room for the steps before the overlap is first reported.
  tick(frames(3.9));
  EXPECT_FALSE(b.object->activeSelf());
  EXPECT_TRUE(fill->object().activeSelf());
  EXPECT_GT(fill->fillAmount(), 0.9f);
  tick(frames(0.2));
  EXPECT_TRUE(b.object->activeSelf());
  EXPECT_EQ(find("HandOver"), nullptr);
  EXPECT_EQ(GameController::instance.get(), b.controller);
}

TEST_F(VehicleOnPhysics, AStopTriggerHoldsAFallingTruckInTheAir) {
  bootOnGround(3, [&](World& w) {
    a.object->transform().setPosition({0.0f, 10.0f, 0.0f});
    box(w, "Stop", "S", {0.0f, 7.0f, 0.0f}, {8.0f, 1.0f, 8.0f}, true);
  });
  // The truck's underside starts at y 9.5 and the trigger's top is at 7.5. A fall of 2 m takes
  // about 0.64 s at 9.81 m/s², well within this wait.
  tick(frames(1.5));
  EXPECT_TRUE(a.body->isKinematic());
  const float y = a.object->transform().position().y;
  EXPECT_GT(y, 5.0f);
  tick(frames(1.0));
  // Exact equality is meant: a frozen body must not drift at all.
  EXPECT_EQ(a.object->transform().position().y, y);
}

TEST_F(VehicleOnPhysics, DroppingOntoAHazardWarnsAndCostsHealth) {
  bootOnGround(3, [&](World& w) {
    a.object->transform().setPosition({0.0f, 3.0f, 0.0f});
    // The rock's top is at y 1 and is larger than the truck's 2 x 4 footprint, so the truck lands
    // flat on it after falling 1.5 m.
    box(w, "Rock", "Health", {0.0f, 0.5f, 0.0f}, {3.0f, 1.0f, 5.0f}, false);
  });
  tick(frames(1.0));
  EXPECT_EQ(GameController::collisionCount, 1);
  EXPECT_TRUE(warning->object().activeSelf());
  EXPECT_TRUE(a.body->isKinematic());
  EXPECT_FALSE(UIHandler::timeCheck);
  EXPECT_LT(health->fillAmount(), 1.0f);
  // One hit costs at most a tenth of the bar, so a lower value would mean that the landing was
  // charged more than once.
  EXPECT_GE(health->fillAmount(), 0.9f);
  tick(frames(2.1));
  EXPECT_FALSE(warning->object().activeSelf());
  EXPECT_TRUE(UIHandler::timeCheck);
}

TEST_F(VehicleOnPhysics, DrivingOffIntoTheRiverEndsOnTheSkipOffer) {
  bootOnGround(2, [&](World& w) {
    a.object->transform().setPosition({0.0f, 0.5f, 0.0f});
    box(w, "River", "W", {6.0f, 0.5f, 0.0f}, {4.0f, 2.0f, 10.0f}, true);
  });
  tick(frames(0.5));
  // The truck's side is at x 1 and the river begins at x 4, so 3 m at 8 m/s takes about 0.4 s
  // before friction is counted. The half second before this lets the truck settle.
  a.body->setVelocity({8.0f, 0.0f, 0.0f});
  tick(frames(1.0));
  EXPECT_TRUE(UIHandler::otherFail);
  EXPECT_FALSE(UIHandler::timeCheck);
  // The failure panel opens two seconds after the accident, not at once.
  tick(frames(2.0));
  EXPECT_TRUE(hud.fail->activeSelf());
  EXPECT_EQ(hud.failPage(), 1);
}

}  // namespace
}  // namespace quarry::test
