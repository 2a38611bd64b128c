// SPDX-License-Identifier: MIT
#include "frontend/mesh_shapes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace quarry::frontend {

namespace {
constexpr float kPi = 3.14159265358979f;

// The corners go round the edge in order and the face is split along a to c. The order of the
// indices follows the caller's, regardless of n.
void quad(ShapeGeometry& g, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const auto base = static_cast<std::uint32_t>(g.vertices.size());
  for (Vec3 p : {a, b, c, d}) g.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
  g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

/// A flat triangle, its normal facing away from `inside`.
void facet(ShapeGeometry& g, Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
  // The corners must not lie on one line, since the cross product would be zero and could not be
  // normalized. Only the normal is flipped, not the corner order, so some facets stay wound
  // inwards until windOutwards.
  Vec3 n = glm::normalize(glm::cross(b - a, c - a));
  if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) n = -n;
  const auto base = static_cast<std::uint32_t>(g.vertices.size());
  for (Vec3 p : {a, b, c}) g.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
  g.indices.insert(g.indices.end(), {base, base + 1, base + 2});
}

/// A flat disc at height y facing up (+1) or down (-1).
void disc(ShapeGeometry& g, float y, float facing, int segments) {
  // The rim has one vertex more than segments, the last repeating the first, so k + 1 needs no
  // wrap-around: 12 segments give 14 vertices and 12 triangles.
  const auto centre = static_cast<std::uint32_t>(g.vertices.size());
  g.vertices.push_back({0, y, 0, 0, facing, 0});
  for (int i = 0; i <= segments; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    g.vertices.push_back({0.5f * std::cos(a), y, 0.5f * std::sin(a), 0, facing, 0});
  }
  for (int i = 0; i < segments; ++i) {
    const auto k = centre + 1 + static_cast<std::uint32_t>(i);
    // The angle grows from x towards z, which is clockwise seen from above, so the upward disc
    // takes its rim corners in reverse.
    if (facing > 0)
      g.indices.insert(g.indices.end(), {centre, k + 1, k});
    else
      g.indices.insert(g.indices.end(), {centre, k, k + 1});
  }
}
}  // namespace

// Six faces with four corners each make 24 vertices; the eight corners are not shared, which keeps
// the edges sharp.
ShapeGeometry makeBox() {
  ShapeGeometry g;
  const float h = 0.5f;
  quad(g, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
  quad(g, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
  quad(g, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
  quad(g, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
  quad(g, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
  quad(g, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
  return g;
}

// Rows run from the top pole to the bottom one, each with its first point repeated at the end: 6
// rings and 10 segments give 7 * 11 = 77 vertices. A pole is a whole row of coinciding points, so
// one triangle of each pair there has no area.
ShapeGeometry makeSphere(int rings, int segments) {
  ShapeGeometry g;
  for (int r = 0; r <= rings; ++r) {
    const float v = kPi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      const float u = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 n{std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u)};
      g.vertices.push_back({0.5f * n.x, 0.5f * n.y, 0.5f * n.z, n.x, n.y, n.z});
    }
  }
  const auto w = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      // b lies straight below a in the next row: with 10 segments w is 11, so row 1, column 2
      // gives a = 13 and b = 24.
      const std::uint32_t a = r * w + s, b = a + w;
      g.indices.insert(g.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  return g;
}

ShapeGeometry makeCylinder(int segments) {
  ShapeGeometry g;
  for (int i = 0; i <= segments; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float c = std::cos(a), s = std::sin(a);
    g.vertices.push_back({0.5f * c, -0.5f, 0.5f * s, c, 0, s});
    g.vertices.push_back({0.5f * c, 0.5f, 0.5f * s, c, 0, s});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    const std::uint32_t a = 2 * i;
    g.indices.insert(g.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
  // The discs come last because the side's indices count from vertex 0. They bring their own rim
  // vertices, with vertical normals, so the edge stays sharp.
  disc(g, 0.5f, 1, segments);
  disc(g, -0.5f, -1, segments);
  return g;
}

ShapeGeometry makeCone(int segments) {
  ShapeGeometry g;
  const float slope = 0.5f;  // radius over height
  for (int i = 0; i <= segments; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    // The side rises 1 while moving in by 0.5, and (1, 0.5) is at right angles to (-0.5, 1), hence
    // the slope as y.
    const Vec3 n = glm::normalize(Vec3{std::cos(a), slope, std::sin(a)});
    g.vertices.push_back({0.5f * std::cos(a), -0.5f, 0.5f * std::sin(a), n.x, n.y, n.z});
    g.vertices.push_back({0, 0.5f, 0, n.x, n.y, n.z});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    const std::uint32_t a = 2 * i;
    // One triangle per segment is enough: a + 1 and a + 3 are both the tip, repeated to carry each
    // direction's own normal.
    g.indices.insert(g.indices.end(), {a, a + 1, a + 2});
  }
  disc(g, -0.5f, -1, segments);
  return g;
}

ShapeGeometry makeGem(int segments) {
  ShapeGeometry g;
  const float tableY = 0.5f, girdleY = 0.16f, tableR = 0.3f;
  // `turn` shifts the ring by a fraction of a segment. With 8 segments and i = 0, t0 and t1 lie at
  // -22.5 and 22.5 degrees, on either side of g0 at 0, and g1 is at 45.
  auto ring = [&](float r, float y, float turn, int i) {
    const float a = 2 * kPi * (static_cast<float>(i) + turn) / static_cast<float>(segments);
    return Vec3{r * std::cos(a), y, r * std::sin(a)};
  };
  const Vec3 inside{0, 0, 0}, culet{0, -0.5f, 0}, tableCentre{0, tableY, 0};
  for (int i = 0; i < segments; ++i) {
    const Vec3 g0 = ring(0.5f, girdleY, 0, i), g1 = ring(0.5f, girdleY, 0, i + 1);
    // The table's corners sit between the girdle's, so the crown is a ring of triangles
    // pointing up and down in turn.
    const Vec3 t0 = ring(tableR, tableY, 0.5f, i - 1), t1 = ring(tableR, tableY, 0.5f, i);
    facet(g, tableCentre, t0, t1, Vec3{0, -1, 0});
    facet(g, t0, g0, t1, inside);
    facet(g, g0, g1, t1, inside);
    facet(g, g0, g1, culet, inside);
  }
  return g;
}

ShapeGeometry makePlane() {
  ShapeGeometry g;
  quad(g, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
  return g;
}

// Compares the normal implied by the corner order with the sum of the stored ones and swaps two
// corners when they disagree. Triangles without area give 0 and stay as they are, and an empty
// list passes through.
void windOutwards(ShapeGeometry& g) {
  for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
    const ShapeVertex& a = g.vertices[g.indices[i]];
    const ShapeVertex& b = g.vertices[g.indices[i + 1]];
    const ShapeVertex& c = g.vertices[g.indices[i + 2]];
    const Vec3 pa{a.px, a.py, a.pz}, pb{b.px, b.py, b.pz}, pc{c.px, c.py, c.pz};
    const Vec3 n = Vec3{a.nx, a.ny, a.nz} + Vec3{b.nx, b.ny, b.nz} + Vec3{c.nx, c.ny, c.nz};
    if (glm::dot(glm::cross(pb - pa, pc - pa), n) < 0.0f)
      std::swap(g.indices[i + 1], g.indices[i + 2]);
  }
}

bool closedShape(MeshRenderer::Shape s) {
  return s != MeshRenderer::Shape::Plane;
}

void partsOf(const MeshRenderer& mesh, const Mat4& world, std::vector<ShapePart>& out) {
  // The offset is applied before the size, so it is measured in the object's own space and not
  // stretched by mesh.size.
  const Mat4 at = glm::translate(world, mesh.offset);
  if (mesh.shape != MeshRenderer::Shape::Capsule) {
    out.push_back({mesh.shape, glm::scale(at, mesh.size)});
    return;
  }
  // Round caps of radius r at both ends of a straight middle of the rest of the height.
  const float r = 0.5f * std::max(mesh.size.x, mesh.size.z);
  // A size of (1, 3, 1) gives r = 0.5, a middle of 2 and caps centred at -1 and 1, ending at the
  // full height of 3. When the height is below the width, as in (1, 0.6, 1), the middle is 0 and
  // the caps are flattened to 0.6.
  const float middle = std::max(0.0f, mesh.size.y - 2 * r);
  const float capDiameter = std::min(2 * r, mesh.size.y);
  out.push_back(
      {MeshRenderer::Shape::Cylinder, glm::scale(at, Vec3{mesh.size.x, middle, mesh.size.z})});
  for (float side : {-1.0f, 1.0f}) {
    const Mat4 cap = glm::translate(at, Vec3{0, side * 0.5f * middle, 0});
    out.push_back({MeshRenderer::Shape::Sphere,
                   glm::scale(cap, Vec3{mesh.size.x, capDiameter, mesh.size.z})});
  }
}

}  // namespace quarry::frontend
