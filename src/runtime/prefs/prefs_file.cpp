// SPDX-License-Identifier: MIT
#include "runtime/prefs/prefs_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "runtime/core/printable.h"
#include "runtime/core/world.h"
#include "runtime/os/user_places.h"

namespace quarry {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormat = 1;

void reportWarning(const std::string& line) {
  if (World::current())
    log::warning(line);
  else
    std::cerr << printableText(line) << "\n";
}

/// The value as a 32-bit signed integer, if it is a whole number in that range (the JSON
/// library keeps large positive numbers unsigned: they must not wrap round to negatives).
std::optional<int> int32Of(const json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(u);
  }
  if (!v.is_number_integer()) return std::nullopt;
  const auto i = v.get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(i);
}

}  // namespace

FilePrefsBackend::FilePrefsBackend(fs::path file, std::string tag)
    : durable_(std::move(file), std::move(tag), kMaxFileBytes) {}

// --- The file format ----------------------------------------------------------------

std::string FilePrefsBackend::encode(const PrefMap& values) {
  json vals = json::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      vals[key] = {{"int", *i}};
    } else if (const float* f = std::get_if<float>(&value)) {
      // The float goes out as the double of the same value: it reads back bit for bit.
      if (std::isnan(*f))
        vals[key] = {{"float", "nan"}};
      else if (std::isinf(*f))
        vals[key] = {{"float", *f > 0 ? "inf" : "-inf"}};
      else
        vals[key] = {{"float", static_cast<double>(*f)}};
    } else {
      vals[key] = {{"string", std::get<std::string>(value)}};
    }
  }
  const json doc = {{"quarryPrefs", kFormat}, {"values", vals}};
  try {
    return doc.dump(2) + "\n";
  } catch (const json::type_error&) {
    // A string that is not UTF-8 (the game stores none): written with replacement
    // characters rather than not at all, and said so.
    reportWarning("prefs: a string value is not UTF-8; its bad bytes are saved as U+FFFD");
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  }
}

std::optional<PrefMap> FilePrefsBackend::decode(std::string_view text, std::string& reason) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {  // a syntax error, or a number too big even for a double
    // The library quotes the bytes it read last, raw; the log escapes what is not text.
    reason = "not JSON: " + std::string(e.what());
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("quarryPrefs") || !doc.contains("values")) {
    reason = "not a preference file (no \"quarryPrefs\" and \"values\")";
    return std::nullopt;
  }
  if (int32Of(doc["quarryPrefs"]) != kFormat) {
    reason = "unknown preference file format " + doc["quarryPrefs"].dump();
    return std::nullopt;
  }
  const json& vals = doc["values"];
  if (!vals.is_object()) {
    reason = "\"values\" is not an object";
    return std::nullopt;
  }
  PrefMap out;
  for (const auto& [key, entry] : vals.items()) {
    const std::string where = "the value \"" + key + "\" ";
    if (!entry.is_object() || entry.size() != 1) {
      reason = where + "is not {\"int\"|\"float\"|\"string\": ...}";
      return std::nullopt;
    }
    const auto first = entry.begin();  // the one member: its key names the type
    const std::string& type = first.key();
    const auto& v = first.value();
    if (type == "int") {
      const std::optional<int> i = int32Of(v);
      if (!i) {
        reason = where + "is not a 32-bit integer";
        return std::nullopt;
      }
      out.emplace(key, *i);
    } else if (type == "float") {
      if (v.is_number()) {
        // A number beyond the float range (1e300, or 1e400 that reads as infinite) is as
        // bad as a word: the non-finite values have their own names.
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
          reason = where + "is out of the float range";
          return std::nullopt;
        }
        out.emplace(key, static_cast<float>(d));
      } else if (v == "nan") {
        out.emplace(key, std::numeric_limits<float>::quiet_NaN());
      } else if (v == "inf" || v == "-inf") {
        const float inf = std::numeric_limits<float>::infinity();
        out.emplace(key, v == "inf" ? inf : -inf);
      } else {
        reason = where + "is not a float";
        return std::nullopt;
      }
    } else if (type == "string") {
      if (!v.is_string()) {
        reason = where + "is not a string";
        return std::nullopt;
      }
      out.emplace(key, v.get<std::string>());
    } else {
      reason = where + "has the unknown type \"" + type + "\"";
      return std::nullopt;
    }
  }
  return out;
}

// --- Files ----------------------------------------------------------------------------

PrefMap FilePrefsBackend::load() {
  PrefMap values;
  const auto text = durable_.load([&values](std::string_view t, std::string& reason) {
    std::optional<PrefMap> decoded = decode(t, reason);
    if (decoded) values = std::move(*decoded);
    return decoded.has_value();
  });
  return text ? values : PrefMap{};
}

bool FilePrefsBackend::save(const PrefMap& values) {
  return durable_.save(encode(values));
}

// --- Where the file lives ---------------------------------------------------------------

fs::path defaultPrefsPath() {
  return playerFiles().prefs;
}

}  // namespace quarry
