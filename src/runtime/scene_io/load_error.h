// SPDX-License-Identifier: MIT
#pragma once
// The one error a refused data file yields: "FILE:LINE:COL: JSONPATH: what was expected".

#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/scene_io/json_doc.h"

namespace quarry::scene_io {

/// Where a value stands: the file (relative to the assets folder), its line and column,
/// and its JSON path ("$.objects[2].components[0].fill").
struct Where {
  std::string file;
  TextPos pos;
  std::string path = "$";
};

/// A data file refused whole; what() is the single message line.
class LoadError : public std::runtime_error {
 public:
  explicit LoadError(const std::string& message) : std::runtime_error(message) {}
};

/// "FILE:LINE:COL: PATH: what".
std::string formatError(const Where& where, std::string_view what);
[[noreturn]] void fail(const Where& where, std::string_view what);

/// `base` extended by an object key: `$.a.b`, or `$.a["x/y"]` for keys that are not names.
std::string memberPath(const std::string& base, std::string_view key);
/// `base[index]`.
std::string itemPath(const std::string& base, std::size_t index);

}  // namespace quarry::scene_io
