// SPDX-License-Identifier: MIT
#include "ads/ad_settings.h"

#include "platform/os.h"

namespace quarry::adsettings {

std::string get(std::string_view name) {
  // A missing setting is reported by the OS services, with its key.
  std::string key = "ads.";
  key += name;
  return os::setting(key);
}

void defaultFromSettings(std::string& field, std::string_view name) {
  if (field.empty()) field = get(name);
}

}  // namespace quarry::adsettings
