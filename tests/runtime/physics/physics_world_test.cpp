// SPDX-License-Identifier: MIT
// The physics world: falling, resting, kinematic bodies, trigger enter / stay / leave,
// collision begins, run-time trigger flags, compound bodies and re-parenting.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "support/physics_fixture.h"

namespace quarry::test {

/// Records the contact hooks it hears: kind, the other collider's tag and the step.
class ContactRecorder : public Component {
  QUARRY_COMPONENT(ContactRecorder)
 public:
  struct Entry {
    std::string kind;
    std::string other;
    long step;
    float speed;
  };
  std::vector<Entry> log;

  int count(const std::string& kind) const {
    int n = 0;
    for (const auto& e : log) n += e.kind == kind ? 1 : 0;
    return n;
  }
  std::vector<long> steps(const std::string& kind) const {
    std::vector<long> out;
    for (const auto& e : log)
      if (e.kind == kind) out.push_back(e.step);
    return out;
  }
  void onTriggerEnter(Collider& c) override { note("enter", c); }
  void onTriggerStay(Collider& c) override { note("stay", c); }
  void onTriggerLeave(Collider& c) override { note("leave", c); }
  void onCollisionBegin(const Collision& c) override {
    note("begin", *c.collider, c.relativeSpeed);
  }

 private:
  void note(const char* kind, Collider& other, float speed = 0.0f) {
    World& w = object().world();
    log.push_back({kind, other.object().tag(),
                   static_cast<long>(w.fixedTime() / w.physicsStepUnits()), speed});
  }
};
QUARRY_DESCRIBE(ContactRecorder) {}

namespace {

class Physics : public PhysicsWorldTest {
 protected:
  ContactRecorder& record(SceneObject& o) { return o.addComponent<ContactRecorder>(); }
  /// A body that flies along +x at `speed` without gravity, starting at x.
  SceneObject& flyer(float x, float speed, const std::string& tag = "Player") {
    auto& o = box("Flyer", {x, 0.0f, 0.0f});
    o.setTag(tag);
    auto& rb = *o.getComponent<Rigidbody>();
    rb.setUseGravity(false);
    rb.angularDamping = 0.0f;
    rb.setVelocity({speed, 0.0f, 0.0f});
    return o;
  }
};

TEST_F(Physics, ABoxFallsAndComesToRestOnTheGround) {
  ground();
  auto& b = box("Box", {0.0f, 5.0f, 0.0f});
  tick(frames(0.5));
  const float midway = b.transform().position().y;
  EXPECT_LT(midway, 4.0f);  // about 1.2 m in half a second
  EXPECT_GT(midway, 3.0f);
  tick(frames(3.0));
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(b.getComponent<Rigidbody>()->velocity()), 0.0f, 0.05f);
}

TEST_F(Physics, AKinematicBodyIgnoresGravityAndFollowsItsTransform) {
  auto& k = box("Lift", {0.0f, 5.0f, 0.0f}, 1.0f, /*kinematic=*/true);
  auto& z = zone("Zone", "H", {10.0f, 5.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  auto& heard = record(z);
  tick(frames(1.0));
  EXPECT_EQ(k.transform().position(), Vec3(0.0f, 5.0f, 0.0f));
  EXPECT_EQ(heard.count("enter"), 0);
  // Moved by game code: the physics world sees it there at the next step.
  k.transform().setPosition({10.0f, 5.0f, 0.0f});
  tick(2);
  EXPECT_EQ(heard.count("enter"), 1);
  EXPECT_EQ(k.transform().position(), Vec3(10.0f, 5.0f, 0.0f));
}

TEST_F(Physics, AZoneSeesOneEnterAStayEveryStepInsideAndOneLeave) {
  auto& z = zone("Zone", "P", {10.0f, 0.0f, 0.0f}, {10.0f, 4.0f, 4.0f});
  auto& zoneHeard = record(z);
  auto& f = flyer(-5.0f, 5.0f);
  auto& bodyHeard = record(f);
  tick(frames(5.0));
  ASSERT_GT(f.transform().position().x, 16.0f);
  for (const ContactRecorder* r : {&zoneHeard, &bodyHeard}) {
    ASSERT_EQ(r->count("enter"), 1);
    ASSERT_EQ(r->count("leave"), 1);
    const long enter = r->steps("enter")[0], leave = r->steps("leave")[0];
    // 11 m of overlap (zone 10 m plus the 1 m box) at 5 m/s: 2.2 s, 110 steps.
    EXPECT_NEAR(leave - enter, 110, 1);
    const auto stays = r->steps("stay");
    ASSERT_EQ(static_cast<long>(stays.size()), leave - enter - 1);
    for (std::size_t i = 0; i < stays.size(); ++i)
      EXPECT_EQ(stays[i], enter + 1 + static_cast<long>(i));
  }
  EXPECT_EQ(zoneHeard.log[0].other, "Player");
  EXPECT_EQ(bodyHeard.log[0].other, "P");
}

TEST_F(Physics, FourSecondsInsideAZoneAreTwoHundredStays) {
  auto& z = zone("Zone", "H", {0.0f, 0.0f, 0.0f}, {6.0f, 6.0f, 6.0f});
  auto& heard = record(z);
  auto& k = box("Truck", {20.0f, 0.0f, 0.0f}, 1.0f, true);
  tick(3);
  k.transform().setPosition({0.0f, 0.0f, 0.0f});
  // Advance to the step of the enter.
  for (int i = 0; i < 3 && heard.count("enter") == 0; ++i) tick();
  ASSERT_EQ(heard.count("enter"), 1);
  const auto before = heard.count("stay");
  EXPECT_EQ(before, 0);
  tick(frames(4.0));  // 240 frames, 200 physics steps
  EXPECT_EQ(heard.count("stay"), 200);
  EXPECT_EQ(heard.count("enter"), 1);
  EXPECT_EQ(heard.count("leave"), 0);
}

enum class Gone { Deactivated, ColliderDisabled, Destroyed, ColliderDestroyed, OffAndOnInOneFrame };

class PhysicsLeavingAZone : public Physics, public ::testing::WithParamInterface<Gone> {};

TEST_P(PhysicsLeavingAZone, ByGoingAwaySendsNoLeaveAndComingBackSendsANewEnter) {
  auto& z = zone("Zone", "S", {0.0f, 0.0f, 0.0f}, {6.0f, 6.0f, 6.0f});
  auto& heard = record(z);
  auto& k = box("Truck", {0.0f, 0.0f, 0.0f}, 1.0f, true);
  tick(6);
  ASSERT_EQ(heard.count("enter"), 1);
  const Gone how = GetParam();
  switch (how) {
    case Gone::Deactivated:
      k.setActive(false);
      break;
    case Gone::ColliderDisabled:
      k.getComponent<Collider>()->setEnabled(false);
      break;
    case Gone::Destroyed:
      world.destroy(k);
      break;
    case Gone::ColliderDestroyed:
      world.destroy(*k.getComponent<Collider>());
      break;
    case Gone::OffAndOnInOneFrame:
      k.setActive(false);
      k.setActive(true);
      break;
  }
  tick(30);
  EXPECT_EQ(heard.count("leave"), 0);
  if (how == Gone::OffAndOnInOneFrame) {
    EXPECT_EQ(heard.count("enter"), 2);  // the overlap began anew
    return;
  }
  const int staysWhileGone = heard.count("stay");
  tick(30);
  EXPECT_EQ(heard.count("stay"), staysWhileGone);
  if (how == Gone::Deactivated)
    k.setActive(true);
  else if (how == Gone::ColliderDisabled)
    k.getComponent<Collider>()->setEnabled(true);
  else
    return;
  tick(3);
  EXPECT_EQ(heard.count("enter"), 2);
  EXPECT_EQ(heard.count("leave"), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, PhysicsLeavingAZone,
                         ::testing::Values(Gone::Deactivated, Gone::ColliderDisabled,
                                           Gone::Destroyed, Gone::ColliderDestroyed,
                                           Gone::OffAndOnInOneFrame));

TEST_F(Physics, ACollisionBeginsOncePerNewContactWithAHazard) {
  ground();
  auto& hazard = make("Rock");
  hazard.setTag("Health");
  world.declareTag("Health");
  hazard.transform().setPosition({0.0f, 0.5f, 0.0f});
  hazard.addComponent<Collider>();
  auto& b = box("Box", {0.0f, 3.0f, 0.0f});
  auto& heard = record(b);
  tick(frames(2.0));
  ASSERT_EQ(heard.count("begin"), 1);
  EXPECT_EQ(heard.log[0].other, "Health");
  // Fell 1.5 m: about 5.4 m/s at impact.
  EXPECT_NEAR(heard.log[0].speed, 5.4f, 0.6f);
  EXPECT_NEAR(b.transform().position().y, 1.5f, 0.05f);
  // Lifted and dropped again: a new contact, a second begin.
  b.transform().setPosition({0.0f, 3.0f, 0.0f});
  tick(frames(2.0));
  EXPECT_EQ(heard.count("begin"), 2);
}

TEST_F(Physics, WithoutADynamicBodyNoCollisionBeginsAndWithoutABodyNoTriggers) {
  auto& wall = make("Wall");
  wall.transform().setPosition({0.0f, 0.0f, 0.0f});
  wall.addComponent<Collider>().size = {4.0f, 4.0f, 4.0f};
  auto& heardWall = record(wall);
  auto& k = box("Kinematic", {0.5f, 0.0f, 0.0f}, 1.0f, true);
  auto& k2 = box("Kinematic2", {0.0f, 0.5f, 0.0f}, 1.0f, true);
  auto& heardK = record(k);
  record(k2);
  auto& staticZone = zone("Zone", "H", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});  // inside the wall
  auto& heardZone = record(staticZone);
  tick(frames(1.0));
  EXPECT_EQ(heardZone.count("enter"), 2);  // the two kinematic bodies, not the static wall
  EXPECT_EQ(heardWall.count("begin"), 0);
  EXPECT_EQ(heardWall.count("enter"), 0);
  EXPECT_EQ(heardK.count("begin"), 0);
  EXPECT_EQ(heardK.count("enter"), 1);  // the zone; kinematic bodies do trigger
}

TEST_F(Physics, AConvexWallSwitchedToTriggerLetsABodyThrough) {
  for (bool switched : {false, true}) {
    SCOPED_TRACE(switched ? "switched to trigger" : "solid");
    auto& wall = make("Wall");
    wall.transform().setPosition({5.0f, 0.0f, 0.0f});
    auto& hull = wall.addComponent<Collider>();
    hull.shape = Collider::Shape::ConvexMesh;
    for (float x : {-0.5f, 0.5f})
      for (float y : {-3.0f, 3.0f})
        for (float z : {-3.0f, 3.0f}) hull.points.push_back({x, y, z});
    auto& heard = record(wall);
    auto& f = flyer(0.0f, 5.0f);
    tick(2);
    if (switched) hull.setTrigger(true);
    tick(frames(3.0));
    if (switched) {
      EXPECT_GT(f.transform().position().x, 12.0f);
      EXPECT_EQ(heard.count("enter"), 1);
      EXPECT_EQ(heard.count("leave"), 1);
    } else {
      EXPECT_LT(f.transform().position().x, 4.6f);
      EXPECT_EQ(heard.count("begin"), 1);
    }
    world.destroy(wall);
    world.destroy(f);
    tick();
  }
}

TEST_F(Physics, AChildCollidersEventsReachTheBodyOwner) {
  auto& z = zone("Zone", "H", {10.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
  auto& zoneHeard = record(z);
  auto& truck = make("Truck");
  truck.setTag("Player");
  auto& rb = truck.addComponent<Rigidbody>();
  rb.setUseGravity(false);
  auto& ownerHeard = record(truck);
  auto& bumper = make("Bumper", &truck);
  bumper.setTag("Untagged");
  bumper.transform().setLocalPosition({1.5f, 0.0f, 0.0f});
  bumper.addComponent<Collider>();
  auto& bumperHeard = record(bumper);
  rb.setVelocity({5.0f, 0.0f, 0.0f});
  tick(frames(1.3));  // the bumper's front reaches x = 8 at t ~ 1.2 s
  EXPECT_EQ(ownerHeard.count("enter"), 1);
  EXPECT_EQ(bumperHeard.count("enter"), 1);
  ASSERT_EQ(zoneHeard.count("enter"), 1);
  EXPECT_EQ(zoneHeard.log[0].other, "Untagged");  // the other is the collider's own object
  EXPECT_EQ(ownerHeard.log[0].other, "H");
}

TEST_F(Physics, ATriggerOnAChildIsHeardOnItsOwnObjectOnly) {
  // A truck with a solid body and a sensor volume, both inside a zone: the body owner
  // hears the zone once per step (through its body), the sensor hears it for itself.
  auto& z = zone("Zone", "H", {0.0f, 0.0f, 0.0f}, {10.0f, 4.0f, 10.0f});
  auto& zoneHeard = record(z);
  auto& truck = make("Truck");
  auto& rb = truck.addComponent<Rigidbody>();
  rb.setUseGravity(false);
  auto& ownerHeard = record(truck);
  auto& body = make("Body", &truck);
  body.addComponent<Collider>();
  auto& sensor = make("Sensor", &truck);
  world.declareTag("AI");
  sensor.setTag("AI");
  sensor.addComponent<Collider>().setTrigger(true);
  auto& sensorHeard = record(sensor);
  tick(frames(1.0));
  EXPECT_EQ(ownerHeard.count("enter"), 1);
  EXPECT_EQ(ownerHeard.count("stay"), 49);  // one a step after the step of the enter
  EXPECT_EQ(sensorHeard.count("enter"), 1);
  EXPECT_EQ(sensorHeard.count("stay"), 49);
  // The zone meets both colliders, as two others.
  EXPECT_EQ(zoneHeard.count("enter"), 2);
}

TEST_F(Physics, ADetachedCarriedBodyKeepsItsWorldPoseAndFallsFree) {
  ground();
  auto& bucket = box("Bucket", {0.0f, 4.0f, 0.0f}, 1.0f, true);
  auto& stone = make("Stone", &bucket);
  stone.transform().setLocalPosition({0.0f, -1.0f, 0.0f});
  auto& srb = stone.addComponent<Rigidbody>();
  srb.setKinematic(true);
  stone.addComponent<Collider>().size = Vec3(0.5f);
  tick(10);
  // Carried: it moves with the bucket.
  bucket.transform().setPosition({3.0f, 4.0f, 0.0f});
  tick(10);
  EXPECT_EQ(stone.transform().position(), Vec3(3.0f, 3.0f, 0.0f));
  // Released as the stone drop does it.
  srb.setKinematic(false);
  srb.setUseGravity(true);
  stone.transform().setParent(nullptr);
  srb.clearAllConstraints();
  EXPECT_EQ(stone.transform().position(), Vec3(3.0f, 3.0f, 0.0f));
  bucket.transform().setPosition({-3.0f, 4.0f, 0.0f});
  tick(frames(3.0));
  EXPECT_NEAR(stone.transform().position().x, 3.0f, 0.05f);
  EXPECT_NEAR(stone.transform().position().y, 0.25f, 0.03f);
}

TEST_F(Physics, ACarriedBodyDoesNotPushItsCarrier) {
  ground();
  auto& truck = box("Truck", {0.0f, 0.5f, 0.0f}, 1.0f);
  auto& load = make("Load", &truck);  // kinematic, half inside the truck's box
  load.transform().setLocalPosition({0.0f, 0.5f, 0.0f});
  load.addComponent<Rigidbody>().setKinematic(true);
  load.addComponent<Collider>().size = Vec3(0.8f);
  auto& heard = record(truck);
  tick(frames(2.0));
  EXPECT_NEAR(truck.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(truck.transform().position().x, 0.0f, 0.01f);
  EXPECT_EQ(heard.count("begin"), 1);  // the ground only
  // Released from the truck, it is an obstacle like any other.
  load.transform().setParent(nullptr);
  tick(3);
  EXPECT_EQ(heard.count("begin"), 2);
}

TEST_F(Physics, AnAnimatedChildCarriesItsColliderWithTheBody) {
  auto& z = zone("Zone", "Stone", {0.0f, 5.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  auto& heard = record(z);
  auto& arm = box("Arm", {0.0f, 0.0f, 0.0f}, 1.0f, true);
  auto& tool = make("Tool", &arm);
  tool.addComponent<Collider>().size = Vec3(0.5f);
  tick(6);
  EXPECT_EQ(heard.count("enter"), 0);
  tool.transform().setLocalPosition({0.0f, 5.0f, 0.0f});  // the arm's animation lifts the tool
  tick(2);
  EXPECT_EQ(heard.count("enter"), 1);
}

}  // namespace
}  // namespace quarry::test
