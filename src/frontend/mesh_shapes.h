// SPDX-License-Identifier: MIT
#pragma once
// Unit geometry of the primitive shapes MeshRenderer names, centred on the origin and
// fitting a 1 x 1 x 1 box (round shapes and the gem have their axis along y). Capsules are drawn
// as a cylinder and two spheres, placed per mesh so that their caps stay round.

#include <cstdint>
#include <vector>

#include "platform/engine.h"

namespace quarry::frontend {

struct ShapeVertex {
  float px, py, pz;
  float nx, ny, nz;
};

struct ShapeGeometry {
  std::vector<ShapeVertex> vertices;
  std::vector<std::uint32_t> indices;
};

ShapeGeometry makeBox();
ShapeGeometry makeSphere(int rings = 6, int segments = 10);
ShapeGeometry makeCylinder(int segments = 12);
ShapeGeometry makeCone(int segments = 10);
ShapeGeometry makePlane();
/// A cut gem: a flat table on top, a crown of facets down to the girdle, a pavilion of
/// facets down to a point; every facet keeps its own normal, so that it catches the light.
ShapeGeometry makeGem(int segments = 8);

/// Puts each triangle's corners anticlockwise as seen from the side its corners' normals
/// face (the outside of a closed shape), so that back faces can be left out.
void windOutwards(ShapeGeometry& g);
/// The shape is closed: from outside only its front faces are seen (the plane is open).
bool closedShape(MeshRenderer::Shape s);

/// How many shapes MeshRenderer names (the largest Shape value + 1).
constexpr int kShapeCount = 7;

/// One piece to draw: a unit shape and its model matrix.
struct ShapePart {
  MeshRenderer::Shape shape;
  Mat4 model;
};

/// The unit shapes and matrices that draw `mesh` on an object whose world matrix is
/// `world` (one part, or three for a capsule). Appends to `out`.
void partsOf(const MeshRenderer& mesh, const Mat4& world, std::vector<ShapePart>& out);

}  // namespace quarry::frontend
