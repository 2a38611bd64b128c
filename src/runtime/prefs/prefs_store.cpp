// SPDX-License-Identifier: MIT
#include "runtime/prefs/prefs_store.h"

namespace quarry {

PrefsStore::PrefsStore(std::unique_ptr<PrefsBackend> backend)
    : backend_(std::move(backend)), values_(backend_->load()) {}

PrefsStore::~PrefsStore() {
  flush();
}

int PrefsStore::getInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(def);
}

void PrefsStore::set(std::string_view key, PrefValue v) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Equality covers the type too: int 1 over float 1.0 is a change, while setting the same int
    // again causes no write.
    if (it->second == v) return;
    it->second = std::move(v);
  } else {
    values_.emplace(std::string(key), std::move(v));
  }
  dirty_ = true;
}

void PrefsStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void PrefsStore::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

void PrefsStore::flush() {
  if (!dirty_) return;
  if (backend_->save(values_)) dirty_ = false;
}

}  // namespace quarry
