// SPDX-License-Identifier: MIT
// The on-screen driving controls and the player's combined driving axes.

#include "runtime/vehicle/mobile_driving_controls.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/core/input_state.h"
#include "runtime/core/world.h"
#include "runtime/ui/ui_layout.h"
#include "runtime/ui/ui_system.h"

namespace quarry {

namespace {
/// Every set of controls of the run, in the order they were enabled.
struct ControlsRegistry {
  // Stale refs are swept out only when a set is enabled, so a reader must expect null entries in
  // between.
  std::vector<Ref<MobileDrivingControls>> all;
};

// The chosen set counts even before its root is shown (a change of scheme applies at
// once); the other set is never read.
bool held(const Ref<Button>& b) {
  const Button* p = b.get();
  return p && p->enabled() && p->isHeld();
}

constexpr float kPi = 3.14159265f;

// Compares magnitudes but returns the signed value: 0.4 against -1 gives -1. A tie keeps `a`, so 1
// against -1 gives 1 and the two do not cancel out.
float larger(float a, float b) {
  return std::abs(b) > std::abs(a) ? b : a;
}
}  // namespace

bool MobileDrivingControls::steeringWheelChosen() {
  const VehicleSettings* s = VehicleSettings::instance();
  // With no current world there are no settings, and the touch buttons are the choice.
  return s && s->mobileControllerType == 2;
}

DrivingInput MobileDrivingControls::read() const {
  DrivingInput in;
  if (steeringWheelChosen()) {
    // The turn counts whether or not the wheel is held, so steering fades out while it springs
    // back.
    if (const Button* wheel = steeringWheel.get(); wheel && wheel->enabled()) in.steering = turn_;
    // Both pedals held give 0. Neither scheme writes `in.brake`: braking is asked for through
    // negative throttle.
    in.throttle = (held(gasPedal) ? 1.0f : 0.0f) - (held(brakePedal) ? 1.0f : 0.0f);
  } else {
    in.steering = (held(right) ? 1.0f : 0.0f) - (held(left) ? 1.0f : 0.0f);
    in.throttle = (held(accelerate) ? 1.0f : 0.0f) - (held(brake) ? 1.0f : 0.0f);
  }
  return in;
}

void MobileDrivingControls::setWheelTurn(float turn) {
  // The grab is left alone, so with no finger on the wheel the next turnWheel() starts bringing
  // this value back to 0.
  turn_ = std::clamp(turn, -1.0f, 1.0f);
  showTurn();
}

void MobileDrivingControls::showChosenSet() {
  const bool wheel = steeringWheelChosen();
  if (SceneObject* t = touchControls.get()) t->setActive(!wheel);
  if (SceneObject* s = steeringControls.get()) s->setActive(wheel);
}

void MobileDrivingControls::onFrame() {
  showChosenSet();
  // Runs under either scheme, so a wheel left turned still returns to centre after a switch to the
  // buttons.
  turnWheel();
}

void MobileDrivingControls::turnWheel() {
  Button* wheel = steeringWheel.get();
  if (!wheel) return;
  const std::optional<Vec2> finger =
      wheel->isHeld() ? UiSystem::current().heldAt(*wheel) : std::nullopt;
  const ui::Rect r = finger ? ui::rectOf(wheel->object()) : ui::Rect{};
  const Vec2 d = finger ? *finger - r.center() : Vec2(0.0f);
  // Near the hub the angle says nothing: the wheel waits for the finger to move out.
  if (finger && glm::length(d) > 0.12f * std::min(r.size().x, r.size().y)) {
    const float angle = std::atan2(d.y, d.x);  // canvas y up: counter-clockwise
    // The first frame of a grab only records the angle, so the wheel does not jump to the finger.
    if (grabbed_) {
      float step = angle - grabAngle_;
      // atan2 wraps at half a turn: going from 3.1 to -3.1 reads as -6.2, which this corrects to
      // about +0.08.
      if (step > kPi) step -= 2.0f * kPi;
      if (step < -kPi) step += 2.0f * kPi;
      // Clockwise turns right.
      turn_ = std::clamp(turn_ - step / glm::radians(wheelLockDegrees), -1.0f, 1.0f);
    }
    grabbed_ = true;
    // Stored even when the turn is clamped, so reversing the finger past full lock takes effect at
    // once.
    grabAngle_ = angle;
  } else if (!finger) {
    // Unscaled: a paused game's wheel still lets go.
    grabbed_ = false;
    const float step = wheelReturnSpeed * time::unscaledDeltaTime();
    // Stopping at 0 prevents overshoot: a turn of 0.03 with a step of 0.05 ends at 0, not -0.02.
    turn_ = turn_ > 0.0f ? std::max(0.0f, turn_ - step) : std::min(0.0f, turn_ + step);
  }
  showTurn();
}

void MobileDrivingControls::showTurn() {
  if (Button* wheel = steeringWheel.get())
    if (Image* image = wheel->object().getComponent<Image>())
      image->rotation = turn_ * wheelLockDegrees;
}

void MobileDrivingControls::onEnabled() {
  auto& reg = object().world().service<ControlsRegistry>().all;
  std::erase_if(reg, [](const Ref<MobileDrivingControls>& r) { return !r; });
  // Enabling again adds no duplicate and keeps the old place, which decides who wins in current().
  if (std::find(reg.begin(), reg.end(), Ref<MobileDrivingControls>(this)) == reg.end())
    reg.emplace_back(this);
  showChosenSet();
}

MobileDrivingControls* MobileDrivingControls::current() {
  World* w = World::current();
  if (!w) return nullptr;
  // Disabled sets stay registered and are passed over, so a later one takes over until the earlier
  // is active again.
  for (const auto& r : w->service<ControlsRegistry>().all)
    if (MobileDrivingControls* c = r.get(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

DrivingInput playerDrivingInput(World& world) {
  const InputState& keys = world.service<InputState>();
  DrivingInput in{std::clamp(keys.throttle, -1.0f, 1.0f), std::clamp(keys.steering, -1.0f, 1.0f),
                  std::clamp(keys.brake, 0.0f, 1.0f)};
  if (const MobileDrivingControls* c = MobileDrivingControls::current()) {
    // Under a panel the player must answer a finger could not drive: nor do the keys.
    const SceneObject* set =
        (MobileDrivingControls::steeringWheelChosen() ? c->steeringControls : c->touchControls)
            .get();
    // Must come before the merge: it clears only the keyboard and gamepad axes, and the touch axes
    // are still added below.
    if (set && ui::modalOver(world, *set)) in = {};
    const DrivingInput touch = c->read();
    in.throttle = larger(in.throttle, touch.throttle);
    in.steering = larger(in.steering, touch.steering);
    // The brake runs from 0 to 1 without a sign, so a plain maximum does.
    in.brake = std::max(in.brake, touch.brake);
  }
  return in;
}

// The turn and grab state are not described here; they belong to the running wheel.
QUARRY_DESCRIBE(MobileDrivingControls) {
  d.field("touchControls", &MobileDrivingControls::touchControls);
  d.field("left", &MobileDrivingControls::left);
  d.field("right", &MobileDrivingControls::right);
  d.field("accelerate", &MobileDrivingControls::accelerate);
  d.field("brake", &MobileDrivingControls::brake);
  d.field("steeringControls", &MobileDrivingControls::steeringControls);
  d.field("steeringWheel", &MobileDrivingControls::steeringWheel);
  d.field("gasPedal", &MobileDrivingControls::gasPedal);
  d.field("brakePedal", &MobileDrivingControls::brakePedal);
  d.field("wheelLockDegrees", &MobileDrivingControls::wheelLockDegrees);
  d.field("wheelReturnSpeed", &MobileDrivingControls::wheelReturnSpeed);
}

}  // namespace quarry
