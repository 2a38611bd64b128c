// SPDX-License-Identifier: MIT
#pragma once
// GamePlay: activates the chosen level's root when the gameplay scene is created and
// points the minimap at the level's first vehicle.

#include <vector>

#include "platform/engine.h"

namespace quarry {

class GamePlay : public Component {
  QUARRY_COMPONENT(GamePlay)
 public:
  /// The GamePlay of the loaded gameplay scene; set when created, never cleared.
  static Ref<GamePlay> manager;
  /// Roots of the levels in level order (one a level of the level table), all inactive.
  std::vector<Ref<Transform>> Levels;
  /// Nothing reads it.
  int i = 3;

  void onCreated() override;
  /// Activates level `level`'s root and, for level 0, its first-play or replay section.
  void LevelLoader(int level);
  /// Hands the first vehicle of CurrentLevel to the minimap.
  void setMapTarget();

 private:
  /// `level` has a root in Levels; else false after one error line.
  bool hasLevel(int level) const;
};

}  // namespace quarry
