// SPDX-License-Identifier: MIT
#pragma once
// What --check-scenes checks of the drawn assets: the materials table, every model of
// assets/models/ (the glTF subset the renderer draws) and picture of assets/textures/, and
// every MeshRenderer's model, node and material and every ParticleEmitter's texture in the
// object trees it is shown.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/scene_io/blueprint.h"
#include "runtime/scene_io/materials.h"
#include "runtime/scene_io/model_file.h"

namespace quarry::scene_io {

class DrawnCheck {
 public:
  /// Reads the folder's table, models and pictures; their errors go to `errors`.
  DrawnCheck(const std::filesystem::path& dir, std::vector<std::string>& errors);
  /// Checks the drawn references of `tree` and everything below it.
  void tree(const ObjectBlueprint& tree, std::vector<std::string>& errors) const;
  int models() const { return static_cast<int>(models_.size()); }
  int pictures() const { return static_cast<int>(pictures_.size()); }
  int materials() const { return static_cast<int>(table_.materials.size()); }

 private:
  std::filesystem::path dir_;
  MaterialTable table_;
  bool tableRead_ = false;  ///< false: no table, or one refused (reported once)
  std::map<std::string, std::unique_ptr<ModelData>> models_;  ///< nullptr: refused
  std::map<std::string, bool> pictures_;                      ///< false: refused
};

}  // namespace quarry::scene_io
