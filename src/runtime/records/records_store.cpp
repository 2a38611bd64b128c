// SPDX-License-Identifier: MIT
#include "runtime/records/records_store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

#include "runtime/core/world.h"

namespace quarry {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormat = 1;

/// A float figure as the file keeps it: finite, not negative, within the float range.
bool figure(const json& parent, const char* key, float& out, std::string& reason,
            const std::string& where) {
  const auto it = parent.find(key);
  if (it == parent.end() || !it->is_number()) {
    reason = where + " has no number \"" + key + "\"";
    return false;
  }
  const double d = it->get<double>();
  // Tested as a double, before narrowing: 1e39 is finite here but beyond the float range, where
  // the cast would be undefined.
  if (!std::isfinite(d) || d < 0.0 || d > std::numeric_limits<float>::max()) {
    reason = where + "'s \"" + key + "\" is not a figure 0 or more";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool count(const json& parent, const char* key, int min, int& out, std::string& reason,
           const std::string& where) {
  const auto it = parent.find(key);
  // 4.0 is refused because it is stored as a float. An unsigned value above the int64 range turns
  // negative in get(), so it fails the minimum of 0 or 1 that the callers pass.
  if (it == parent.end() || !it->is_number_integer() || it->get<std::int64_t>() < min ||
      it->get<std::int64_t>() > std::numeric_limits<int>::max()) {
    reason = where + "'s \"" + key + "\" is not a whole number " + std::to_string(min) + " or more";
    return false;
  }
  out = static_cast<int>(it->get<std::int64_t>());
  return true;
}

bool date(const json& parent, const char* key, std::string& out, std::string& reason,
          const std::string& where) {
  const auto it = parent.find(key);
  // Type and length are what is checked; the text is kept as it stands, whatever its form.
  if (it == parent.end() || !it->is_string() || it->get<std::string>().size() > 32) {
    reason = where + " has no date \"" + key + "\"";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

RecordsStore& RecordsStore::current() {
  return World::current()->service<RecordsStore>();
}

void RecordsStore::open(fs::path file) {
  file_ = std::make_unique<DurableFile>(std::move(file), "records", kMaxFileBytes);
  Levels loaded;
  // The callback both judges the text and keeps its result, so the table is not parsed a second
  // time. `loaded` is used only if load() returns a text; otherwise the store starts empty.
  const auto text = file_->load([&loaded](std::string_view t, std::string& reason) {
    std::optional<Levels> decoded = decode(t, reason);
    if (decoded) loaded = std::move(*decoded);
    return decoded.has_value();
  });
  levels_ = text ? std::move(loaded) : Levels{};
}

void RecordsStore::useInMemory(Levels levels) {
  // Without a file addRun() skips its save, so later runs stay in memory.
  file_.reset();
  levels_ = std::move(levels);
}

std::optional<records::LevelRecord> RecordsStore::get(int level) const {
  const auto it = levels_.find(level);
  if (it == levels_.end()) return std::nullopt;
  return it->second;
}

bool RecordsStore::addRun(int level, const records::LevelRun& given, const std::string& date) {
  // The count is clamped to 100 at most, so an accepted level has one or two digits, as decode()
  // demands of a key.
  if (level < 0 || level >= levelCount_) {
    log::error("records: no level " + std::to_string(level) + "; the run is not kept");
    return false;
  }
  // Figures the file could not hold back (negative, not finite) are kept as 0.
  records::LevelRun run = given;
  // This comes before the comparison below: a NaN stored as the best time would make every later
  // `<` false, and a negative figure would make decode() refuse the file.
  for (float* f : {&run.seconds, &run.countdownLeft, &run.damage, &run.secondsPerCycle})
    if (!std::isfinite(*f) || *f < 0.0f) *f = 0.0f;
  run.cycles = std::max(0, run.cycles);
  // A level without a record gets a fresh one here, and the test for no runs makes its first run
  // the best. A tie is not a new best: 92.5 against 92.5 keeps the older date.
  records::LevelRecord& r = levels_[level];
  const bool best = r.runs == 0 || run.seconds < r.bestSeconds;
  if (best) {
    r.bestSeconds = run.seconds;
    r.bestDate = date;
  }
  r.last = run;
  r.lastDate = date;
  ++r.runs;
  // Written now: a completion is rare, and a record is worth its flush.
  if (file_) file_->save(encode(levels_));
  return best;
}

std::string RecordsStore::encode(const Levels& levels) {
  json out = json::object();
  for (const auto& [level, r] : levels) {
    // Object keys must be text, so the level number is written in decimal. Widening a float to
    // double is exact, so figure() narrows it back to the same value.
    out[std::to_string(level)] = {
        {"best", static_cast<double>(r.bestSeconds)},
        {"bestDate", r.bestDate},
        {"runs", r.runs},
        {"last",
         {{"seconds", static_cast<double>(r.last.seconds)},
          {"countdownLeft", static_cast<double>(r.last.countdownLeft)},
          {"damage", static_cast<double>(r.last.damage)},
          {"cycles", r.last.cycles},
          {"secondsPerCycle", static_cast<double>(r.last.secondsPerCycle)}}},
        {"lastDate", r.lastDate}};
  }
  const json doc = {{"quarryRecords", kFormat}, {"levels", out}};
  // With `replace`, a date holding invalid UTF-8 is written with substitute characters; the
  // default handler would throw out of addRun().
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<RecordsStore::Levels> RecordsStore::decode(std::string_view text,
                                                         std::string& reason) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    reason = "not JSON: " + std::string(e.what());
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("quarryRecords") || !doc.contains("levels")) {
    reason = "not a records file (no \"quarryRecords\" and \"levels\")";
    return std::nullopt;
  }
  if (doc["quarryRecords"] != kFormat) {
    reason = "unknown records file format " + doc["quarryRecords"].dump();
    return std::nullopt;
  }
  const json& levels = doc["levels"];
  if (!levels.is_object()) {
    reason = "\"levels\" is not an object";
    return std::nullopt;
  }
  Levels out;
  for (const auto& [key, entry] : levels.items()) {
    const std::string where = "level \"" + key + "\"";
    int level = -1;
    // The order matters: length and digits are checked first, so stoi cannot throw. The last test
    // refuses leading zeros: "07" gives 7, which prints as "7", so one level cannot appear under
    // two keys.
    if (key.empty() || key.size() > 2 || key.find_first_not_of("0123456789") != std::string::npos ||
        (level = std::stoi(key)) >= kMaxLevels || std::to_string(level) != key) {
      reason = where + " is not a level 0 to " + std::to_string(kMaxLevels - 1);
      return std::nullopt;
    }
    if (!entry.is_object() || !entry.contains("last") || !entry["last"].is_object()) {
      reason = where + " is not {\"best\", \"runs\", \"last\": {...}, ...}";
      return std::nullopt;
    }
    records::LevelRecord r;
    const json& last = entry["last"];
    const std::string lastWhere = where + "'s last run";
    // Stops at the first field that fails, which leaves its message in `reason`, and one bad field
    // refuses the whole table. `runs` starts at 1 because addRun() counts the run that creates a
    // record.
    if (!figure(entry, "best", r.bestSeconds, reason, where) ||
        !date(entry, "bestDate", r.bestDate, reason, where) ||
        !count(entry, "runs", 1, r.runs, reason, where) ||
        !date(entry, "lastDate", r.lastDate, reason, where) ||
        !figure(last, "seconds", r.last.seconds, reason, lastWhere) ||
        !figure(last, "countdownLeft", r.last.countdownLeft, reason, lastWhere) ||
        !figure(last, "damage", r.last.damage, reason, lastWhere) ||
        !count(last, "cycles", 0, r.last.cycles, reason, lastWhere) ||
        !figure(last, "secondsPerCycle", r.last.secondsPerCycle, reason, lastWhere))
      return std::nullopt;
    out.emplace(level, r);
  }
  return out;
}

// For example, "my-prefs.json" gives "my-records.json" and "settings.json" gives
// "settings-records.json". The extension is .json whatever the preference file's was.
fs::path recordsPathFor(const fs::path& prefsFile) {
  std::string stem = prefsFile.stem().string();
  const std::string prefs = "prefs";
  if (stem.size() >= prefs.size() &&
      stem.compare(stem.size() - prefs.size(), prefs.size(), prefs) == 0)
    stem = stem.substr(0, stem.size() - prefs.size()) + "records";
  else
    stem += "-records";
  return prefsFile.parent_path() / (stem + ".json");
}

std::string recordDateNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The format gives 16 characters for a four-digit year, within both this buffer and the 32 that
  // date() accepts.
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

namespace records {

std::optional<LevelRecord> get(int level) {
  return RecordsStore::current().get(level);
}

bool addRun(int level, const LevelRun& run) {
  return RecordsStore::current().addRun(level, run, recordDateNow());
}

}  // namespace records

// The run's levels are those of its level table: a run of any other is not kept.
QUARRY_LEVEL_TABLE(RecordsStore, rows) {
  // The table can be read while no world is running; there is then no store to tell.
  if (World::current()) RecordsStore::current().setLevelCount(static_cast<int>(rows.size()));
}

}  // namespace quarry
