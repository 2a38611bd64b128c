// SPDX-License-Identifier: MIT
#pragma once
// Typed access to a parsed data file: each accessor returns the value of the kind asked
// for or refuses the file with "FILE:LINE:COL: JSONPATH: what was expected" (LoadError).
// The readers of scene, template, controller, audio, build-order and level-table files
// all go through it, so a wrong value is reported the same way in every file.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "runtime/scene_io/json_doc.h"
#include "runtime/scene_io/load_error.h"

namespace quarry::scene_io {

/// One file's values, read with the file's positions at hand.
class Doc {
 public:
  explicit Doc(std::string file) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }

  Where at(const JsonValue& v, const std::string& path) const { return {file_, v.pos, path}; }
  /// Refuses the file at `v`.
  [[noreturn]] void refuse(const JsonValue& v, const std::string& path,
                           std::string_view what) const {
    scene_io::fail(at(v, path), what);
  }
  Where atKey(const JsonValue& obj, std::string_view key, const std::string& path) const {
    return {file_, obj.keyPos(key), memberPath(path, key)};
  }

  void object(const JsonValue& v, const std::string& path,
              std::string_view what = "an object") const {
    if (!v.isObject())
      fail(at(v, path), "expected " + std::string(what) + ", found " + v.typeName());
  }
  void array(const JsonValue& v, const std::string& path,
             std::string_view what = "an array") const {
    if (!v.isArray())
      fail(at(v, path), "expected " + std::string(what) + ", found " + v.typeName());
  }
  /// Refuses keys outside `allowed`.
  void keys(const JsonValue& obj, const std::string& path,
            std::initializer_list<std::string_view> allowed, std::string_view what) const {
    for (const auto& [m, v] : obj.members) {
      if (std::find(allowed.begin(), allowed.end(), m.key) != allowed.end()) continue;
      std::string list;
      for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      fail(atKey(obj, m.key, path), "unknown key \"" + m.key + "\" of " + std::string(what) +
                                        " (expected one of: " + list + ")");
    }
  }
  const JsonValue& need(const JsonValue& obj, std::string_view key, const std::string& path) const {
    const JsonValue* v = obj.get(key);
    if (!v) fail(at(obj, path), "missing \"" + std::string(key) + "\"");
    return *v;
  }
  std::string string(const JsonValue& v, const std::string& path) const {
    if (!v.isString()) fail(at(v, path), std::string("expected a string, found ") + v.typeName());
    return v.string;
  }
  std::string nonEmpty(const JsonValue& v, const std::string& path) const {
    std::string s = string(v, path);
    if (s.empty()) fail(at(v, path), "expected a non-empty string");
    return s;
  }
  // Every number of a data file ends up in a float or an int of the game: one beyond
  // their range is refused, never cast (to infinity, or wrapped round).
  double number(const JsonValue& v, const std::string& path) const {
    if (!v.isNumber()) fail(at(v, path), std::string("expected a number, found ") + v.typeName());
    if (!std::isfinite(v.number) || std::fabs(v.number) > std::numeric_limits<float>::max())
      fail(at(v, path), "expected a number within the float range, found one beyond it");
    return v.number;
  }
  long long integer(const JsonValue& v, const std::string& path) const {
    if (!v.isNumber() || !v.integral)
      fail(at(v, path), std::string("expected an integer, found ") +
                            (v.isNumber() ? "a fraction" : v.typeName()));
    if (v.integer < std::numeric_limits<int>::min() || v.integer > std::numeric_limits<int>::max())
      fail(at(v, path),
           "expected an integer within the 32-bit range, found " + std::to_string(v.integer));
    return v.integer;
  }
  bool boolean(const JsonValue& v, const std::string& path) const {
    if (!v.isBool())
      fail(at(v, path), std::string("expected true or false, found ") + v.typeName());
    return v.boolean;
  }
  template <int N>
  glm::vec<N, float> vec(const JsonValue& v, const std::string& path) const {
    const char* shape = N == 2 ? "[x, y]" : "[x, y, z]";
    if (!v.isArray() || v.items.size() != static_cast<std::size_t>(N))
      fail(at(v, path), std::string("expected ") + shape + ", found " +
                            (v.isArray() ? "an array of " + std::to_string(v.items.size())
                                         : std::string(v.typeName())));
    glm::vec<N, float> out(0.0f);
    for (int k = 0; k < N; ++k)
      out[k] = static_cast<float>(number(v.items[static_cast<std::size_t>(k)],
                                         itemPath(path, static_cast<std::size_t>(k))));
    return out;
  }
  /// "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a] with channels 0..1.
  Color color(const JsonValue& v, const std::string& path) const;

  /// The note a generated file opens with ("generated": what wrote it): text, for people.
  void generatedNote(const JsonValue& doc) const {
    if (const JsonValue* g = doc.get("generated")) string(*g, "$.generated");
  }

 private:
  std::string file_;
};

}  // namespace quarry::scene_io
