// SPDX-License-Identifier: MIT
#include "state/game_constants.h"

#include "platform/engine.h"

namespace quarry {

int GameConstants::CurrentLevel = 0;
int GameConstants::controls = 0;
int GameConstants::HoleCount = 0;
int GameConstants::BigStone = 0;
int GameConstants::RadCount = 0;
int GameConstants::StoneCount = 0;

std::vector<int> GameConstants::Timer;
std::vector<std::string> GameConstants::MissionStatement;

QUARRY_STATIC_RESET(GameConstants) {
  GameConstants::CurrentLevel = 0;
  GameConstants::controls = 0;
  GameConstants::HoleCount = 0;
  GameConstants::BigStone = 0;
  GameConstants::RadCount = 0;
  GameConstants::StoneCount = 0;
  GameConstants::Timer.clear();
  GameConstants::MissionStatement.clear();
}

QUARRY_LEVEL_TABLE(GameConstants, rows) {
  // Emptied first so that a repeated read replaces the entries instead of appending to them. Each
  // row then adds to both vectors, so index i means the same row in each.
  GameConstants::Timer.clear();
  GameConstants::MissionStatement.clear();
  for (const LevelRow& r : rows) {
    GameConstants::Timer.push_back(r.countdown);
    GameConstants::MissionStatement.push_back(r.missionStatement);
  }
}

}  // namespace quarry
