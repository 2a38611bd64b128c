#include "ads/ad_settings.h"

#include "platform/engine.h"
#include "platform/os.h"

namespace quarry::adsettings {

std::string get(std::string_view name) {
  std::string key = "ads.";
  key += name;
  std::string value = os::setting(key);
  if (value.empty()) log::error("ads: the setting \"" + key + "\" is missing from settings.json");
  return value;
}

void defaultFromSettings(std::string& field, std::string_view name) {
  if (field.empty()) field = get(name);
}

}  // namespace quarry::adsettings
