// The vehicle package's components and its shared settings object.

#include "platform/vehicle.h"
#include "runtime/core/world.h"

namespace quarry {

VehicleSettings* VehicleSettings::instance() {
  World* w = World::current();
  return w ? &w->service<VehicleSettings>() : nullptr;
}

void VehicleController::runDamageRoutine() {
  if (!repairRequested_) return;
  repairRequested_ = false;
  damage_ = 0.0f;
}

QUARRY_DESCRIBE(VehicleController) {}

QUARRY_DESCRIBE(AIDrivingController) {
  d.field("waypoints", &AIDrivingController::waypoints);
  d.field("targetSpeed", &AIDrivingController::targetSpeed);
  d.field("loop", &AIDrivingController::loop);
}

QUARRY_DESCRIBE(FollowCamera) {
  d.field("distance", &FollowCamera::distance);
  d.field("height", &FollowCamera::height);
}

}  // namespace quarry
