// SPDX-License-Identifier: MIT
#include "runtime/core/log_buffer.h"

#include <cstdio>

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
  }
  lines_.push_back({level, text});
  if (lines_.size() > kKeep) lines_.pop_front();
}

bool LogBuffer::contains(std::string_view text, bool prefix) const {
  for (const auto& l : lines_)
    if (prefix ? l.text.starts_with(text) : l.text == text) return true;
  return false;
}

std::size_t LogBuffer::count(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.text == text ? 1 : 0;
  return n;
}

}  // namespace quarry
