// SPDX-License-Identifier: MIT
#pragma once
// The run's log lines: a bounded history for tests and the debug overlay, and for a window
// run its log file too.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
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

  /// Writes the printed lines to `dir`/quarry.log from now on as well, after a first line
  /// `header`. The last two runs' files are kept as quarry.log.1 and quarry.log.2 (so three
  /// runs in all). False with the reason in `error` when the file cannot be written.
  bool openFile(const std::filesystem::path& dir, std::string_view header, std::string& error);
  /// The log file of the run; empty when there is none.
  const std::filesystem::path& file() const { return filePath_; }
  static constexpr int kRunsKept = 3;

 private:
  struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, CloseFile> file_;
  std::filesystem::path filePath_;
  static constexpr std::size_t kKeep = 20000;
  std::deque<Line> lines_;
  bool verbose_ = false;
  bool quiet_ = false;
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
};

}  // namespace quarry
