// SPDX-License-Identifier: MIT
#pragma once
// What a MeshRenderer draws, as triangles, for tests that ask what a machine's parts cover
// and how low they reach.

#include <cstdint>
#include <vector>

#include "platform/engine.h"

namespace quarry::test {

/// The triangles a MeshRenderer draws, in its object's frame: a shape's box (`offset`,
/// `size`), or its model's node with what is under it (the node's own transform left out,
/// as the renderer draws it), read from the game's assets once. Empty when the model does
/// not read.
struct DrawnMesh {
  std::vector<Vec3> points;
  std::vector<std::uint32_t> triangles;  ///< three indices into points each

  /// Whether the segment from `a` to `b` (in the object's frame) meets a triangle.
  bool crossedBy(Vec3 a, Vec3 b) const;
};
const DrawnMesh& drawnMesh(const MeshRenderer& mesh);

}  // namespace quarry::test
