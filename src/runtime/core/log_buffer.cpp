// SPDX-License-Identifier: MIT
#include "runtime/core/log_buffer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/core/printable.h"

namespace quarry {

void LogBuffer::add(Level level, std::string_view raw) {
  // Lines carry names and reasons from files and flags: no raw bytes reach the terminal.
  const std::string text = printableText(raw);
  if (level == Level::Error) ++errors_;
  if (level == Level::Warning) ++warnings_;
  const bool print = level == Level::Debug ? verbose_ : !quiet_;
  if (print) {
    const char* tag = level == Level::Debug     ? "debug"
                      : level == Level::Warning ? "warning"
                                                : "error";
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
    if (file_)
      std::fprintf(file_.get(), "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
  }
  lines_.push_back({level, text});
  if (lines_.size() > kKeep) lines_.pop_front();
}

bool LogBuffer::openFile(const std::filesystem::path& dir, std::string_view header,
                         std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path file = dir / "quarry.log";
  auto numbered = [&file](int n) {
    fs::path p = file;
    p += "." + std::to_string(n);
    return p;
  };
  // quarry.log.1 becomes .2 (the oldest kept), quarry.log becomes .1.
  for (int n = kRunsKept - 1; n >= 1; --n) {
    const fs::path from = n == 1 ? file : numbered(n - 1);
    if (fs::exists(from, ec)) fs::rename(from, numbered(n), ec);
  }
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (!f) {
    error = "log: cannot write " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  std::setvbuf(f, nullptr, _IOLBF, 0);  // each line reaches the file as it is written
  file_.reset(f);
  filePath_ = file;
  const std::string first = printableText(header);
  std::fprintf(f, "%.*s\n", static_cast<int>(first.size()), first.data());
  return true;
}

bool LogBuffer::contains(std::string_view text, bool prefix) const {
  for (const auto& l : lines_)
    if (prefix ? l.text.starts_with(text) : l.text == text) return true;
  return false;
}

// Compares whole lines in their printable form, and sees only those still kept.
std::size_t LogBuffer::count(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.text == text ? 1 : 0;
  return n;
}

}  // namespace quarry
