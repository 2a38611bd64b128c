// SPDX-License-Identifier: MIT
#pragma once
// The game's level table (assets/levels.json) for tests that build their scenes inline:
// the run would read it with its data files, a test fixture hands it over itself.

#include <vector>

#include "runtime/scene_io/assets.h"

namespace quarry::test {

/// The levels of assets/levels.json (read once per test process).
const std::vector<Assets::LevelEntry>& gameLevels();
/// How many levels the game's level table has.
inline int gameLevelCount() {
  return static_cast<int>(gameLevels().size());
}
/// Hands the game's level table to the game's statics, as a run does when it reads it.
void deliverGameLevelTable();

}  // namespace quarry::test
