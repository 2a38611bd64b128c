// SPDX-License-Identifier: MIT
#include "level/game_play.h"

#include "platform/minimap.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"

namespace quarry {

Ref<GamePlay> GamePlay::manager;

QUARRY_STATIC_RESET(GamePlay) {
  GamePlay::manager.reset();
}

QUARRY_DESCRIBE(GamePlay) {
  d.field("Levels", &GamePlay::Levels);
  d.field("i", &GamePlay::i);
  d.operation("LevelLoader", &GamePlay::LevelLoader);
  d.operation("setMapTarget", &GamePlay::setMapTarget);
}

void GamePlay::onCreated() {
  manager = this;
  if (!hasLevel(GameConstants::CurrentLevel)) return;
  LevelLoader(GameConstants::CurrentLevel);
  setMapTarget();
}

bool GamePlay::hasLevel(int level) const {
  const auto k = static_cast<std::size_t>(level);
  if (level >= 0 && k < Levels.size() && Levels[k]) return true;
  // A level the table does not have (or the scene not): one line, and nothing to play.
  log::error("GamePlay: level " + std::to_string(level) + " is not one of the " +
             std::to_string(Levels.size()) + " levels of the scene; nothing to play");
  return false;
}

void GamePlay::LevelLoader(int level) {
  if (!hasLevel(level)) return;
  Transform& root = *Levels.at(static_cast<std::size_t>(level));
  const int completed = prefs::getInt(keys::kLevels);
  if (completed == 0) {
    // Nothing completed yet: the first-play section, whatever the level.
    root.object().setActive(true);
    root.child(0).object().setActive(true);
    root.child(1).object().setActive(false);
  } else if (GameConstants::CurrentLevel == 0) {
    root.object().setActive(true);
    root.child(0).object().setActive(false);
    root.child(1).object().setActive(true);
  } else {
    root.object().setActive(true);
  }
}

void GamePlay::setMapTarget() {
  const int level = GameConstants::CurrentLevel;
  // Level 9 goes one step deeper than an ordinary level: level 5 yields the first child of
  // Levels[5], level 9 the first child of the first child of Levels[9].
  Transform* section = nullptr;
  if (level == 0)
    section = &Levels.at(0)->child(1);
  else if (level == 9)
    section = &Levels.at(9)->child(0);
  else
    section = Levels.at(static_cast<std::size_t>(level)).get();
  Minimap::instance().playerTransform = &section->child(0);
}

}  // namespace quarry
