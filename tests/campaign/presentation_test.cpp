// SPDX-License-Identifier: MIT
// What the player sees while the autopilot plays the shipped levels: machines standing on
// their wheels, a camera that never sinks into a collider and, in each view the player
// picks, keeps the tool (unhidden) and the material it works in the picture while an arm
// panel is up, arm sliders that move the parts the way their labels say and never put the
// excavator's tool into the ground, stones that stop a machine, and the cut scene's
// materials shrinking to nothing.

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "app/autopilot.h"
#include "app/game_run.h"
#include "level/game_controller.h"
#include "platform/engine.h"
#include "platform/vehicle.h"
#include "runtime/core/world.h"
#include "runtime/physics/physics_world.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/drawn_mesh.h"
#include "support/game_world.h"
#include "support/level_table.h"
#include "tasks/drilling.h"
#include "tasks/loading.h"

namespace quarry::test {
namespace {

using nlohmann::json;

/// What a play found wrong, each fault with its level and the seconds into it (the first
/// twenty), and the frames played of the current level.
struct PlayFaults {
  std::vector<std::string> list;
  std::int64_t levelFrames = 0;
  int lastLevel = -1;

  /// Counts a frame of the level in play.
  void frame() {
    if (GameConstants::CurrentLevel != lastLevel) {
      lastLevel = GameConstants::CurrentLevel;
      levelFrames = 0;
    }
    ++levelFrames;
  }
  void operator()(const std::string& what) {
    if (list.size() < 20)
      list.push_back("level " + std::to_string(GameConstants::CurrentLevel) + " at " +
                     std::to_string(levelFrames / 60) + " s: " + what);
  }
};

class Presentation : public ::testing::Test {
 protected:
  World world{quietWorld()};

  void SetUp() override { prepareGame(world); }

  /// Plays levels first..last from the main menu; `each` runs after every frame.
  std::vector<app::Autopilot::Result> play(int first, int last,
                                           const std::function<void()>& each = {},
                                           std::map<int, json> overrides = {}) {
    world.boot(0);
    app::Autopilot pilot(world, QUARRY_SOURCE_DIR "/assets", first, last);
    for (auto& [level, steps] : overrides) pilot.overrideWalkthrough(level, steps);
    for (long f = 0; f < 60L * 60 * 40 && !pilot.finished(); ++f) {
      pilot.beforeFrame();
      world.tick();
      if (each) each();
    }
    EXPECT_TRUE(pilot.finished());
    return pilot.results();
  }

  SceneObject* find(const std::string& path) {
    const auto slash = path.find('/', 1);
    for (SceneObject* o : world.objects())
      if (!o->transform().parent() && o->name() == path.substr(1, slash - 1)) {
        if (slash == std::string::npos) return o;
        Transform* t = o->transform().findChild(path.substr(slash + 1));
        return t ? &t->object() : nullptr;
      }
    return nullptr;
  }
  bool shown(const std::string& path) {
    SceneObject* o = find(path);
    return o && o->activeInHierarchy();
  }

  /// The camera the renderer draws from: active, enabled, of the highest priority.
  Camera* activeCamera() {
    Camera* best = nullptr;
    for (SceneObject* o : world.objects()) {
      if (!o->activeInHierarchy()) continue;
      for (Camera* c : o->getComponents<Camera>())
        if (c->enabled() && (!best || c->priority > best->priority)) best = c;
    }
    return best;
  }

  /// The solid collider the point lies inside, or nullptr.
  const btCollisionObject* insideSolid(Vec3 p) {
    BulletPhysics* physics = BulletPhysics::of(world);
    btSphereShape probe(0.02f);
    btCollisionObject o;
    o.setCollisionShape(&probe);
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    struct Hit : btCollisionWorld::ContactResultCallback {
      const btCollisionObject* probe = nullptr;
      const btCollisionObject* inside = nullptr;
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                               const btCollisionObjectWrapper* b, int, int) override {
        // Either side of the pair may be the probe.
        const btCollisionObject* other =
            a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
        if (!(other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
            cp.getDistance() < -0.01f)
          inside = other;
        return 0;
      }
    } hit;
    hit.probe = &o;
    physics->dynamicsWorld().contactTest(&o, hit);
    return hit.inside;
  }

  /// Height of the first solid surface under `p` (or -1e9).
  float groundBelow(Vec3 p, const btCollisionObject* ignore) {
    BulletPhysics::RayHit hit;
    BulletPhysics* physics = BulletPhysics::of(world);
    if (!physics->rayTest(p + Vec3(0, 1.5f, 0), p - Vec3(0, 5, 0), hit, ignore)) return -1e9f;
    return hit.point.y;
  }

  /// The sphere lies in the camera's view left of the screen x `right` (-1 .. 1: what a
  /// panel on the right leaves uncovered).
  static bool sphereInView(const Camera& cam, Vec3 centre, float radius, float right = 1.0f) {
    const Transform& t = cam.transform();
    const Mat4 eye = glm::translate(Mat4{1.0f}, t.position()) * glm::mat4_cast(t.rotation()) *
                     glm::rotate(Mat4{1.0f}, glm::radians(180.0f), Vec3{0, 1, 0});
    const Mat4 vp = glm::perspective(glm::radians(cam.fieldOfView), 1280.0f / 720.0f, cam.nearClip,
                                     cam.farClip) *
                    glm::inverse(eye);
    const glm::mat4 m = glm::transpose(vp);
    const glm::vec4 planes[6] = {m[3] + m[0], right * m[3] - m[0], m[3] + m[1],
                                 m[3] - m[1], m[3] + m[2],         m[3] - m[2]};
    for (glm::vec4 pl : planes) {
      pl /= glm::length(glm::vec3(pl));
      if (glm::dot(glm::vec3(pl), centre) + pl.w < radius) return false;
    }
    return true;
  }

  bool armPanelShown() {
    return shown("/HUD/Excav") || shown("/HUD/RadLoader") || shown("/HUD/Damper");
  }

  /// The task material nearest to `p` within `range` m: a rock or road stone to drill, a
  /// large stone to cut, a stone to lift or the truck bed it goes in, a coal pile or the
  /// truck it is loaded into.
  /// A bucket that carries a stone works the truck next, not the stones on the ground.
  SceneObject* materialNear(Vec3 p, float range, bool carrying = false) {
    SceneObject* best = nullptr;
    float bestDistance = range;
    for (SceneObject* o : world.objects()) {
      if (!o->activeInHierarchy()) continue;
      if (!isMaterial(*o) || (carrying && o->getComponent<StoneCollection>())) continue;
      if (const float d = glm::distance(o->transform().position(), p); d < bestDistance) {
        best = o;
        bestDistance = d;
      }
    }
    return best;
  }

  static bool isMaterial(const SceneObject& o) {
    return o.getComponent<Stone>() || o.getComponent<BreakStone>() ||
           o.getComponent<StoneCollection>() || o.getComponent<RadMaterial>() ||
           o.getComponent<RadTruck>() || o.tag() == "Stone";
  }

  /// The part of `machine` whose drawn mesh the segment from..to crosses, leaving out the
  /// subtree `skip` (the arm that carries the tool) and inactive parts; or nullptr.
  static const SceneObject* partAcross(const Transform& t, Vec3 from, Vec3 to,
                                       const Transform& skip) {
    if (&t == &skip || !t.object().activeInHierarchy()) return nullptr;
    if (const auto* m = t.object().getComponent<MeshRenderer>(); m && !m->emissive) {
      const Mat4 toLocal = glm::inverse(t.localToWorld());
      if (drawnMesh(*m).crossedBy(Vec3(toLocal * glm::vec4(from, 1.0f)),
                                  Vec3(toLocal * glm::vec4(to, 1.0f))))
        return &t.object();
    }
    for (int i = 0; i < t.childCount(); ++i)
      if (const SceneObject* o = partAcross(t.child(i), from, to, skip)) return o;
    return nullptr;
  }

  int toolSamples = 0, materialSamples = 0;

  /// While an arm panel is up and the game's own camera has the picture: the machine's
  /// tool and the material beside it lie in the picture left of the panel, and neither the
  /// machine's body nor a solid collider (other than the material) hides the tool.
  /// `settled`: the camera has come to its place and the arm out of its travel pose (after
  /// the level's first seconds), so that nothing may hide the tool.
  void checkWork(Camera& cam, bool settled, PlayFaults& fault) {
    if (!armPanelShown() || cam.priority > 0) return;
    GameController* gc = GameController::instance.get();
    if (!gc) return;
    const WorkPoint* wp = nullptr;
    std::function<void(Transform&)> look = [&](Transform& x) {
      if (wp || !x.object().activeInHierarchy()) return;
      if (auto* w = x.object().getComponent<WorkPoint>()) wp = w;
      for (int i = 0; i < x.childCount(); ++i) look(x.child(i));
    };
    Transform& machine = gc->transform();
    look(machine);
    if (!wp) return;
    ++toolSamples;
    const auto* follow = cam.object().getComponent<FollowCamera>();
    const float right = 1.0f - 2.0f * (follow ? follow->coveredRight() : 0.0f);
    const Vec3 tool = wp->transform().position();
    if (!sphereInView(cam, tool, 1.0f, right)) fault("the tool is out of the picture");
    // The material the tool is at or about to work is in the picture with it.
    const Transform* holder = wp->transform().parent();
    const bool carrying =
        holder && holder->object().getComponent<Collider>() && holder->object().tag() == "Untagged";
    if (SceneObject* m = materialNear(tool, 7.0f, carrying)) {
      ++materialSamples;
      if (!sphereInView(cam, m->transform().position(), 0.5f, right))
        fault("\"" + m->name() + "\" beside the tool is out of the picture");
    }
    // In front of it: the segment from the camera ends short of the tool's own size.
    const Vec3 eye = cam.transform().position();
    const float len = glm::distance(eye, tool);
    if (!settled || len < 1.5f) return;
    const Vec3 near = eye + (tool - eye) * ((len - 1.0f) / len);
    const Transform* arm = &wp->transform();
    while (arm->parent() && arm->parent() != &machine) arm = arm->parent();
    if (const SceneObject* part = partAcross(machine, eye, near, *arm))
      fault("the tool is hidden behind the machine's \"" + part->name() + "\"");
    BulletPhysics* physics = BulletPhysics::of(world);
    const auto* rb = gc->object().getComponent<Rigidbody>();
    BulletPhysics::RayHit hit;
    if (physics->rayTest(eye, near, hit, rb ? physics->bodyInWorld(*rb) : nullptr)) {
      const SceneObject* o = physics->objectOf(hit.object);
      // The material, and what the machine carries, may stand before the tool.
      bool material = o && o->transform().isUnder(machine);
      for (const Transform* x = o ? &o->transform() : nullptr; x && !material; x = x->parent())
        material = isMaterial(x->object());
      if (!material)
        fault("the tool is hidden behind \"" + (o ? o->name() : std::string("?")) + "\"");
    }
  }
};

/// An arm slider at 0 and at 1, and what it moves: `part` (under the level root) rises
/// against `base` (or against the ground when `base` is empty), or moves further ahead of
/// the machine when `ahead` is set.
struct ArmCase {
  int level;
  const char* slider;
  const char* part;
  const char* base;
  bool ahead;
};

class ArmSliders : public Presentation, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(ArmSliders, MoveTheirPartTheWayTheLabelSays) {
  const ArmCase c = GetParam();
  prefs::setInt(keys::kLevels, 14);  // no first play: straight into the level
  GameConstants::CurrentLevel = c.level;
  world.boot(2);
  for (int i = 0; i < 10; ++i) world.tick();
  SceneObject* sliderObject = find(c.slider);
  const std::string root = "/Level" + std::to_string(c.level) + "/";
  SceneObject* part = find(root + c.part);
  ASSERT_TRUE(sliderObject && part) << c.slider << " / " << c.part;
  Slider* slider = sliderObject->getComponent<Slider>();
  SceneObject* machine = &GameController::instance->object();
  auto measure = [&](float value) {
    slider->setNormalizedValue(value);
    world.tick();
    const Vec3 p = part->transform().position();
    if (c.ahead) {
      const Transform& m = machine->transform();
      return glm::dot(p - m.position(), m.rotation() * Vec3(0, 0, 1));
    }
    return p.y - (*c.base ? find(root + c.base)->transform().position().y : 0.0f);
  };
  const float low = measure(0.0f), high = measure(1.0f);
  EXPECT_GT(high, low + 0.3f) << c.slider << " moves " << c.part << " from " << low << " to "
                              << high;
}

INSTANTIATE_TEST_SUITE_P(
    ShippedMachines, ArmSliders,
    ::testing::Values(
        ArmCase{3, "/HUD/Excav/Arms/ExcavMain", "Excavator/Boom/Stick", "", false},    // BOOM up
        ArmCase{3, "/HUD/Excav/Arms/Driller", "Excavator/Boom/Stick/Claw", "", true},  // STICK out
        ArmCase{13, "/HUD/Excav/Arms/Panja", "Excavator/Boom/Stick/Claw/Tool/Lip",
                "Excavator/Boom/Stick/Claw", false},                           // CLAW curls up
        ArmCase{4, "/HUD/RadLoader/Base", "Loader/LiftArm/Scoop", "", false},  // ARM up
        ArmCase{4, "/HUD/RadLoader/Collector", "Loader/LiftArm/Scoop/ScoopBody/Lip",
                "Loader/LiftArm/Scoop", false},  // SCOOP racks back
        ArmCase{6, "/HUD/Damper/DumperBase", "Dumper/DumpBase/DumpBody/Tub/Front", "", false},
        ArmCase{6, "/HUD/Damper/DumperMain", "Dumper/DumpBase/DumpBody/Tub/Front", "", false}));

/// The lowest point of the meshes under `t` (world y).
float lowestPoint(const Transform& t) {
  float low = 1e9f;
  if (!t.object().activeInHierarchy()) return low;
  if (const auto* m = t.object().getComponent<MeshRenderer>()) {
    const Mat4 w = t.localToWorld();
    for (const Vec3& p : drawnMesh(*m).points) low = std::min(low, (w * glm::vec4(p, 1.0f)).y);
  }
  for (int i = 0; i < t.childCount(); ++i) low = std::min(low, lowestPoint(t.child(i)));
  return low;
}

class ExcavatorTools : public Presentation, public ::testing::WithParamInterface<int> {};

// The sliders creep to their reach by themselves: the poses a player sees are the creep
// from the start and one slider held anywhere while the other two stand at their reach.
// In none of them does the excavator's tool sink into the ground it stands on.
TEST_P(ExcavatorTools, StayOutOfTheGroundWhileOneSliderIsHeld) {
  const int level = GetParam();
  prefs::setInt(keys::kLevels, 14);
  GameConstants::CurrentLevel = level;
  world.boot(2);
  for (int i = 0; i < 120; ++i) world.tick();  // the machine settles on its tracks
  const char* names[3] = {"BOOM", "STICK", "CLAW"};
  Slider* sliders[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::string path = std::string("/HUD/Excav/Arms/") + (i == 0   ? "ExcavMain"
                                                                : i == 1 ? "Driller"
                                                                         : "Panja");
    SceneObject* o = find(path);
    ASSERT_TRUE(o) << path;
    sliders[i] = o->getComponent<Slider>();
  }
  SceneObject* tool = find("/Level" + std::to_string(level) + "/Excavator/Boom/Stick/Claw/Tool");
  ASSERT_TRUE(tool);
  const auto* rb = GameController::instance->object().getComponent<Rigidbody>();
  const btCollisionObject* own = rb ? BulletPhysics::of(world)->bodyInWorld(*rb) : nullptr;
  std::vector<std::array<float, 3>> poses;
  for (float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    poses.push_back({u, u, u});
    for (int held = 0; held < 3 && u < 1.0f; ++held) {
      std::array<float, 3> p{1.0f, 1.0f, 1.0f};
      p[held] = u;
      poses.push_back(p);
    }
  }
  for (const auto& pose : poses) {
    for (int i = 0; i < 3; ++i) sliders[i]->setNormalizedValue(pose[i]);
    world.tick();
    const Vec3 at = tool->transform().position();
    const float ground = groundBelow(Vec3(at.x, 3.0f, at.z), own);
    const float depth = ground - lowestPoint(tool->transform());
    EXPECT_LT(depth, 0.15f) << "level " << level << ", " << names[0] << " " << pose[0] << " "
                            << names[1] << " " << pose[1] << " " << names[2] << " " << pose[2]
                            << ": the tool " << depth << " m into the ground";
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedExcavators, ExcavatorTools,
                         ::testing::Values(3, 10, 11, 13));  // drill, blade, drill, bucket

TEST_F(Presentation, AnExcavatorDrivenAtARoadStoneStopsAgainstIt) {
  prefs::setInt(keys::kLevels, 11);
  // Level 11's first stone lies on the road at x 110, its solid core 1.8 m long.
  json steps = {{{"do", "ok"}},
                {{"do", "drive"},
                 {"path", {{130, -150}}},
                 {"speed", 4.5},
                 {"until", "seconds:25"},
                 {"timeout", 40}}};
  float front = 0.0f;
  play(11, 11,
       [&] {
         if (GameConstants::CurrentLevel != 11 || world.activeSceneBuildNumber() != 2) return;
         if (GameController* gc = GameController::instance.get())
           front = std::max(front, gc->transform().position().x + 2.1f);  // the hull's front
       },
       {{11, steps}});
  EXPECT_GT(front, 100.0f);          // it got there
  EXPECT_LT(front, 110.0f - 0.85f);  // and stopped at the stone's face
}

TEST_F(Presentation, EveryLevelKeepsItsMachinesOnTheGroundAndItsCameraClearAndOnTheWork) {
  int samples = 0, wheelChecks = 0;
  float lastMaterialScale = 1e9f;  // level 7: the first raw material while it is shown
  PlayFaults fault;
  const std::int64_t& levelFrames = fault.levelFrames;
  const auto results = play(0, gameLevelCount() - 1, [&] {
    if (world.activeSceneBuildNumber() != 2) return;
    if (GameConstants::CurrentLevel == 7)
      if (SceneObject* coal = find("/Level7/CutScene/Materials/Coal0");
          coal && coal->activeInHierarchy())
        lastMaterialScale = coal->transform().localScale().x;
    fault.frame();
    if (levelFrames % 60 != 0) return;
    ++samples;
    Camera* cam = activeCamera();
    if (!cam) return fault("no camera");
    if (const Vec3 p = cam->transform().position(); const btCollisionObject* in = insideSolid(p)) {
      const SceneObject* o = BulletPhysics::of(world)->objectOf(in);
      fault("camera inside \"" + (o ? o->name() : std::string("?")) + "\" at (" +
            std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")");
    }
    // A camera of its own (the reveal, the cut scene, the intro) shows its own picture.
    checkWork(*cam, levelFrames > 150, fault);
    // Every machine at rest stands on its wheels (or its tracks' rollers).
    if (levelFrames >= 120) {
      for (SceneObject* o : world.objects()) {
        const auto* wheel = o->getComponent<VehicleWheel>();
        if (!wheel || !o->activeInHierarchy()) continue;
        const btCollisionObject* own = nullptr;
        const Rigidbody* body = nullptr;
        for (Transform* p = o->transform().parent(); p && !own; p = p->parent())
          if (auto* rb = p->object().getComponent<Rigidbody>()) {
            own = BulletPhysics::of(world)->bodyInWorld(*rb);
            body = rb;
          }
        if (!body || glm::length(body->velocity()) > 0.05f) continue;
        const Vec3 c = o->transform().position();
        const float gap = c.y - wheel->radius - groundBelow(c, own);
        ++wheelChecks;
        if (std::abs(gap) > 0.12f)
          fault("wheel \"" + o->transform().parent()->object().name() + "/" + o->name() + "\" " +
                (gap > 0 ? "floats " : "sinks ") + std::to_string(std::abs(gap)) + " m");
      }
    }
  });
  for (const auto& r : results) EXPECT_TRUE(r.completed) << "level " << r.level << ": " << r.reason;
  EXPECT_THAT(fault.list, ::testing::IsEmpty());
  // The cut scene's raw materials shrink to nothing over its five seconds, never past it.
  EXPECT_LE(std::abs(lastMaterialScale), 4.0f);
  EXPECT_GT(samples, 1000);
  EXPECT_GT(toolSamples, 300);
  EXPECT_GT(materialSamples, 100);
  EXPECT_GT(wheelChecks, 60);
}

// The player may leave the work view the panel chose for the orbit (C once) or the follow
// view (C twice): each still keeps the tool and its material in the picture, the tool in
// front of the machine's body, and the camera out of every collider.
class OtherViews : public Presentation, public ::testing::WithParamInterface<int> {};

TEST_P(OtherViews, KeepTheToolAndItsMaterialInThePicture) {
  const int presses = GetParam();
  prefs::setInt(keys::kLevels, 14);
  PlayFaults fault;
  const std::int64_t& levelFrames = fault.levelFrames;
  const FollowCamera* switched = nullptr;
  const auto results = play(3, gameLevelCount() - 1, [&] {
    if (world.activeSceneBuildNumber() != 2) return;
    fault.frame();
    Camera* cam = activeCamera();
    if (!cam) return;
    // The first time the panel turns this level's camera to the work view, press C.
    if (auto* follow = cam->object().getComponent<FollowCamera>();
        follow && follow != switched && follow->view() == FollowCamera::View::Work) {
      for (int i = 0; i < presses; ++i) follow->NextView();
      switched = follow;
    }
    if (levelFrames % 60 != 0) return;
    if (const btCollisionObject* in = insideSolid(cam->transform().position())) {
      const SceneObject* o = BulletPhysics::of(world)->objectOf(in);
      fault("camera inside \"" + (o ? o->name() : std::string("?")) + "\"");
    }
    checkWork(*cam, levelFrames > 150, fault);
  });
  for (const auto& r : results) EXPECT_TRUE(r.completed) << "level " << r.level << ": " << r.reason;
  EXPECT_THAT(fault.list, ::testing::IsEmpty());
  EXPECT_GT(toolSamples, 200);
  EXPECT_GT(materialSamples, 80);
}

INSTANTIATE_TEST_SUITE_P(ChosenByThePlayer, OtherViews, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Orbit" : "Follow"; });

}  // namespace
}  // namespace quarry::test
