// SPDX-License-Identifier: MIT
#include "support/level_table.h"

namespace quarry::test {

const std::vector<Assets::LevelEntry>& gameLevels() {
  // Being static, it outlives each fixture, so the returned reference holds between tests.
  static const std::vector<Assets::LevelEntry> levels = [] {
    Assets assets;
    assets.open(QUARRY_SOURCE_DIR "/assets");
    return assets.loadLevelTable();
  }();
  return levels;
}

void deliverGameLevelTable() {
  std::vector<LevelRow> rows;
  for (const auto& l : gameLevels()) rows.push_back({l.countdown, l.missionStatement});
  LevelTableReceivers::instance().deliver(rows);
}

}  // namespace quarry::test
