// SPDX-License-Identifier: MIT
// The unit shapes' geometry: the gem fits the unit box, is closed and faces out on every
// facet (each facet its own normal, so the light picks the facets out).

#include "frontend/mesh_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace quarry::frontend {
namespace {

Vec3 position(const ShapeVertex& v) {
  return {v.px, v.py, v.pz};
}

TEST(MeshShapes, TheGemIsAClosedShapeOfFlatFacetsFacingOutwards) {
  const ShapeGeometry g = makeGem(8);
  ASSERT_EQ(g.indices.size() % 3, 0u);
  // A table (8), a crown of two triangles a side (16) and a pavilion (8).
  EXPECT_EQ(g.indices.size() / 3, 32u);
  // Corners by their place (each facet has corners of its own), to match edges up.
  using Corner = std::tuple<long, long, long>;
  auto corner = [](Vec3 p) {
    return Corner{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
  };
  std::map<std::pair<Corner, Corner>, int> edges;
  for (std::size_t i = 0; i < g.indices.size(); i += 3) {
    const ShapeVertex* v[3] = {&g.vertices[g.indices[i]], &g.vertices[g.indices[i + 1]],
                               &g.vertices[g.indices[i + 2]]};
    const Vec3 a = position(*v[0]), b = position(*v[1]), c = position(*v[2]);
    const Vec3 n{v[0]->nx, v[0]->ny, v[0]->nz};
    for (const ShapeVertex* x : v) {
      EXPECT_LE(std::abs(x->px), 0.5f + 1e-5f);
      EXPECT_LE(std::abs(x->py), 0.5f + 1e-5f);
      EXPECT_LE(std::abs(x->pz), 0.5f + 1e-5f);
      EXPECT_EQ(Vec3(x->nx, x->ny, x->nz), n) << "a facet is flat: one normal for its corners";
    }
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(n, glm::normalize(glm::cross(b - a, c - a)))), 1.0f, 1e-4f)
        << "the normal stands on the facet";
    EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "facet " << i / 3 << " faces inwards";
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
      Corner kp = corner(p), kq = corner(q);
      if (kq < kp) std::swap(kp, kq);
      ++edges[{kp, kq}];
    }
  }
  for (const auto& [edge, count] : edges)
    EXPECT_EQ(count, 2) << "an edge of one facet only: a hole";
  // Its point is at the bottom, its flat table on top.
  float lowest = 1, highest = -1;
  for (const ShapeVertex& v : g.vertices) {
    lowest = std::min(lowest, v.py);
    highest = std::max(highest, v.py);
  }
  EXPECT_FLOAT_EQ(lowest, -0.5f);
  EXPECT_FLOAT_EQ(highest, 0.5f);
}

}  // namespace
}  // namespace quarry::frontend
