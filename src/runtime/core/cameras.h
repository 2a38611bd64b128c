// SPDX-License-Identifier: MIT
#pragma once
// The cameras of a world, kept as they come so that the one showing it is found without
// looking at every object (the renderer and the sounds ask every frame).

#include <vector>

#include "platform/engine.h"

namespace quarry {

/// The cameras that were ever active in a world (a World service); destroyed ones read as
/// empty.
struct CameraList {
  std::vector<Ref<Camera>> cameras;
};

/// The enabled camera on an active object with the highest priority (among equals the one
/// made first), or nullptr.
Camera* activeCamera(World& world);

}  // namespace quarry
