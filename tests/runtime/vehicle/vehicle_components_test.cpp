// SPDX-License-Identifier: MIT
// The driving controller on flat ground: throttle, brake, steering, disabling, the AI
// driver on a waypoint loop, the damage routine, the tracks' treads, the rams and the follow
// camera.

#include <gmock/gmock.h>

#include "platform/vehicle.h"
#include "runtime/core/input_state.h"
#include "runtime/ui/ui_system.h"
#include "support/physics_fixture.h"
#include "support/vehicle_builder.h"

namespace quarry::test {

/// Counts the trigger enters its object hears.
class EnterCounter : public Component {
  QUARRY_COMPONENT(EnterCounter)
 public:
  int enters = 0;
  void onTriggerEnter(Collider&) override { ++enters; }
};
QUARRY_DESCRIBE(EnterCounter) {}

namespace {

class Vehicle : public PhysicsWorldTest {
 protected:
  void SetUp() override { ground(); }
  SceneObject& truck(Vec3 at = {0.0f, 1.0f, 0.0f}, Quat rot = Quat(1, 0, 0, 0)) {
    SceneObject& t = buildTruck(world, "Truck", at, rot);
    tick(frames(1.0));  // settle on the wheels
    return t;
  }
  VehicleController& controller(SceneObject& t) { return *t.getComponent<VehicleController>(); }
  InputState& keys() { return world.service<InputState>(); }
  /// Ticks until `done` or `seconds` ran out; returns the seconds it took.
  template <class F>
  double until(F done, double seconds) {
    for (int i = 0; i < frames(seconds); ++i) {
      if (done()) return i / 60.0;
      tick();
    }
    return seconds;
  }
};

TEST_F(Vehicle, StandsOnItsFourWheels) {
  auto& t = truck();
  EXPECT_EQ(controller(t).wheelsOnGround(), 4);
  // Weight on springs: about 8 cm of compression below the 0.9 m of rest length + radius.
  EXPECT_NEAR(t.transform().position().y, 0.82f, 0.05f);
  EXPECT_NEAR(controller(t).speed(), 0.0f, 0.05f);
}

TEST_F(Vehicle, FullThrottleReachesAZoneFiftyMetresAheadAndTheBrakeStopsIt) {
  auto& zone = this->zone("Zone", "H", {0.0f, 1.0f, 50.0f}, {8.0f, 4.0f, 2.0f});
  auto& heard = zone.addComponent<EnterCounter>();
  auto& t = truck();
  auto& vc = controller(t);
  keys().throttle = 1.0f;
  const double took = until([&] { return heard.enters > 0; }, 20.0);
  EXPECT_EQ(heard.enters, 1);
  EXPECT_LT(took, 12.0);
  EXPECT_GT(vc.speed(), 8.0f);
  EXPECT_LE(vc.speed(), vc.topSpeed + 0.5f);
  EXPECT_NEAR(t.transform().position().x, 0.0f, 0.5f);  // straight ahead
  keys().throttle = 0.0f;
  keys().brake = 1.0f;
  const float at = t.transform().position().z;
  until([&] { return std::abs(vc.speed()) < 0.05f; }, 10.0);
  tick(frames(1.0));
  EXPECT_NEAR(vc.speed(), 0.0f, 0.1f);
  EXPECT_LT(t.transform().position().z - at, 40.0f);
  const float stopped = t.transform().position().z;
  tick(frames(2.0));
  EXPECT_NEAR(t.transform().position().z, stopped, 0.1f);
}

TEST_F(Vehicle, SteeringTurnsItTowardsTheSideAsked) {
  for (float steer : {1.0f, -1.0f}) {
    SCOPED_TRACE(steer);
    auto& t = truck();
    controller(t).setExternalInput({0.6f, steer, 0.0f});
    tick(frames(4.0));
    const Vec3 p = t.transform().position();
    const Vec3 heading = t.transform().rotation() * Vec3(0, 0, 1);
    EXPECT_GT(p.z, 5.0f);
    EXPECT_LT(p.x * steer, -3.0f);        // right is -x
    EXPECT_LT(heading.x * steer, -0.3f);  // and it points that way
    EXPECT_NEAR(controller(t).steeringAngle(), steer * controller(t).maxSteerAngle, 0.01f);
    world.destroy(t);
    tick();
  }
}

TEST_F(Vehicle, ADisabledControllerTakesNoInputAndBrakesToAStop) {
  auto& t = truck();
  auto& vc = controller(t);
  keys().throttle = 1.0f;
  tick(frames(4.0));
  ASSERT_GT(vc.speed(), 6.0f);
  vc.setEnabled(false);
  tick(frames(3.0));
  EXPECT_NEAR(vc.speed(), 0.0f, 0.1f);
  const float z = t.transform().position().z;
  tick(frames(2.0));
  EXPECT_NEAR(t.transform().position().z, z, 0.05f);  // the throttle is still held
  vc.setExternalInput({1.0f, 0.0f, 0.0f});            // and so is the autopilot's
  tick(frames(1.0));
  EXPECT_NEAR(t.transform().position().z, z, 0.05f);
  vc.setEnabled(true);
  tick(frames(2.0));
  EXPECT_GT(t.transform().position().z, z + 2.0f);
}

TEST_F(Vehicle, AKinematicVehicleStaysWhereItStopped) {
  auto& t = truck();
  keys().throttle = 1.0f;
  tick(frames(2.0));
  t.getComponent<Rigidbody>()->setKinematic(true);
  const Vec3 p = t.transform().position();
  tick(frames(2.0));
  EXPECT_EQ(t.transform().position(), p);
  t.getComponent<Rigidbody>()->setKinematic(false);
  tick(frames(2.0));
  EXPECT_GT(t.transform().position().z, p.z + 1.0f);
}

TEST_F(Vehicle, TheAIDriverGoesRoundAWaypointLoop) {
  auto& t = truck();
  auto& ai = t.addComponent<AIDrivingController>();
  ai.targetSpeed = 6.0f;
  const Vec3 corners[] = {{0, 0, 30}, {30, 0, 30}, {30, 0, 0}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    auto& wp = make("Waypoint" + std::to_string(i));
    wp.transform().setPosition(corners[i]);
    ai.waypoints.push_back(&wp.transform());
  }
  keys().throttle = -1.0f;  // the player's input does not reach an AI vehicle
  tick(frames(50.0));
  EXPECT_GE(ai.waypointsPassed(), 5);  // one lap and on
  EXPECT_LT(controller(t).speed(), 8.0f);
  // Disabled, the AI gives no input: the truck rolls out and stands.
  ai.setEnabled(false);
  tick(frames(10.0));
  EXPECT_NEAR(controller(t).speed(), 0.0f, 0.2f);
  const int passed = ai.waypointsPassed();
  tick(frames(5.0));
  EXPECT_EQ(ai.waypointsPassed(), passed);
}

TEST_F(Vehicle, ExternalInputOverridesThePlayerUntilCleared) {
  auto& t = truck();
  auto& vc = controller(t);
  keys().throttle = 1.0f;
  vc.setExternalInput({-1.0f, 0.0f, 0.0f});
  tick(frames(2.0));
  EXPECT_LT(vc.speed(), -1.0f);  // reversing
  EXPECT_EQ(vc.lastInput(), (DrivingInput{-1.0f, 0.0f, 0.0f}));
  vc.clearExternalInput();
  tick(frames(4.0));
  EXPECT_GT(vc.speed(), 1.0f);
}

TEST_F(Vehicle, AHardHitDentsTheBodyAndOnlyARequestedRepairRestoresIt) {
  auto& wall = make("Wall");
  wall.transform().setPosition({0.0f, 1.5f, 30.0f});
  wall.addComponent<Collider>().size = {10.0f, 3.0f, 1.0f};
  auto& t = truck();
  auto& vc = controller(t);
  Transform& mesh = *vc.bodyMesh.get();
  const Vec3 scale = mesh.localScale();
  keys().throttle = 1.0f;
  until([&] { return vc.damage() > 0.0f; }, 15.0);
  keys().throttle = 0.0f;
  ASSERT_GT(vc.damage(), 0.0f);
  const Vec3 dented = mesh.localScale();
  EXPECT_LT(dented.z, scale.z);  // squashed along the direction of the hit
  EXPECT_GE(dented.z, scale.z * (1.0f - vc.maxDent) - 1e-4f);
  vc.runDamageRoutine();  // no repair requested: nothing changes
  EXPECT_EQ(mesh.localScale(), dented);
  EXPECT_GT(vc.damage(), 0.0f);
  vc.requestRepair();
  vc.runDamageRoutine();
  EXPECT_EQ(mesh.localScale(), scale);
  EXPECT_EQ(vc.damage(), 0.0f);
  EXPECT_FALSE(vc.repairPending());
}

TEST_F(Vehicle, ASoftTouchDoesNotDent) {
  auto& wall = make("Wall");
  wall.transform().setPosition({0.0f, 1.5f, 6.0f});
  wall.addComponent<Collider>().size = {10.0f, 3.0f, 1.0f};
  auto& t = truck();
  controller(t).setExternalInput({0.3f, 0.0f, 0.0f});
  tick(frames(4.0));
  EXPECT_LT(t.transform().position().z, 3.0f);  // against the wall
  EXPECT_EQ(controller(t).damage(), 0.0f);
}

TEST_F(Vehicle, TheFollowCameraGlidesBehindItsTarget) {
  auto& t = truck({0.0f, 1.0f, 0.0f}, eulerDegrees({0.0f, 90.0f, 0.0f}));  // facing +x
  auto& cam = make("Camera");
  cam.addComponent<Camera>();
  auto& follow = cam.addComponent<FollowCamera>();
  follow.setTarget(&t);
  tick();
  const Vec3 tp = t.transform().position();
  EXPECT_NEAR(glm::distance(cam.transform().position(), tp - Vec3(10, 0, 0) + Vec3(0, 4, 0)), 0.0f,
              0.01f);
  const Vec3 look = cam.transform().rotation() * Vec3(0, 0, 1);
  EXPECT_GT(look.x, 0.9f);  // looks at the truck
  // A new target far away: the camera closes in over several frames, not at once.
  auto& other = buildTruck(world, "Other", {0.0f, 1.0f, 40.0f});
  follow.setTarget(&other);
  tick();
  const Vec3 wanted = other.transform().position() - Vec3(0, 0, 10) + Vec3(0, 4, 0);
  const float first = glm::distance(cam.transform().position(), wanted);
  EXPECT_GT(first, 20.0f);
  tick(frames(3.0));
  EXPECT_LT(glm::distance(cam.transform().position(), wanted), 0.5f);
  // Paused: it holds still.
  world.setTimeScale(0.0f);
  const Vec3 held = cam.transform().position();
  other.transform().setPosition({20.0f, 1.0f, 40.0f});
  tick(10);
  EXPECT_EQ(cam.transform().position(), held);
}

TEST_F(Vehicle, TheFollowCameraPlacesNothingWhileNothingIsDrawnAndStartsAfreshAfter) {
  auto& t = truck({0.0f, 1.0f, 0.0f}, eulerDegrees({0.0f, 90.0f, 0.0f}));  // facing +x
  auto& cam = make("Camera");
  cam.addComponent<Camera>();
  auto& follow = cam.addComponent<FollowCamera>();
  follow.setTarget(&t);
  world.setDrawn(false);
  tick(5);
  EXPECT_EQ(cam.transform().position(), Vec3(0.0f));
  // Its view still answers the player.
  follow.NextView();
  EXPECT_EQ(follow.view(), FollowCamera::View::Work);
  follow.setView(FollowCamera::View::Follow);
  // Drawn again, it stands where it wants to be at once, not gliding from where it was.
  world.setDrawn(true);
  tick();
  const Vec3 wanted = t.transform().position() - Vec3(10, 0, 0) + Vec3(0, 4, 0);
  EXPECT_NEAR(glm::distance(cam.transform().position(), wanted), 0.0f, 0.01f);
}

TEST_F(Vehicle, TheFollowCameraStopsShortOfAWallBetweenItAndItsTarget) {
  auto& t = truck({0.0f, 1.0f, 0.0f}, eulerDegrees({0.0f, 90.0f, 0.0f}));  // facing +x
  // A wall 5 m behind the truck, where the camera wants to be 10 m behind.
  auto& wall = make("Wall");
  wall.transform().setPosition({-5.0f, 4.0f, 0.0f});
  wall.addComponent<Collider>().size = {1.0f, 8.0f, 20.0f};
  auto& cam = make("Camera");
  cam.addComponent<Camera>();
  auto& follow = cam.addComponent<FollowCamera>();
  follow.setTarget(&t);
  tick(frames(2.0));
  const Vec3 p = cam.transform().position();
  EXPECT_GT(p.x, -4.5f + follow.clearance - 0.05f);  // in front of the wall's face (-4.5)
  EXPECT_LT(p.x, -2.0f);                             // and still behind the truck
  const Vec3 look = cam.transform().rotation() * Vec3(0, 0, 1);
  EXPECT_GT(look.x, 0.5f);
}

TEST_F(Vehicle, TheCameraViewsCycleAndADragOnTheViewOrbitsAndTheWheelZooms) {
  auto& t = truck({0.0f, 1.0f, 0.0f});
  auto& tool = make("Tool", &t);
  tool.transform().setLocalPosition({0.0f, 1.0f, 6.0f});
  tool.addComponent<WorkPoint>();
  auto& panel = make("Panel");
  panel.setActive(false);
  auto& cam = make("Camera");
  cam.addComponent<Camera>();
  auto& follow = cam.addComponent<FollowCamera>();
  follow.setTarget(&t);
  follow.workPanels = {Ref<SceneObject>(&panel)};
  tick(frames(1.0));
  EXPECT_EQ(follow.view(), FollowCamera::View::Follow);
  // An arm panel comes up: the work view, beside the tool; it goes: back to following.
  panel.setActive(true);
  tick(frames(2.0));
  EXPECT_EQ(follow.view(), FollowCamera::View::Work);
  const Vec3 beside = cam.transform().position() - tool.transform().position();
  EXPECT_GT(std::abs(beside.x), 3.0f);
  panel.setActive(false);
  tick();
  EXPECT_EQ(follow.view(), FollowCamera::View::Follow);
  // The C key: follow, work, orbit, follow.
  auto& in = world.service<InputState>();
  for (auto next :
       {FollowCamera::View::Work, FollowCamera::View::Orbit, FollowCamera::View::Follow}) {
    in.viewPressed = true;
    tick();
    in.viewPressed = false;
    EXPECT_EQ(follow.view(), next);
  }
  // A drag that starts on no widget turns the camera about the truck.
  tick(frames(2.0));
  auto& ui = UiSystem::current();
  ui.pointerDown(0, {640.0f, 360.0f});
  ui.pointerMove(0, {900.0f, 360.0f});
  ui.pointerUp(0, {900.0f, 360.0f});
  tick(frames(3.0));
  EXPECT_EQ(follow.view(), FollowCamera::View::Orbit);
  const Vec3 side = cam.transform().position() - t.transform().position();
  EXPECT_GT(std::abs(side.x), 5.0f);  // no longer straight behind (along -z)
  // The wheel brings it nearer.
  const float before = glm::length(side);
  in.zoomSteps = 3.0f;
  tick();
  in.zoomSteps = 0.0f;
  tick(frames(3.0));
  EXPECT_LT(glm::distance(cam.transform().position(), t.transform().position()), before - 2.0f);
}

TEST_F(Vehicle, TheWorkViewFramesTheToolWithTheSiteItIsAboutToWork) {
  auto& t = truck({0.0f, 1.0f, 0.0f});
  auto& tool = make("Tool", &t);
  tool.transform().setLocalPosition({0.0f, 1.0f, 6.0f});
  tool.addComponent<WorkPoint>();
  auto site = [&](const char* name, Vec3 at) -> SceneObject& {
    auto& o = make(name);
    o.transform().setPosition(at);
    o.addComponent<WorkSite>();
    return o;
  };
  // Ahead of the tool, beside and behind it, and one out of reach ahead.
  auto& ahead = site("Ahead", {0.0f, 0.5f, 16.0f});
  auto& behind = site("Behind", {4.0f, 0.5f, 1.0f});
  site("Far", {0.0f, 0.5f, 40.0f});
  auto& cam = make("Camera");
  cam.addComponent<Camera>();
  auto& follow = cam.addComponent<FollowCamera>();
  follow.setTarget(&t);
  follow.setView(FollowCamera::View::Work);
  auto lookZ = [&] {
    tick(frames(4.0));
    return follow.lookPoint().z;
  };
  const float toolZ = tool.transform().position().z;
  // The site ahead wins over the nearer one it has passed: the picture reaches out to it.
  EXPECT_NEAR(lookZ(), 0.5f * (toolZ + 16.0f), 0.5f);
  // Worked (gone), the site behind is the next: the picture turns back between them.
  ahead.setActive(false);
  EXPECT_LT(lookZ(), toolZ);
  // None in reach: the way ahead of the tool.
  behind.setActive(false);
  const float wayAhead = lookZ();
  EXPECT_GT(wayAhead, toolZ);
  EXPECT_LT(wayAhead, toolZ + 5.0f);
}

TEST_F(Vehicle, TheTreadsRunRoundTheirLoopWithTheSpeedTheOuterFasterInATurn) {
  auto& t = truck();
  // A track on each side: a loop 3 m long between its end circles of 0.4 m.
  auto tread = [&](const char* name, float x) -> TrackTread& {
    auto& o = make(name, &t);
    o.transform().setLocalPosition({x, 0.5f, 0.0f});
    for (int i = 0; i < 12; ++i) make("Bar" + std::to_string(i), &o);
    auto& tt = o.addComponent<TrackTread>();
    tt.length = 3.0f;
    tt.radius = 0.4f;
    return tt;
  };
  TrackTread& left = tread("TreadL", 1.0f);
  TrackTread& right = tread("TreadR", -1.0f);
  tick();
  Transform& bars = left.transform();
  auto onLoop = [&](Vec3 p) {  // distance from the loop, in the tread's frame
    const float z = std::clamp(p.z, -1.5f, 1.5f);
    return std::abs(glm::length(Vec2(p.y, p.z - z)) - 0.4f);
  };
  // The bar that starts at the top's rear end runs forwards over the top.
  const Vec3 top0 = bars.child(0).localPosition();
  EXPECT_NEAR(top0.y, 0.4f, 1e-4f);
  keys().throttle = 1.0f;
  tick(frames(0.5));
  keys().throttle = 0.0f;
  EXPECT_GT(controller(t).speed(), 0.3f);
  const Vec3 top1 = bars.child(0).localPosition();
  EXPECT_GT(top1.z, top0.z + 0.1f);
  EXPECT_GT(left.travelled(), 0.1f);
  for (int i = 0; i < bars.childCount(); ++i) {
    const Vec3 p = bars.child(i).localPosition();
    EXPECT_LT(onLoop(p), 1e-3f) << "bar " << i << " left the loop";
    // Its up faces out of the loop: away from the loop's middle line.
    const Vec3 up = bars.child(i).localRotation() * Vec3(0, 1, 0);
    EXPECT_GT(glm::dot(up, Vec3(0, p.y, p.z - std::clamp(p.z, -1.5f, 1.5f))), 0.0f) << i;
  }
  // Turning left (steering right is positive), the right track is the outer one.
  const float l0 = left.travelled(), r0 = right.travelled();
  keys().throttle = 0.6f;
  keys().steering = -1.0f;
  tick(frames(2.0));
  keys() = {};
  EXPECT_GT(right.travelled() - r0, (left.travelled() - l0) + 0.2f);
}

TEST_F(Vehicle, TheRamsHalvesAimAtEachOtherAsTheArmTurns) {
  // A turned machine, an arm on it, a ram from the machine to the arm.
  auto& machine = make("Machine");
  machine.transform().setLocalRotation(eulerDegrees({0.0f, 30.0f, 0.0f}));
  auto& arm = make("Arm", &machine);
  arm.transform().setLocalPosition({0.0f, 2.0f, 1.0f});
  auto& barrel = make("RamCylinder", &machine);
  barrel.transform().setLocalPosition({0.0f, 1.0f, 1.6f});
  auto& rod = make("RamRod", &arm);
  rod.transform().setLocalPosition({0.0f, -0.4f, 1.5f});
  barrel.addComponent<RamAim>().target = &rod.transform();
  rod.addComponent<RamAim>().target = &barrel.transform();
  auto aimed = [&](const char* when) {
    const Vec3 a = barrel.transform().position(), b = rod.transform().position();
    const Vec3 along = glm::normalize(b - a);
    EXPECT_GT(glm::dot(barrel.transform().rotation() * Vec3(0, 1, 0), along), 0.9999f) << when;
    EXPECT_GT(glm::dot(rod.transform().rotation() * Vec3(0, 1, 0), -along), 0.9999f) << when;
    return glm::length(b - a);
  };
  tick();
  const float closed = aimed("at rest");
  arm.transform().setLocalRotation(eulerDegrees({-50.0f, 0.0f, 0.0f}));
  tick();
  EXPECT_GT(aimed("raised"), closed + 0.3f);  // the rod slides out of the barrel
  // Without its other half, a half keeps the turn it had.
  const Quat kept = barrel.transform().localRotation();
  world.destroy(rod);
  tick(2);
  EXPECT_EQ(barrel.transform().localRotation(), kept);
}

TEST_F(Vehicle, AControllerWithoutABodyLogsAndDoesNothing) {
  auto& o = make("NoBody");
  o.addComponent<VehicleController>();
  tick(frames(0.5));
  EXPECT_EQ(world.log().count(
                "VehicleController on \"NoBody\": no Rigidbody on its object; it will not drive"),
            1u);
}

}  // namespace
}  // namespace quarry::test
