// SPDX-License-Identifier: MIT
#pragma once
// quarry --check-scenes: every data file of an assets folder read and checked as the game
// would read it, and beyond what the loader sees: the levels' walkthroughs (each step,
// and every object a step names, in its level or the gameplay scene), and the sprites and
// sound recipes the scenes ask for against those the window has.

#include <filesystem>
#include <string>
#include <vector>

namespace quarry::app {

/// Every problem of the folder, one line each ("FILE:LINE:COL: JSONPATH: what").
struct SceneCheck {
  std::vector<std::string> errors;
  std::string summary;  ///< what was checked, when nothing was wrong
};
SceneCheck checkAssets(const std::filesystem::path& dir);

/// Prints each error on its own line (stderr) and returns 1, or prints the one-line
/// summary (stdout) and returns 0.
int checkScenes(const std::filesystem::path& dir);

}  // namespace quarry::app
