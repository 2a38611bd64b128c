// What the player sees while the autopilot plays the shipped levels: machines standing on
// their wheels, a camera that never sinks into a collider and keeps the tool and the
// material it works in the picture while an arm panel is up, arm sliders that move the
// parts the way their labels say, stones that stop a machine, and the cut scene's
// materials shrinking to nothing.

#include <gmock/gmock.h>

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
#include "tasks/drilling.h"
#include "tasks/loading.h"

namespace quarry::test {
namespace {

using nlohmann::json;

class Presentation : public ::testing::Test {
 protected:
  World world{quietOptions()};

  static World::Options quietOptions() {
    World::Options o;
    o.quietLog = true;
    return o;
  }

  void SetUp() override {
    app::Options options;
    options.headless = true;
    options.assetsDir = QUARRY_SOURCE_DIR "/assets";
    std::string error;
    ASSERT_TRUE(app::prepareWorld(world, options, error)) << error;
  }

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
  SceneObject* materialNear(Vec3 p, float range) {
    SceneObject* best = nullptr;
    float bestDistance = range;
    for (SceneObject* o : world.objects()) {
      if (!o->activeInHierarchy()) continue;
      const bool material = o->getComponent<Stone>() || o->getComponent<BreakStone>() ||
                            o->getComponent<StoneCollection>() || o->getComponent<RadMaterial>() ||
                            o->getComponent<RadTruck>() || o->tag() == "Stone";
      if (!material) continue;
      if (const float d = glm::distance(o->transform().position(), p); d < bestDistance) {
        best = o;
        bestDistance = d;
      }
    }
    return best;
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
  int samples = 0, toolSamples = 0, materialSamples = 0, wheelChecks = 0;
  float lastMaterialScale = 1e9f;  // level 7: the first raw material while it is shown
  std::int64_t levelFrames = 0;
  int lastLevel = -1;
  std::vector<std::string> faults;
  auto fault = [&](std::string what) {
    if (faults.size() < 20)
      faults.push_back("level " + std::to_string(GameConstants::CurrentLevel) + " at " +
                       std::to_string(levelFrames / 60) + " s: " + what);
  };
  const auto results = play(0, 14, [&] {
    if (world.activeSceneBuildNumber() != 2) return;
    if (GameConstants::CurrentLevel == 7)
      if (SceneObject* coal = find("/Level7/CutScene/Materials/Coal0");
          coal && coal->activeInHierarchy())
        lastMaterialScale = coal->transform().localScale().x;
    if (GameConstants::CurrentLevel != lastLevel) {
      lastLevel = GameConstants::CurrentLevel;
      levelFrames = 0;
    }
    if (++levelFrames % 60 != 0) return;
    ++samples;
    Camera* cam = activeCamera();
    if (!cam) return fault("no camera");
    if (const Vec3 p = cam->transform().position(); const btCollisionObject* in = insideSolid(p)) {
      const SceneObject* o = BulletPhysics::of(world)->objectOf(in);
      fault("camera inside \"" + (o ? o->name() : std::string("?")) + "\" at (" +
            std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")");
    }
    // A camera of its own (the reveal, the cut scene, the intro) shows its own picture.
    if (armPanelShown() && cam->priority <= 0) {
      if (GameController* gc = GameController::instance.get()) {
        for (Transform* t = &gc->transform(); t;) {
          const WorkPoint* wp = nullptr;
          std::function<void(Transform&)> look = [&](Transform& x) {
            if (wp || !x.object().activeInHierarchy()) return;
            if (auto* w = x.object().getComponent<WorkPoint>()) wp = w;
            for (int i = 0; i < x.childCount(); ++i) look(x.child(i));
          };
          look(*t);
          if (wp) {
            ++toolSamples;
            // In the picture left of the machine panel, which covers the screen's right.
            const auto* follow = cam->object().getComponent<FollowCamera>();
            const float right = 1.0f - 2.0f * (follow ? follow->coveredRight() : 0.0f);
            const Vec3 tool = wp->transform().position();
            if (!sphereInView(*cam, tool, 1.0f, right)) fault("the tool is out of the picture");
            // The material the tool is at or about to work is in the picture with it.
            if (SceneObject* m = materialNear(tool, 7.0f)) {
              ++materialSamples;
              if (!sphereInView(*cam, m->transform().position(), 0.5f, right))
                fault("\"" + m->name() + "\" beside the tool is out of the picture");
            }
          }
          break;
        }
      }
    }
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
  EXPECT_THAT(faults, ::testing::IsEmpty());
  // The cut scene's raw materials shrink to nothing over its five seconds, never past it.
  EXPECT_LE(std::abs(lastMaterialScale), 4.0f);
  EXPECT_GT(samples, 1000);
  EXPECT_GT(toolSamples, 300);
  EXPECT_GT(materialSamples, 120);
  EXPECT_GT(wheelChecks, 60);
}

}  // namespace
}  // namespace quarry::test
