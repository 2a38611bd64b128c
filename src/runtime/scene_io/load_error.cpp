// SPDX-License-Identifier: MIT
#include "runtime/scene_io/load_error.h"

#include <cctype>

namespace quarry::scene_io {

std::string formatError(const Where& where, std::string_view what) {
  return where.file + ":" + std::to_string(where.pos.line) + ":" +
         std::to_string(where.pos.column) + ": " + where.path + ": " + std::string(what);
}

void fail(const Where& where, std::string_view what) {
  throw LoadError(formatError(where, what));
}

std::string memberPath(const std::string& base, std::string_view key) {
  // Plain keys hold letters, digits and underscores and do not start with a digit, so `2d` gives
  // `$["2d"]`. The casts keep bytes above 0x7F valid for <cctype>.
  bool plain = !key.empty() && !std::isdigit(static_cast<unsigned char>(key[0]));
  for (char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') plain = false;
  if (plain) return base + "." + std::string(key);
  std::string quoted = "[\"";
  for (char c : key) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return base + quoted + "\"]";
}

std::string itemPath(const std::string& base, std::size_t index) {
  return base + "[" + std::to_string(index) + "]";
}

}  // namespace quarry::scene_io
