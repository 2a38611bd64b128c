// SPDX-License-Identifier: MIT
#pragma once
// The model files of assets/models/ (glTF 2.0 binary, .glb) and the pictures of
// assets/textures/ (PNG), as far as the game draws them. A file outside the subset the
// renderer draws is refused whole with one line, "FILE:LINE:COL: JSONPATH: what" (the
// position inside the file's JSON part), like every other data file:
//   - meshes of triangles with POSITION and NORMAL (float VEC3), TEXCOORD_0 (float VEC2;
//     needed where the material has a texture), optional TANGENT (float VEC4), COLOR_0
//     (VEC3 or VEC4: float, or normalized unsigned byte or short) and _LAYERS (float VEC4,
//     the weights of a terrain's layers); indices of unsigned byte, short or int, or none;
//   - materials: pbrMetallicRoughness's baseColorFactor, baseColorTexture, metallicFactor,
//     roughnessFactor; normalTexture; emissiveFactor; alphaMode OPAQUE or BLEND;
//     doubleSided; extras.quarry.layers (up to four material names of the materials table);
//   - images as PNG files by a relative URI inside the assets folder
//     ("../textures/steel.png"), samplers that repeat;
//   - a node tree with names and TRS or matrix transforms, one scene.
// Skins, animations, morph targets, cameras' use, sparse accessors, external or embedded
// buffers other than the file's own binary chunk, and required extensions are refused.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace quarry::scene_io {

struct ModelMaterial {
  std::string name;
  Color baseColor{1.0f, 1.0f, 1.0f, 1.0f};
  int baseColorTexture = -1;  ///< index into ModelData::images, -1 none
  float metallic = 1.0f;
  float roughness = 1.0f;
  int normalTexture = -1;
  float normalScale = 1.0f;
  Vec3 emissive{0.0f};
  bool blend = false;  ///< alphaMode BLEND: see-through (glass)
  bool doubleSided = false;
  std::vector<std::string> layers;  ///< a terrain's materials, weighted by _LAYERS
};

struct ModelPrimitive {
  // Per vertex, packed: 3, 3, 2, 4, 4 and 4 floats; the optional ones empty when absent.
  std::vector<float> positions, normals, uvs, tangents, colors, layers;
  std::vector<std::uint32_t> indices;  ///< triangles
  int material = -1;                   ///< index into ModelData::materials, -1 the default
  Vec3 min{0.0f}, max{0.0f};           ///< bounds of the positions
  std::size_t vertexCount() const { return positions.size() / 3; }
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

struct ModelNode {
  std::string name;
  Mat4 local{1.0f};  ///< relative to the parent
  int mesh = -1;
  int parent = -1;
  std::vector<int> children;
};

struct ModelData {
  std::string file;  ///< relative to the assets folder
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  ///< the scene's top nodes
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<std::string> images;  ///< PNG files, relative to the assets folder
  /// The first node named `name`, or -1.
  int findNode(std::string_view name) const;
};

/// Reads the .glb `bytes` of `file` (a path relative to the assets folder, for messages and
/// for resolving image URIs). With `geometry` false the vertex data is checked but not kept.
/// Throws LoadError.
ModelData readModel(const std::string& file, std::string_view bytes, bool geometry = true);

/// Checks that `bytes` are a PNG picture (signature and header) and gives its size.
/// Throws LoadError "FILE: what".
void checkPicture(const std::string& file, std::string_view bytes, int& width, int& height);

/// The whole of the file at `path` into `out`; false when it cannot be read.
bool readFileBytes(const std::filesystem::path& path, std::string& out);

/// `uri` (relative to the file `from`, both inside the assets folder) as a path relative to
/// the assets folder; empty when it leaves the folder, is absolute or is a data URI.
std::string resolveInside(const std::string& from, const std::string& uri);

}  // namespace quarry::scene_io
