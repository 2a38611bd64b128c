// SPDX-License-Identifier: MIT
#pragma once
// The level table of the game's data (levels.json): a row a level, in level order. The
// run reads it before it builds its first scene and hands it to each receiver registered
// with QUARRY_LEVEL_TABLE, after the statics' resets: the game keeps what it needs of it
// in its own statics, the runtime's records store its count.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quarry {

/// One level as the table gives it.
struct LevelRow {
  int countdown = 0;  ///< whole seconds
  std::string missionStatement;
};

/// The receivers of the level table.
class LevelTableReceivers {
 public:
  using Receiver = std::function<void(const std::vector<LevelRow>&)>;
  static LevelTableReceivers& instance();
  void add(Receiver r) { receivers_.push_back(std::move(r)); }
  /// Hands `rows` to every receiver (the run does, when it has read its table).
  void deliver(const std::vector<LevelRow>& rows) const {
    for (const auto& r : receivers_) r(rows);
  }

 private:
  std::vector<Receiver> receivers_;
};

}  // namespace quarry

/// In a .cpp: registers a receiver of the level table; the body reads `rows`.
#define QUARRY_LEVEL_TABLE(Name, rows)                                              \
  static void quarryLevelTable_##Name(const std::vector<::quarry::LevelRow>& rows); \
  namespace {                                                                       \
  const bool kLevelTableRegistered_##Name = [] {                                    \
    ::quarry::LevelTableReceivers::instance().add(&quarryLevelTable_##Name);        \
    return true;                                                                    \
  }();                                                                              \
  }                                                                                 \
  static void quarryLevelTable_##Name(const std::vector<::quarry::LevelRow>& rows)
