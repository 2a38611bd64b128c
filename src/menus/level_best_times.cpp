// SPDX-License-Identifier: MIT
#include "menus/level_best_times.h"

#include "level/level_report.h"

namespace quarry {

void LevelBestTimes::onCreated() {
  for (std::size_t k = 0; k < bestTimes.size(); ++k) {
    Text* t = bestTimes[k].get();
    if (!t) continue;
    const auto record = records::get(static_cast<int>(k));
    t->setText(record ? "BEST " + formatRecordTime(record->bestSeconds) : "");
    t->object().setActive(record.has_value());
  }
}

QUARRY_DESCRIBE(LevelBestTimes) {
  d.field("bestTimes", &LevelBestTimes::bestTimes);
}

}  // namespace quarry
