// The on-screen driving controls and the player's combined driving axes.

#include "runtime/vehicle/mobile_driving_controls.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/input_state.h"
#include "runtime/core/world.h"

namespace quarry {

namespace {
/// Every set of controls of the run, in the order they were enabled.
struct ControlsRegistry {
  std::vector<Ref<MobileDrivingControls>> all;
};

// The chosen set counts even before its root is shown (a change of scheme applies at
// once); the other set is never read.
bool held(const Ref<Button>& b) {
  const Button* p = b.get();
  return p && p->enabled() && p->isHeld();
}

float larger(float a, float b) {
  return std::abs(b) > std::abs(a) ? b : a;
}
}  // namespace

bool MobileDrivingControls::steeringWheelChosen() {
  const VehicleSettings* s = VehicleSettings::instance();
  return s && s->mobileControllerType == 2;
}

DrivingInput MobileDrivingControls::read() const {
  DrivingInput in;
  if (steeringWheelChosen()) {
    if (const Slider* wheel = steeringWheel.get(); wheel && wheel->enabled())
      in.steering = std::clamp(wheel->normalizedValue() * 2.0f - 1.0f, -1.0f, 1.0f);
    in.throttle = (held(gasPedal) ? 1.0f : 0.0f) - (held(brakePedal) ? 1.0f : 0.0f);
  } else {
    in.steering = (held(right) ? 1.0f : 0.0f) - (held(left) ? 1.0f : 0.0f);
    in.throttle = (held(accelerate) ? 1.0f : 0.0f) - (held(brake) ? 1.0f : 0.0f);
  }
  return in;
}

void MobileDrivingControls::showChosenSet() {
  const bool wheel = steeringWheelChosen();
  if (SceneObject* t = touchControls.get()) t->setActive(!wheel);
  if (SceneObject* s = steeringControls.get()) s->setActive(wheel);
}

void MobileDrivingControls::onFrame() {
  showChosenSet();
  recentreWheel();
}

// Unscaled: a paused game's wheel still lets go.
void MobileDrivingControls::recentreWheel() {
  Slider* wheel = steeringWheel.get();
  const Button* grip = wheelGrip.get();
  if (!wheel || !grip || grip->isHeld()) return;
  const float centre = 0.5f * (wheel->minValue() + wheel->maxValue());
  const float step =
      wheelReturnSpeed * 0.5f * (wheel->maxValue() - wheel->minValue()) * time::unscaledDeltaTime();
  const float v = wheel->value();
  if (v != centre)
    wheel->setValue(v > centre ? std::max(centre, v - step) : std::min(centre, v + step));
}

void MobileDrivingControls::onEnabled() {
  auto& reg = object().world().service<ControlsRegistry>().all;
  std::erase_if(reg, [](const Ref<MobileDrivingControls>& r) { return !r; });
  if (std::find(reg.begin(), reg.end(), Ref<MobileDrivingControls>(this)) == reg.end())
    reg.emplace_back(this);
  showChosenSet();
}

MobileDrivingControls* MobileDrivingControls::current() {
  World* w = World::current();
  if (!w) return nullptr;
  for (const auto& r : w->service<ControlsRegistry>().all)
    if (MobileDrivingControls* c = r.get(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

DrivingInput playerDrivingInput(World& world) {
  const InputState& keys = world.service<InputState>();
  DrivingInput in{std::clamp(keys.throttle, -1.0f, 1.0f), std::clamp(keys.steering, -1.0f, 1.0f),
                  std::clamp(keys.brake, 0.0f, 1.0f)};
  if (const MobileDrivingControls* c = MobileDrivingControls::current()) {
    const DrivingInput touch = c->read();
    in.throttle = larger(in.throttle, touch.throttle);
    in.steering = larger(in.steering, touch.steering);
    in.brake = std::max(in.brake, touch.brake);
  }
  return in;
}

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
  d.field("wheelGrip", &MobileDrivingControls::wheelGrip);
  d.field("wheelReturnSpeed", &MobileDrivingControls::wheelReturnSpeed);
}

}  // namespace quarry
