// SPDX-License-Identifier: MIT
#include "support/drawn_mesh.h"

#include <map>
#include <memory>
#include <string>

#include "runtime/scene_io/model_file.h"
#include "support/file_text.h"

namespace quarry::test {

namespace {

void collect(const scene_io::ModelData& model, int n, const Mat4& at, DrawnMesh& out) {
  const scene_io::ModelNode& node = model.nodes[static_cast<std::size_t>(n)];
  if (node.mesh >= 0) {
    for (const auto& p : model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
      const auto base = static_cast<std::uint32_t>(out.points.size());
      for (std::size_t i = 0; i < p.vertexCount(); ++i)
        out.points.push_back(Vec3(at * glm::vec4(p.positions[3 * i], p.positions[3 * i + 1],
                                                 p.positions[3 * i + 2], 1.0f)));
      for (std::uint32_t i : p.indices) out.triangles.push_back(base + i);
    }
  }
  for (int c : node.children)
    collect(model, c, at * model.nodes[static_cast<std::size_t>(c)].local, out);
}

DrawnMesh boxMesh(Vec3 centre, Vec3 size) {
  DrawnMesh m;
  for (int i = 0; i < 8; ++i)
    m.points.push_back(centre + 0.5f * glm::abs(size) *
                                    Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
  // Two triangles a face: the corners with one coordinate fixed.
  const std::uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (const auto& f : faces)
    m.triangles.insert(m.triangles.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
  return m;
}

}  // namespace

bool DrawnMesh::crossedBy(Vec3 a, Vec3 b) const {
  const Vec3 d = b - a;
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const Vec3 p0 = points[triangles[t]], e1 = points[triangles[t + 1]] - p0,
               e2 = points[triangles[t + 2]] - p0;
    const Vec3 h = glm::cross(d, e2);
    const float det = glm::dot(e1, h);
    if (std::abs(det) < 1e-9f) continue;
    const Vec3 s = a - p0;
    const float u = glm::dot(s, h) / det;
    if (u < 0.0f || u > 1.0f) continue;
    const Vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) / det;
    if (v < 0.0f || u + v > 1.0f) continue;
    const float k = glm::dot(e2, q) / det;
    if (k >= 0.0f && k <= 1.0f) return true;
  }
  return false;
}

const DrawnMesh& drawnMesh(const MeshRenderer& mesh) {
  static std::map<std::string, std::unique_ptr<DrawnMesh>> known;
  const std::string key = mesh.model.empty() ? std::string("shape") : mesh.model + "#" + mesh.node;
  if (mesh.model.empty()) {
    // Shapes differ by their box: not kept.
    static DrawnMesh shape;
    shape = boxMesh(mesh.offset, mesh.size);
    return shape;
  }
  if (auto it = known.find(key); it != known.end()) return *it->second;
  auto out = std::make_unique<DrawnMesh>();
  try {
    const std::string bytes = fileText(QUARRY_SOURCE_DIR "/assets/" + mesh.model);
    const scene_io::ModelData model = scene_io::readModel(mesh.model, bytes);
    if (mesh.node.empty()) {
      for (int r : model.roots)
        collect(model, r, model.nodes[static_cast<std::size_t>(r)].local, *out);
    } else if (const int n = model.findNode(mesh.node); n >= 0) {
      collect(model, n, Mat4{1.0f}, *out);
    }
  } catch (const std::exception&) {
    out->points.clear();
    out->triangles.clear();
  }
  for (Vec3& p : out->points) p += mesh.offset;
  return *(known[key] = std::move(out));
}

}  // namespace quarry::test
