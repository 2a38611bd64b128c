// SPDX-License-Identifier: MIT
#pragma once
// The preference store: typed values by key in memory, written through a backend at
// the end of every frame that changed them (and at exit).

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace quarry {

using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

/// Where the values live between runs.
class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;
  /// The stored values; an unreadable store is reported by the backend and reads as
  /// its best fallback (the previous good copy, or nothing).
  virtual PrefMap load() = 0;
  /// Writes all values; false (and a logged error) when they could not be written.
  virtual bool save(const PrefMap& values) = 0;
};

/// Keeps values in memory only; counts the writes (tests).
class MemoryPrefsBackend : public PrefsBackend {
 public:
  explicit MemoryPrefsBackend(PrefMap initial = {}) : stored_(std::move(initial)) {}
  PrefMap load() override { return stored_; }
  bool save(const PrefMap& values) override {
    stored_ = values;
    ++writes_;
    return true;
  }
  int writes() const { return writes_; }
  const PrefMap& stored() const { return stored_; }

 private:
  PrefMap stored_;
  int writes_ = 0;
};

class PrefsStore {
 public:
  explicit PrefsStore(std::unique_ptr<PrefsBackend> backend);
  ~PrefsStore();

  /// The stored value, or `def` when the key is missing or holds another type.
  int getInt(std::string_view key, int def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = {}) const;
  void setInt(std::string_view key, int v) { set(key, v); }
  void setFloat(std::string_view key, float v) { set(key, v); }
  void setString(std::string_view key, std::string_view v) { set(key, std::string(v)); }
  bool hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
  void deleteKey(std::string_view key);
  void deleteAll();

  /// Writes when something changed since the last write; keeps trying on failure.
  void flush();
  bool dirty() const { return dirty_; }
  const PrefMap& values() const { return values_; }
  PrefsBackend& backend() { return *backend_; }

 private:
  void set(std::string_view key, PrefValue v);
  std::unique_ptr<PrefsBackend> backend_;
  PrefMap values_;
  bool dirty_ = false;
};

}  // namespace quarry
