// SPDX-License-Identifier: MIT
// The vehicle package's components and its shared settings object: the driving
// controller (input choice and the damage routine), the AI driver, the work sites and the
// follow camera.

#include <algorithm>
#include <cmath>

#include "platform/vehicle.h"
#include "runtime/core/input_state.h"
#include "runtime/core/world.h"
#include "runtime/ui/ui_layout.h"
#include "runtime/ui/ui_system.h"
#include "runtime/vehicle/mobile_driving_controls.h"
#include "runtime/vehicle/vehicle_rig.h"

namespace quarry {

VehicleSettings* VehicleSettings::instance() {
  World* w = World::current();
  return w ? &w->service<VehicleSettings>() : nullptr;
}

// --- VehicleController -----------------------------------------------------------

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

void VehicleController::ensureRig() {
  Rigidbody* rb = object().getComponent<Rigidbody>();
  if (rig_ && rig_->boundTo(rb)) return;
  rig_.reset();
  if (!rb) {
    if (reportedNoBody_) return;
    reportedNoBody_ = true;
    log::error("VehicleController on \"" + object().name() +
               "\": no Rigidbody on its object; it will not drive");
    return;
  }
  // Without the Bullet world (tests that script their contacts) there are no wheels.
  BulletPhysics* physics = BulletPhysics::of(object().world());
  if (!physics) return;
  rig_ = std::make_unique<detail::VehicleRig>(*this, *physics, *rb);
}

// The rig must exist while the controller is disabled too: a disabled vehicle still
// stands on its wheels and holds its brakes.
void VehicleController::onCreated() {
  ensureRig();
}
void VehicleController::onEnabled() {
  ensureRig();
}

DrivingInput VehicleController::chooseInput() const {
  if (hasExternal_) return external_;
  if (const auto* ai = object().getComponent<AIDrivingController>())
    return ai->isActiveAndEnabled() ? ai->input() : DrivingInput{};
  return playerDrivingInput(object().world());
}

void VehicleController::onCollisionBegin(const Collision& collision) {
  if (collision.relativeSpeed < impactSpeed) return;
  const float severity = std::min(collision.relativeSpeed / (2.0f * impactSpeed), 2.0f);
  damage_ += severity;
  Transform* mesh = bodyMesh.get();
  if (!mesh) return;
  if (!meshSaved_) {
    meshScale_ = mesh->localScale();
    meshPosition_ = mesh->localPosition();
    meshSaved_ = true;
  }
  // Squash the mesh along the hit's direction in the mesh's own frame.
  const Vec3 local = glm::abs(glm::inverse(mesh->rotation()) * collision.normal);
  const Vec3 squash =
      (local / std::max({local.x, local.y, local.z, 1e-6f})) * dentPerImpact * severity;
  const Vec3 floor = meshScale_ * (1.0f - maxDent);
  Vec3 s = mesh->localScale() - meshScale_ * squash;
  s = glm::max(s, glm::min(floor, meshScale_));
  mesh->setLocalScale(s);
}

void VehicleController::runDamageRoutine() {
  if (!repairRequested_) return;
  repairRequested_ = false;
  damage_ = 0.0f;
  if (Transform* mesh = bodyMesh.get(); mesh && meshSaved_) {
    mesh->setLocalScale(meshScale_);
    mesh->setLocalPosition(meshPosition_);
  }
}

QUARRY_DESCRIBE(VehicleController) {
  d.field("engineForce", &VehicleController::engineForce);
  d.field("brakeForce", &VehicleController::brakeForce);
  d.field("maxSteerAngle", &VehicleController::maxSteerAngle);
  d.field("steerSpeed", &VehicleController::steerSpeed);
  d.field("topSpeed", &VehicleController::topSpeed);
  d.field("reverseSpeed", &VehicleController::reverseSpeed);
  d.field("allWheelDrive", &VehicleController::allWheelDrive);
  d.field("frontAxle", &VehicleController::frontAxle);
  d.field("rearAxle", &VehicleController::rearAxle);
  d.field("track", &VehicleController::track);
  d.field("wheelHeight", &VehicleController::wheelHeight);
  d.field("wheelRadius", &VehicleController::wheelRadius);
  d.field("suspensionRestLength", &VehicleController::suspensionRestLength);
  d.field("suspensionTravel", &VehicleController::suspensionTravel);
  d.field("suspensionStiffness", &VehicleController::suspensionStiffness);
  d.field("suspensionCompression", &VehicleController::suspensionCompression);
  d.field("suspensionRelaxation", &VehicleController::suspensionRelaxation);
  d.field("wheelFriction", &VehicleController::wheelFriction);
  d.field("rollInfluence", &VehicleController::rollInfluence);
  d.field("impactSpeed", &VehicleController::impactSpeed);
  d.field("dentPerImpact", &VehicleController::dentPerImpact);
  d.field("maxDent", &VehicleController::maxDent);
  d.field("bodyMesh", &VehicleController::bodyMesh);
  d.operation("runDamageRoutine", &VehicleController::runDamageRoutine);
  d.operation("requestRepair", &VehicleController::requestRepair);
}

// --- VehicleWheel ------------------------------------------------------------------

void VehicleWheel::onStarted() {
  rest_ = transform().localRotation();
  restPosition_ = transform().localPosition();
  for (Transform* t = transform().parent(); t && !vehicle_; t = t->parent())
    vehicle_ = t->object().getComponent<VehicleController>();
}

void VehicleWheel::onFrame() {
  const VehicleController* v = vehicle_.get();
  if (!v) return;
  // Rolling forward turns the top of the wheel forward: about the axle's -y (the mesh's
  // own axis, laid along the vehicle's x by its rest pose).
  rolled_ -= glm::degrees(v->speed() / std::max(radius, 0.05f) * time::deltaTime());
  rolled_ = std::fmod(rolled_, 360.0f);
  const float steer = steers ? -v->steeringAngle() : 0.0f;
  transform().setLocalRotation(glm::angleAxis(glm::radians(steer), Vec3(0, 1, 0)) * rest_ *
                               glm::angleAxis(glm::radians(rolled_), Vec3(0, 1, 0)));
  // The raycast suspension chatters from step to step; the wheel follows its average.
  const float a = 1.0f - std::exp(-10.0f * time::deltaTime());
  lift_ += (v->wheelLift(suspension) - lift_) * a;
  transform().setLocalPosition(restPosition_ + Vec3(0, lift_, 0));
}

QUARRY_DESCRIBE(VehicleWheel) {
  d.field("radius", &VehicleWheel::radius);
  d.field("steers", &VehicleWheel::steers);
  d.field("suspension", &VehicleWheel::suspension);
}

// --- TrackTread --------------------------------------------------------------------

void TrackTread::onStarted() {
  for (Transform* t = transform().parent(); t && !vehicle_; t = t->parent())
    vehicle_ = t->object().getComponent<VehicleController>();
  placeBars();
}

void TrackTread::onFrame() {
  const VehicleController* v = vehicle_.get();
  if (!v) return;
  // Turning, the track on the outside of the turn runs faster than the one inside.
  const Transform& machine = v->transform();
  const float side =
      (glm::inverse(machine.rotation()) * (transform().position() - machine.position())).x;
  float yawRate = 0.0f;
  if (const auto* body = v->object().getComponent<Rigidbody>()) yawRate = body->angularVelocity().y;
  travelled_ += (v->speed() - yawRate * side) * time::deltaTime();
  placeBars();
}

void TrackTread::placeBars() {
  const Transform& t = transform();
  const int n = t.childCount();
  const float straight = std::max(length, 0.0f), r = std::max(radius, 0.01f);
  const float arc = glm::pi<float>() * r, loop = 2.0f * (straight + arc);
  for (int i = 0; i < n; ++i) {
    // Along the loop from the top's rear end: forwards over the top, down round the front,
    // backwards under the bottom, up round the rear.
    float s = std::fmod(loop * static_cast<float>(i) / static_cast<float>(n) + travelled_, loop);
    if (s < 0.0f) s += loop;
    Vec2 yz;
    float tilt;
    if (s < straight) {
      yz = {r, -0.5f * straight + s};
      tilt = 0.0f;
    } else if (s < straight + arc) {
      tilt = (s - straight) / r;
      yz = {r * std::cos(tilt), 0.5f * straight + r * std::sin(tilt)};
    } else if (s < 2.0f * straight + arc) {
      yz = {-r, 0.5f * straight - (s - straight - arc)};
      tilt = glm::pi<float>();
    } else {
      const float a = (s - 2.0f * straight - arc) / r;
      yz = {-r * std::cos(a), -0.5f * straight - r * std::sin(a)};
      tilt = glm::pi<float>() + a;
    }
    Transform& bar = t.child(i);
    bar.setLocalPosition({0.0f, yz.x, yz.y});
    // The bar's up faces out of the loop.
    bar.setLocalRotation(glm::angleAxis(tilt, Vec3(1, 0, 0)));
  }
}

// --- RamAim ------------------------------------------------------------------------

void RamAim::onLateFrame() {
  const Transform* other = target.get();
  if (!other) return;
  Transform& self = transform();
  const Vec3 towards = other->position() - self.position();
  const float length = glm::length(towards);
  if (length < 1e-5f) return;
  // The pin's direction in the frame of the part that carries this half.
  const Quat parent = self.parent() ? self.parent()->rotation() : Quat{1.0f, 0.0f, 0.0f, 0.0f};
  const Vec3 local = glm::inverse(parent) * (towards / length);
  // The shortest turn taking +y to it (about x when it points straight down).
  const float c = local.y;
  if (c < -0.99999f) {
    self.setLocalRotation(glm::angleAxis(glm::pi<float>(), Vec3{1.0f, 0.0f, 0.0f}));
    return;
  }
  const Vec3 axis = glm::cross(Vec3{0.0f, 1.0f, 0.0f}, local);
  const float s = std::sqrt(2.0f * (1.0f + c));
  self.setLocalRotation(glm::normalize(Quat{0.5f * s, axis.x / s, axis.y / s, axis.z / s}));
}

QUARRY_DESCRIBE(RamAim) {
  d.field("target", &RamAim::target);
}

QUARRY_DESCRIBE(TrackTread) {
  d.field("length", &TrackTread::length);
  d.field("radius", &TrackTread::radius);
}

// --- AIDrivingController -----------------------------------------------------------

void AIDrivingController::onPhysicsStep() {
  input_ = {};
  const int n = static_cast<int>(waypoints.size());
  if (finished_ || n == 0) {
    input_.brake = 1.0f;
    return;
  }
  const Transform& me = transform();
  const Vec3 pos = me.position();
  // Skip waypoints that are gone or already reached.
  for (int tries = 0; tries < n; ++tries) {
    const Transform* wp = waypoints[static_cast<std::size_t>(current_)].get();
    if (wp) {
      Vec3 to = wp->position() - pos;
      to.y = 0.0f;
      if (glm::length(to) > arriveRadius) break;
      ++passed_;
    }
    if (current_ + 1 >= n && !loop) {
      finished_ = true;
      input_.brake = 1.0f;
      return;
    }
    current_ = (current_ + 1) % n;
  }
  const Transform* wp = waypoints[static_cast<std::size_t>(current_)].get();
  if (!wp) return;
  Vec3 to = wp->position() - pos;
  to.y = 0.0f;
  const Quat rot = me.rotation();
  const Vec3 forward = rot * Vec3(0, 0, 1), right = rot * Vec3(-1, 0, 0);
  const float angle = std::atan2(glm::dot(to, right), glm::dot(to, forward));
  const auto* vc = object().getComponent<VehicleController>();
  const float lock = glm::radians(vc ? std::max(vc->maxSteerAngle, 1.0f) : 30.0f);
  input_.steering = std::clamp(angle / lock, -1.0f, 1.0f);
  // Slow down for sharp turns; hold the speed with a simple proportional throttle.
  const float wanted = targetSpeed * (std::abs(angle) > 0.8f ? 0.5f : 1.0f);
  const float speed = vc ? vc->speed() : 0.0f;
  input_.throttle = std::clamp((wanted - speed) * 0.5f, -1.0f, 1.0f);
}

QUARRY_DESCRIBE(AIDrivingController) {
  d.field("waypoints", &AIDrivingController::waypoints);
  d.field("targetSpeed", &AIDrivingController::targetSpeed);
  d.field("loop", &AIDrivingController::loop);
  d.field("arriveRadius", &AIDrivingController::arriveRadius);
}

// --- WorkSite ------------------------------------------------------------------------

namespace {
/// Every work site of the run, in the order they were enabled.
struct WorkSites {
  std::vector<Ref<WorkSite>> all;
};
}  // namespace

void WorkSite::onEnabled() {
  auto& all = object().world().service<WorkSites>().all;
  std::erase_if(all, [](const Ref<WorkSite>& r) { return !r; });
  if (std::find(all.begin(), all.end(), Ref<WorkSite>(this)) == all.end()) all.emplace_back(this);
}

namespace {
/// The site the tool at `tool` on a machine going along `ahead` (flat) turns to: the
/// nearest within its reach, those ahead of the tool before those beside or behind it.
const WorkSite* nearestSite(World& world, Vec3 tool, Vec3 ahead) {
  const WorkSite* best = nullptr;
  float bestCost = 0.0f;
  for (const auto& r : world.service<WorkSites>().all) {
    const WorkSite* s = r.get();
    if (!s || !s->isActiveAndEnabled()) continue;
    const Vec3 to = s->transform().position() - tool;
    const float d = glm::length(to);
    if (d > s->reach) continue;
    // Ahead counts as it is, beside twice, behind three times: the stone the machine
    // drives at before the one it has passed.
    Vec3 f = to;
    f.y = 0.0f;
    const float cosine = glm::length(f) > 0.5f ? glm::dot(glm::normalize(f), ahead) : 1.0f;
    const float cost = d * (2.0f - cosine);
    if (!best || cost < bestCost) {
      best = s;
      bestCost = cost;
    }
  }
  return best;
}
}  // namespace

QUARRY_DESCRIBE(WorkSite) {
  d.field("radius", &WorkSite::radius);
  d.field("reach", &WorkSite::reach);
}

// --- FollowCamera ------------------------------------------------------------------

namespace {
/// A rotation whose +z axis points along `dir`, +y as close to up as it can be.
Quat lookAlong(Vec3 dir) {
  const float len = glm::length(dir);
  if (len < 1e-5f) return Quat(1, 0, 0, 0);
  const Vec3 z = dir / len;
  Vec3 x = glm::cross(Vec3(0, 1, 0), z);
  if (glm::length(x) < 1e-5f) x = Vec3(1, 0, 0);
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::quat_cast(glm::mat3(x, y, z));
}

Vec3 flat(Vec3 v) {
  v.y = 0.0f;
  return glm::length(v) > 1e-4f ? glm::normalize(v) : Vec3(0, 0, 1);
}

/// The WorkPoint on `root` or below it (the first in child order), or nullptr.
const WorkPoint* workPointOf(const SceneObject& root) {
  if (const auto* w = root.getComponent<WorkPoint>(); w && root.activeInHierarchy()) return w;
  for (int i = 0; i < root.transform().childCount(); ++i)
    if (const WorkPoint* w = workPointOf(root.transform().child(i).object())) return w;
  return nullptr;
}

}  // namespace

void FollowCamera::setView(View v) {
  view_ = v;
  autoWork_ = false;
}

void FollowCamera::NextView() {
  setView(view_ == View::Follow ? View::Work : view_ == View::Work ? View::Orbit : View::Follow);
  if (view_ == View::Orbit) {
    // Start the orbit where the camera is now, so the switch does not jump.
    if (const SceneObject* t = target()) {
      const Vec3 back = flat(t->transform().rotation() * Vec3(0, 0, -1));
      const Vec3 now = flat(transform().position() - t->transform().position());
      yaw_ = glm::degrees(std::atan2(glm::cross(back, now).y, glm::dot(back, now)));
    }
  }
}

float FollowCamera::coveredRight() const {
  float left = ui::kCanvasWidth;
  for (const auto& p : workPanels)
    if (const SceneObject* o = p.get(); o && o->activeInHierarchy())
      if (const auto r = ui::layoutOf(*o); r && r->max.x > 0.9f * ui::kCanvasWidth)
        left = std::min(left, r->min.x);
  return std::clamp(1.0f - left / ui::kCanvasWidth, 0.0f, 1.0f);
}

bool FollowCamera::framingWork() const {
  for (const auto& p : workPanels)
    if (const SceneObject* o = p.get(); o && o->activeInHierarchy()) return true;
  return false;
}

void FollowCamera::orbit(float yawDeg, float pitchDeg, float zoom) {
  yaw_ = std::remainder(yaw_ + yawDeg, 360.0f);
  pitch_ = std::clamp(pitch_ + pitchDeg, 5.0f, 80.0f);
  zoom_ = std::clamp(zoom_ * std::pow(0.88f, zoom), 0.45f, 2.5f);
}

Vec3 FollowCamera::wanted(const Transform& t, Vec3& look) const {
  const Vec3 up(0, 1, 0);
  const Vec3 at = t.position();
  const Vec3 ahead = flat(t.rotation() * Vec3(0, 0, 1));
  const Vec3 right = glm::cross(ahead, up);  // the vehicle's -x
  const WorkPoint* wp = workPointOf(t.object());
  const bool work = framingWork() && wp;
  switch (view_) {
    case View::Work:
      if (wp) {
        // Beside the tool on the boom's side, a little behind and above it, looking between
        // the tool and the material it is about to work; with none in reach, at the way
        // ahead of the tool. A site coming into reach draws the picture over gradually.
        const Vec3 tool = wp->transform().position();
        Vec3 focus = tool + ahead * 2.5f;
        float spread = 2.0f;
        // The material it is about to work lies the way it goes: backing away from a
        // truck it has just filled, that is the stone behind it.
        const auto* drive = t.object().getComponent<VehicleController>();
        const Vec3 going = drive && drive->speed() < -0.5f ? -ahead : ahead;
        if (const WorkSite* site = nearestSite(object().world(), tool, going)) {
          const Vec3 at = site->transform().position();
          const float w = std::clamp((site->reach - glm::distance(tool, at)) / 6.0f, 0.0f, 1.0f);
          focus = glm::mix(focus, glm::mix(tool, at, 0.5f), w);
          spread = glm::mix(spread, 0.5f * glm::distance(tool, at) + site->radius, w);
        }
        // A panel over the screen's right leaves a narrower picture: stand back to fit it.
        const float d =
            (6.0f + wp->radius * 1.5f + spread) * zoom_ / (1.0f - 0.8f * coveredRight());
        look = focus - up * 0.2f;
        return focus + right * (0.6f * d) - ahead * (0.55f * d) + up * (0.5f * d);
      }
      break;
    case View::Orbit: {
      // With an arm panel up it circles the machine and its tool together.
      look = work ? glm::mix(at + up * lookHeight, wp->transform().position(), 0.5f)
                  : at + up * lookHeight;
      const float a = glm::radians(yaw_), p = glm::radians(pitch_);
      const Vec3 back = -ahead;
      const Vec3 side = std::sin(a) * glm::cross(up, back) + std::cos(a) * back;
      const float d = distance * 1.2f * zoom_;
      return look + (side * std::cos(p) + up * std::sin(p)) * d;
    }
    case View::Follow:
      break;
  }
  if (work) {
    // Higher, further back and out to the cab's side, looking between the machine and its
    // tool: over the house, and at the arm from the side, so that neither the house nor
    // the boom hides the tool.
    look = glm::mix(at + up * lookHeight, wp->transform().position(), 0.6f);
    return at - ahead * (distance * 1.05f * zoom_) - right * (6.0f * zoom_) +
           up * ((height + 6.0f) * zoom_);
  }
  look = at + up * lookHeight;
  return at - ahead * (distance * zoom_) + up * (height * zoom_);
}

Vec3 FollowCamera::castFrom(Vec3 from, Vec3 to) const {
  BulletPhysics* physics = BulletPhysics::of(object().world());
  if (!physics) return to;
  const btCollisionObject* own = nullptr;
  if (const SceneObject* t = target())
    if (const auto* rb = t->getComponent<Rigidbody>()) own = physics->bodyInWorld(*rb);
  const Vec3 dir = to - from;
  const float len = glm::length(dir);
  if (len < 1e-3f) return to;
  // Cast a little past the camera, so that it also keeps its clearance in front of a wall.
  // The machine's own parts (its hull, its tool, the stone its bucket carries) never stop
  // it: the ray goes on past them.
  const Vec3 unit = dir / len;
  const Vec3 end = to + unit * clearance;
  const SceneObject* machine = target();
  Vec3 start = from;
  const btCollisionObject* ignore = own;
  for (int tries = 0; tries < 4; ++tries) {
    BulletPhysics::RayHit hit;
    if (!physics->rayTest(start, end, hit, ignore)) return to;
    const SceneObject* o = physics->objectOf(hit.object);
    if (!(machine && o && o->transform().isUnder(machine->transform()))) {
      const float keep = std::max(0.0f, glm::dot(hit.point - from, unit) - clearance);
      return from + unit * std::min(keep, len);
    }
    start = hit.point + unit * 0.02f;
    ignore = hit.object;
  }
  return to;
}

void FollowCamera::onLateFrame() {
  InputState& in = object().world().service<InputState>();
  if (in.viewPressed) NextView();
  const Vec2 drag = UiSystem::current().takeViewDrag();
  const bool stick = !framingWork() && (std::abs(in.lookX) > 0.01f || std::abs(in.lookY) > 0.01f);
  if ((drag != Vec2(0.0f) || stick) && view_ != View::Orbit) {
    while (view_ != View::Orbit) NextView();
  }
  const float dt = time::unscaledDeltaTime();
  orbit(-drag.x * 0.35f + (stick ? in.lookX * 120.0f * dt : 0.0f),
        -drag.y * 0.25f + (stick ? in.lookY * 80.0f * dt : 0.0f), in.zoomSteps);
  // An arm panel coming up in the follow view turns to the work; going away turns back.
  const bool framing = framingWork();
  if (framing && !wasFraming_ && view_ == View::Follow) {
    view_ = View::Work;
    autoWork_ = true;
  } else if (!framing && wasFraming_ && autoWork_ && view_ == View::Work) {
    setView(View::Follow);
  }
  wasFraming_ = framing;

  SceneObject* t = target();
  if (!t) return;
  // With nothing drawn the picture needs no placing; when drawing starts it begins afresh.
  if (!object().world().drawn()) {
    placed_ = false;
    return;
  }
  Vec3 look;
  const Vec3 goal = wanted(t->transform(), look);
  Transform& me = transform();
  Vec3 pos = goal;
  if (placed_) {
    const float a = 1.0f - std::exp(-std::max(smoothing, 0.0f) * time::deltaTime());
    pos = glm::mix(me.position(), goal, a);
    look = glm::mix(look_, look, a);
  }
  placed_ = true;
  look_ = look;
  Vec3 clear = castFrom(look, pos);
  // Framing the work, it also keeps a clear line to the tool: a cave wall or roof between
  // them draws the camera in along that line.
  const WorkPoint* tool = workPointOf(*t);
  const bool framesTool = tool && (view_ == View::Work || framingWork());
  if (framesTool) clear = castFrom(tool->transform().position(), clear);
  // Where a wall or a roof keeps the camera nearer than it wants to be, the wide picture
  // no longer fits: it turns from the point it frames towards the tool, which it must keep.
  Vec3 eye = look;
  if (framesTool) {
    if (const float want = glm::distance(pos, look); want > 1e-3f)
      eye = glm::mix(tool->transform().position(), look,
                     std::min(glm::distance(clear, look) / want, 1.0f));
  }
  // What the panels leave uncovered is centred on a screen x of -covered (normalized):
  // turn right by the angle under which that x is seen.
  const Camera* lens = object().getComponent<Camera>();
  const float halfHeight = std::tan(glm::radians(lens ? lens->fieldOfView : 60.0f) * 0.5f);
  const float aspect = ui::kCanvasWidth / ui::kCanvasHeight;
  const float turn = std::atan(coveredRight() * halfHeight * aspect);
  turn_ +=
      (turn - turn_) * (1.0f - std::exp(-std::max(smoothing, 0.0f) * time::unscaledDeltaTime()));
  me.setPosition(clear);
  me.setRotation(glm::angleAxis(-turn_, Vec3(0, 1, 0)) * lookAlong(eye - clear));
}

void CameraSwitch::NextView() {
  for (SceneObject* o : object().world().objects())
    if (o->activeInHierarchy())
      if (FollowCamera* c = o->getComponent<FollowCamera>(); c && c->enabled())
        return c->NextView();
}

QUARRY_DESCRIBE(CameraSwitch) {
  d.operation("NextView", &CameraSwitch::NextView);
}

QUARRY_DESCRIBE(WorkPoint) {
  d.field("radius", &WorkPoint::radius);
}

QUARRY_DESCRIBE(FollowCamera) {
  d.field("distance", &FollowCamera::distance);
  d.field("height", &FollowCamera::height);
  d.field("lookHeight", &FollowCamera::lookHeight);
  d.field("smoothing", &FollowCamera::smoothing);
  d.field("clearance", &FollowCamera::clearance);
  d.field("workPanels", &FollowCamera::workPanels);
  d.operation("NextView", &FollowCamera::NextView);
  d.field("target", &FollowCamera::target_);
}

}  // namespace quarry
