// SPDX-License-Identifier: MIT
#pragma once
// Choosing how the simulated networks behave, from the command line (--ads SPEC) or the
// settings file (keys under "simulatedAds"): each network's fill, load delay and how a
// shown video ends.
//
//   SPEC     = SETTING[,SETTING...]
//   SETTING  = [NETWORK.]KEY=VALUE     NETWORK: ads1, ads2 or nativeads (none: all three)
//   fill=always | never | chance:P     P from 0 to 1: the share of loads that fill
//   delay=SECONDS                      from a load request to its answer (0 or more)
//   video=watched | skipped | failed | closed
//                                      how a video that answers itself ends (headless
//                                      runs, the autopilot; in the window the player does)
//   behind=holds | runs                whether the game stands still behind a full-screen
//                                      ad (holds, as a phone holds it) or runs on (for the
//                                      cases where an offer's ring runs out during a video);
//                                      for all three networks at once
//
// In settings.json the same keys nest: {"simulatedAds": {"fill": "never",
// "ads2": {"delay": 2}}}.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ads/ads_simulated.h"

namespace quarry::os {
class Settings;
}

namespace quarry::adsim {

/// One checked setting: for one network, or for all three when `network` is empty.
struct AdsSetting {
  std::optional<Network> network;
  enum class Key : std::uint8_t { Fill, Delay, Video, Behind };
  Key key = Key::Fill;
  Fill fill;
  double delaySeconds = 0.0;
  VideoOutcome video = VideoOutcome::Watched;
  bool runsBehind = false;  ///< Behind: the game runs on behind a full-screen ad
};

/// Reads one "[NETWORK.]KEY" = VALUE; false with a message naming what is wrong.
bool parseAdsSetting(std::string_view key, std::string_view value, AdsSetting& out,
                     std::string& error);
/// Reads a whole SPEC ("fill=never,ads2.delay=2"), appending to `out`.
bool parseAdsSpec(std::string_view spec, std::vector<AdsSetting>& out, std::string& error);
/// The settings under "simulatedAds" in the game's settings, in key order; a bad one is
/// an error naming its key.
bool adsSettingsOf(const os::Settings& settings, std::vector<AdsSetting>& out, std::string& error);

/// Gives the networks these settings, in order (a later one wins).
void apply(SimulatedAds& ads, const std::vector<AdsSetting>& settings);

}  // namespace quarry::adsim
