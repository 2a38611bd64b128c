#pragma once
// What the renderer draws: primitive meshes with flat colours, and cameras.

#include <string>

#include "platform/engine/object.h"

namespace quarry {

class MeshRenderer : public Component {
  QUARRY_COMPONENT(MeshRenderer)
 public:
  enum class Shape { Box = 0, Sphere = 1, Cylinder = 2, Capsule = 3, Cone = 4, Plane = 5 };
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

}  // namespace quarry
