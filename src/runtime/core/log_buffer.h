// SPDX-License-Identifier: MIT
#pragma once
// The run's log lines: a bounded history for tests and the debug overlay.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace quarry {

class LogBuffer {
 public:
  enum class Level : std::uint8_t { Debug, Warning, Error };
  struct Line {
    Level level;
    std::string text;
  };

  void setVerbose(bool on) { verbose_ = on; }
  void setQuiet(bool on) { quiet_ = on; }
  void add(Level level, std::string_view text);
  const std::deque<Line>& lines() const { return lines_; }
  /// Some kept line equals `text` (or, with `prefix`, starts with it).
  bool contains(std::string_view text, bool prefix = false) const;
  std::size_t count(std::string_view text) const;
  std::uint64_t errorCount() const { return errors_; }
  std::uint64_t warningCount() const { return warnings_; }
  void clear() { lines_.clear(); }

 private:
  static constexpr std::size_t kKeep = 20000;
  std::deque<Line> lines_;
  bool verbose_ = false;
  bool quiet_ = false;
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
};

}  // namespace quarry
