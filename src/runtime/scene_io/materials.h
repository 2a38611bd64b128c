// SPDX-License-Identifier: MIT
#pragma once
// The materials table (assets/materials.json): named surfaces that primitive shapes and
// terrain layers are drawn with. Refused whole with one line, like every data file.

#include <string>
#include <vector>

#include "platform/engine.h"
#include "runtime/scene_io/json_doc.h"
#include "runtime/scene_io/load_error.h"

namespace quarry::scene_io {

struct SurfaceMaterial {
  std::string name;
  std::string baseColor;  ///< a PNG of the assets folder ("textures/asphalt.png"), or empty
  std::string normal;     ///< its normal map, or empty
  float tile = 1.0f;      ///< metres one repeat of the textures covers
  float roughness = 0.8f;
  float metallic = 0.0f;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};  ///< multiplies the texture (and the shape's colour)
  /// World: laid on by world position (pieces that meet, as roads and ground, join
  /// without a seam); box: by the shape's own position (a moving stone keeps its grain).
  enum class Projection { Box, World } projection = Projection::Box;
  /// Water: the base texture drawn twice, drifting across itself (moving ripples).
  bool ripples = false;
  Where where;  ///< of the entry
};

struct MaterialTable {
  std::vector<SurfaceMaterial> materials;
  /// The material named `name`, or nullptr.
  const SurfaceMaterial* find(const std::string& name) const;
};

/// Reads the table from the parsed `doc` of `file`. Throws LoadError.
MaterialTable readMaterialTable(const std::string& file, const JsonValue& doc);

}  // namespace quarry::scene_io
