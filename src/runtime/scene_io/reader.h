// SPDX-License-Identifier: MIT
#pragma once
// Turns parsed scene and template files into checked blueprints (internal to scene_io).
// The list-like files (controllers, clips, build order, level table): data_files.h.

#include <memory>
#include <string>
#include <vector>

#include "runtime/scene_io/assets.h"
#include "runtime/scene_io/blueprint.h"
#include "runtime/scene_io/json_doc.h"

namespace quarry::scene_io {

/// A scene file `{"objects": [...]}`, read and linked.
std::unique_ptr<SceneBlueprint> readScene(Assets& assets, const std::string& file,
                                          const JsonValue& doc);
/// A template file `{"root": {...}}`, read but not linked.
std::unique_ptr<TemplateBlueprint> readTemplate(Assets& assets, const std::string& name,
                                                const std::string& file, const JsonValue& doc);
}  // namespace quarry::scene_io
