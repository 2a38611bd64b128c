// SPDX-License-Identifier: MIT
#pragma once
// Readers of the data files that are lists rather than object trees (internal to
// scene_io): animator controllers, audio clips, the build order and the level table.
// Each checks its whole file and throws LoadError ("FILE:LINE:COL: JSONPATH: what").

#include <memory>
#include <string>
#include <vector>

#include "runtime/scene_io/assets.h"
#include "runtime/scene_io/json_doc.h"

namespace quarry::scene_io {

/// A level's countdown may not exceed a day; its tile stays within a grid of 100 x 100.
inline constexpr long long kMaxCountdown = 86'400;
inline constexpr long long kMaxGridSide = 100;

std::unique_ptr<AnimatorController> readController(const std::string& name, const std::string& file,
                                                   const JsonValue& doc);
std::vector<AudioClip> readClips(const std::string& file, const JsonValue& doc);
/// build.json: the scenes in build order (0, 1, 2, ... checked) and the declared tags.
std::vector<Assets::SceneEntry> readBuildOrder(const std::string& file, const JsonValue& doc,
                                               std::vector<std::string>& tags);
/// levels.json: the levels in level order (0, 1, 2, ... checked), each with its countdown,
/// mission statement, level file and a tile of the level selection's grid of its own.
std::vector<Assets::LevelEntry> readLevelTable(const std::string& file, const JsonValue& doc);

}  // namespace quarry::scene_io
