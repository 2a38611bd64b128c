// SPDX-License-Identifier: MIT
#pragma once
// LevelBestTimes: on the level selection beside LevelSelection. Shows each completed
// level's best time on its tile, from the records (platform/engine/records.h).

#include <vector>

#include "platform/engine.h"

namespace quarry {

class LevelBestTimes : public Component {
  QUARRY_COMPONENT(LevelBestTimes)
 public:
  /// Set in the scene: each tile's best-time text, in level order.
  std::vector<Ref<Text>> bestTimes;

  /// Fills the texts of the levels with a record; the others are hidden.
  void onCreated() override;
};

}  // namespace quarry
