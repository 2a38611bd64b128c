// SPDX-License-Identifier: MIT
#pragma once
// The game's settings (assets/settings.json): store, studio and policy addresses, the
// application identifier and the ad networks' identifiers. Nested objects are reached
// with dotted keys: {"ads": {"nativeAppId": "..."}} is the setting "ads.nativeAppId".

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace quarry::os {

class Settings {
 public:
  /// Replaces all values with those of the file. On a missing, unreadable or malformed file
  /// returns false with one message naming the file (and line and column), keeping the old values.
  bool loadFile(const std::filesystem::path& file, std::string& error);
  /// Replaces all values with those of a JSON text; `where` names it in the message.
  bool loadText(std::string_view text, std::string_view where, std::string& error);

  /// The value, or "" when the key is not set.
  std::string get(std::string_view key) const;
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  /// Sets one value (tests, the command line).
  void set(std::string_view key, std::string_view value) { values_[std::string(key)] = value; }
  void clear() { values_.clear(); }
  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace quarry::os
