// SPDX-License-Identifier: MIT
#pragma once
// What the renderer draws: primitive meshes with flat colours, and cameras.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace quarry {

class MeshRenderer : public Component {
  QUARRY_COMPONENT(MeshRenderer)
 public:
  /// Gem: a cut diamond (a table, a crown and a pavilion of flat facets).
  enum class Shape { Box = 0, Sphere = 1, Cylinder = 2, Capsule = 3, Cone = 4, Plane = 5, Gem = 6 };
  Shape shape = Shape::Box;
  Vec3 size{1.0f};    ///< extents along x, y, z (diameter for round shapes)
  Vec3 offset{0.0f};  ///< local offset from the object's origin
  Color color;
  bool emissive = false;  ///< drawn unlit (zones, glow)
  /// Scenery detail: 0 always drawn, 1 left out at the low quality preset, 2 drawn at the
  /// high preset only.
  int detail = 0;
};

/// A view into the scene; the renderer draws from the active camera of highest priority.
class Camera : public Component {
  QUARRY_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;  ///< vertical, degrees
  float nearClip = 0.3f;
  float farClip = 3000.0f;
  int priority = 0;
};

/// Flies its object (a camera) through the poses of `shots` in order over `duration`
/// seconds of game time from its start, easing in and out, and holds the last pose.
class CameraFlight : public Component {
  QUARRY_COMPONENT(CameraFlight)
 public:
  std::vector<Ref<Transform>> shots;  ///< the poses to pass through (position and rotation)
  float duration = 10.0f;             ///< s of game time for the whole flight

  /// 0 at the start, 1 at the last shot.
  float progress() const { return duration > 0.0f ? std::min(elapsed_ / duration, 1.0f) : 1.0f; }
  void onStarted() override;
  void onLateFrame() override;

 private:
  float elapsed_ = 0.0f;
};

/// A thrown piece (debris, a chip of a cut stone): flies from its pose at the start with
/// `velocity` (m/s, in its parent's frame at the start), falls under `gravity`, tumbles by
/// `spin` (degrees a second about its own axes) and comes to rest at `groundHeight` (world y).
class Ballistic : public Component {
  QUARRY_COMPONENT(Ballistic)
 public:
  Vec3 velocity{0.0f};
  float gravity = 9.81f;
  Vec3 spin{0.0f};
  float groundHeight = 0.0f;

  bool resting() const { return resting_; }
  void onStarted() override;
  void onFrame() override;

 private:
  Vec3 worldVelocity_{0.0f};
  bool resting_ = false;
};

}  // namespace quarry
