// SPDX-License-Identifier: MIT
#pragma once
// Vectors, rotations and colours as the game sees them.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace quarry {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, each channel 0..1.
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  bool operator==(const Color&) const = default;
};

/// Rotation from Euler angles in degrees, applied about z, then x, then y.
Quat eulerDegrees(Vec3 degrees);
/// Euler angles in degrees (inverse of eulerDegrees, each in (-180, 180]).
Vec3 toEulerDegrees(Quat q);

}  // namespace quarry
