// SPDX-License-Identifier: MIT
#pragma once
// The records store behind platform/engine/records.h: one per run, a World service
// (RecordsStore::current()). In memory until open() gives it its file, which DurableFile
// keeps whole (atomic replace, a previous copy, a corrupt file set aside with one line):
//   {"quarryRecords": 1, "levels": {"3": {"best": 92.5, "bestDate": "2025-01-31 18:02",
//     "runs": 4, "last": {"seconds": 97.25, "countdownLeft": 82.75, "damage": 0.1,
//     "cycles": 6, "secondsPerCycle": 9.5}, "lastDate": "2025-02-01 09:40"}}}

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/records.h"
#include "runtime/prefs/durable_file.h"

namespace quarry {

class RecordsStore {
 public:
  using Levels = std::map<int, records::LevelRecord>;
  /// Larger than any records file the game writes (a hundred levels of a few figures).
  static constexpr std::size_t kMaxFileBytes = 256 * 1024;
  /// Level numbers a records file may hold: two digits.
  static constexpr int kMaxLevels = 100;

  /// The running world's store (made, in memory, on first use).
  static RecordsStore& current();

  /// Loads `file` (a missing one is an empty table) and saves there from now on.
  void open(std::filesystem::path file);
  /// Replaces the table with `levels`, kept in memory only from now on (a replay).
  void useInMemory(Levels levels);

  std::optional<records::LevelRecord> get(int level) const;
  /// The levels of the run's level table (set when the run reads it): a run of another
  /// level is not kept. A file's records of other levels are kept as they are.
  void setLevelCount(int count) { levelCount_ = std::clamp(count, 0, kMaxLevels); }
  /// As records::addRun; `date` is the run's "YYYY-MM-DD HH:MM". Saves at once when open.
  bool addRun(int level, const records::LevelRun& run, const std::string& date);
  const Levels& levels() const { return levels_; }
  /// The file, or nullptr when the store lives in memory.
  DurableFile* file() { return file_.get(); }

  static std::string encode(const Levels& levels);
  /// Parses a records file's text; on a problem returns nullopt with the reason.
  static std::optional<Levels> decode(std::string_view text, std::string& reason);

 private:
  Levels levels_;
  int levelCount_ = kMaxLevels;
  std::unique_ptr<DurableFile> file_;
};

/// The records file beside the preference file `prefsFile`: its name with "prefs" at the end
/// of the stem turned into "records" (prefs.json -> records.json), else "-records" added.
std::filesystem::path recordsPathFor(const std::filesystem::path& prefsFile);

/// Now as "YYYY-MM-DD HH:MM" in UTC.
std::string recordDateNow();

}  // namespace quarry
