// SPDX-License-Identifier: MIT
#include "runtime/os/settings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runtime/scene_io/json_doc.h"

namespace quarry::os {

namespace {

// Gives the "name:line:column" prefix of a message, such as "settings.json:3:7".
std::string at(std::string_view where, scene_io::TextPos pos) {
  return std::string(where) + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

// Flattens one object into dotted keys. Strings are kept as they are, numbers and
// booleans as they are written; arrays and null are refused (no setting is a list).
bool flatten(const scene_io::JsonValue& object, const std::string& prefix, std::string_view where,
             std::map<std::string, std::string, std::less<>>& out, std::string& error) {
  for (const auto& [member, value] : object.members) {
    const std::string key = prefix.empty() ? member.key : prefix + "." + member.key;
    // With dots allowed in names, {"a.b": 1} and {"a": {"b": 1}} would both claim the key "a.b".
    if (member.key.empty() || member.key.find('.') != std::string::npos) {
      error = at(where, member.keyPos) + ": setting names may not be empty or contain '.'";
      return false;
    }
    switch (value.type) {
      case scene_io::JsonValue::Type::Object:
        // The deeper call has already written `error`, with the position of the faulty member, so
        // it is passed up unchanged.
        if (!flatten(value, key, where, out, error)) return false;
        break;
      case scene_io::JsonValue::Type::String:
        out[key] = value.string;
        break;
      case scene_io::JsonValue::Type::Number:
        // A number that is not integral is printed with six decimals: 0.5 is stored as "0.500000".
        out[key] = value.integral ? std::to_string(value.integer) : std::to_string(value.number);
        break;
      case scene_io::JsonValue::Type::Bool:
        out[key] = value.boolean ? "true" : "false";
        break;
      default:
        error = at(where, value.pos) + ": the setting \"" + key +
                "\" must be a string, number, true/false or an object, not " + value.typeName();
        return false;
    }
  }
  return true;
}

}  // namespace

bool Settings::loadFile(const std::filesystem::path& file, std::string& error) {
  // Binary mode hands the parser the file's bytes without any line-end translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot read the settings file (" + std::strerror(errno) + ")";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return loadText(text.str(), file.string(), error);
}

bool Settings::loadText(std::string_view text, std::string_view where, std::string& error) {
  scene_io::JsonValue root;
  scene_io::JsonSyntaxError syntax;
  if (!scene_io::parseJson(text, root, syntax)) {
    error = at(where, syntax.pos) + ": " + syntax.what;
    return false;
  }
  if (!root.isObject()) {
    error = at(where, root.pos) + ": expected an object of settings, found " + root.typeName();
    return false;
  }
  std::map<std::string, std::string, std::less<>> values;
  // On failure the map may be half filled; it is local and simply dropped.
  if (!flatten(root, "", where, values, error)) return false;
  values_ = std::move(values);
  return true;
}

std::string Settings::get(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string() : it->second;
}

}  // namespace quarry::os
