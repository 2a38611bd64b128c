// SPDX-License-Identifier: MIT
// The two settings files on any text:
//   - the game's settings (assets/settings.json): read, or refused with one message naming
//     where, keeping the values it had;
//   - the player's settings (settings.json beside the preference file, in the preference
//     file's format): a map read or refused with a reason, and every value of a read map
//     either taken in range or reported and replaced by its default.

#include <cmath>
#include <cstdlib>

#include "fuzz_support.h"
#include "runtime/os/settings.h"
#include "runtime/prefs/prefs_file.h"
#include "runtime/settings/player_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarry::fuzz::world();
  const std::string text = quarry::fuzz::text(data, size);

  quarry::os::Settings game;
  game.set("kept", "1");
  std::string error;
  if (!game.loadText(text, "settings.json", error) && (error.empty() || game.get("kept") != "1"))
    std::abort();  // a refusal says why and changes nothing

  std::string reason;
  const auto stored = quarry::FilePrefsBackend::decode(text, reason);
  if (!stored) return 0;
  std::vector<std::string> problems;
  const quarry::SettingsValues v = quarry::PlayerSettings::decode(*stored, problems);
  const auto volume = [](float f) { return std::isfinite(f) && f >= 0.0f && f <= 1.0f; };
  if (!volume(v.masterVolume) || !volume(v.musicVolume)) std::abort();
  const int quality = static_cast<int>(v.quality), pattern = static_cast<int>(v.armPattern);
  if (quality < 0 || quality > 2 || pattern < 0 || pattern > 1) std::abort();
  return 0;
}
