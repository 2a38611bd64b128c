#pragma once
// Turns parsed JSON documents into checked blueprints and assets (internal to scene_io).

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
std::unique_ptr<AnimatorController> readController(const std::string& name, const std::string& file,
                                                   const JsonValue& doc);
std::vector<AudioClip> readClips(const std::string& file, const JsonValue& doc);
/// build.json: the scenes in build order (0, 1, 2, ... checked) and the declared tags.
std::vector<Assets::SceneEntry> readBuildOrder(const std::string& file, const JsonValue& doc,
                                               std::vector<std::string>& tags);

}  // namespace quarry::scene_io
