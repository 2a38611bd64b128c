// SPDX-License-Identifier: MIT
#include "runtime/ads/ads_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "runtime/os/settings.h"

namespace quarry::adsim {

namespace {

constexpr std::string_view kSettingsPrefix = "simulatedAds.";

// The number must use up the whole text: "2" passes, while "2s", "" and "inf" fail. `out` may have
// been written even when this returns false.
bool toNumber(std::string_view s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc{} && p == end && std::isfinite(out);
}

std::string quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

}  // namespace

bool parseAdsSetting(std::string_view key, std::string_view value, AdsSetting& out,
                     std::string& error) {
  AdsSetting s;
  std::string_view name = key;
  if (const auto dot = key.find('.'); dot != std::string_view::npos) {
    const std::string_view network = key.substr(0, dot);
    name = key.substr(dot + 1);
    for (Network n : {Network::Primary, Network::Secondary, Network::Native})
      if (network == toString(n)) s.network = n;
    if (!s.network) {
      error =
          std::string(key) + ": " + quoted(network) + " is not a network: ads1, ads2 or nativeads";
      return false;
    }
  }
  if (name == "fill") {
    s.key = AdsSetting::Key::Fill;
    double p = 0.0;
    if (value == "always") {
      s.fill = Fill::always();
    } else if (value == "never") {
      s.fill = Fill::never();
    } else if (value.starts_with("chance:") && toNumber(value.substr(7), p) && p >= 0.0 &&
               p <= 1.0) {
      s.fill = Fill::chance(p, 1);
    } else {
      error = std::string(key) + ": " + quoted(value) +
              " is not always, never or chance:P with P from 0 to 1";
      return false;
    }
  } else if (name == "delay") {
    s.key = AdsSetting::Key::Delay;
    if (!toNumber(value, s.delaySeconds) || s.delaySeconds < 0.0) {
      error = std::string(key) + ": " + quoted(value) + " is not a number of seconds (0 or more)";
      return false;
    }
  } else if (name == "video") {
    s.key = AdsSetting::Key::Video;
    if (value == "watched") {
      s.video = VideoOutcome::Watched;
    } else if (value == "skipped") {
      s.video = VideoOutcome::Skipped;
    } else if (value == "failed") {
      s.video = VideoOutcome::Failed;
    } else if (value == "closed") {
      s.video = VideoOutcome::ClosedEarly;
    } else {
      error =
          std::string(key) + ": " + quoted(value) + " is not watched, skipped, failed or closed";
      return false;
    }
  } else if (name == "behind") {
    s.key = AdsSetting::Key::Behind;
    if (s.network) {
      error = std::string(key) + ": behind is one setting of all the networks (no " +
              std::string(key.substr(0, key.find('.'))) + ". before it)";
      return false;
    }
    if (value != "holds" && value != "runs") {
      error = std::string(key) + ": " + quoted(value) + " is not holds or runs";
      return false;
    }
    s.runsBehind = value == "runs";
  } else {
    error = std::string(key) + ": " + quoted(name) +
            " is not a setting of the simulated ads: fill, delay, video or behind";
    return false;
  }
  out = s;
  return true;
}

bool parseAdsSpec(std::string_view spec, std::vector<AdsSetting>& out, std::string& error) {
  std::vector<AdsSetting> read;
  std::size_t start = 0;
  // With <= a trailing comma gets one more pass: "fill=never," ends in an empty item, which is
  // refused, and so is an empty SPEC.
  while (start <= spec.size()) {
    const std::size_t comma = std::min(spec.find(',', start), spec.size());
    const std::string_view item = spec.substr(start, comma - start);
    const auto eq = item.find('=');
    if (eq == std::string_view::npos || eq == 0) {
      error = quoted(item) + " is not KEY=VALUE (for instance fill=never)";
      return false;
    }
    AdsSetting s;
    if (!parseAdsSetting(item.substr(0, eq), item.substr(eq + 1), s, error)) return false;
    read.push_back(s);
    start = comma + 1;
  }
  out.insert(out.end(), read.begin(), read.end());
  return true;
}

bool adsSettingsOf(const os::Settings& settings, std::vector<AdsSetting>& out, std::string& error) {
  std::vector<AdsSetting> read;
  for (const auto& [key, value] : settings.values()) {
    if (!key.starts_with(kSettingsPrefix)) continue;
    AdsSetting s;
    if (!parseAdsSetting(std::string_view(key).substr(kSettingsPrefix.size()), value, s, error)) {
      // parseAdsSetting saw the key without its prefix; putting it back makes the message name the
      // full key, such as "simulatedAds.ads2.delay".
      error = std::string(kSettingsPrefix) + error;
      return false;
    }
    read.push_back(s);
  }
  // All-network settings first, so that a network's own one wins whatever the key order.
  std::stable_partition(read.begin(), read.end(),
                        [](const AdsSetting& s) { return !s.network.has_value(); });
  out.insert(out.end(), read.begin(), read.end());
  return true;
}

void apply(SimulatedAds& ads, const std::vector<AdsSetting>& settings) {
  for (const AdsSetting& s : settings)
    for (Network n : {Network::Primary, Network::Secondary, Network::Native}) {
      if (s.key == AdsSetting::Key::Behind) {
        ads.setGameRunsBehind(s.runsBehind);
        break;
      }
      if (s.network && *s.network != n) continue;
      switch (s.key) {
        case AdsSetting::Key::Fill:
          ads.setFill(n, s.fill);
          break;
        case AdsSetting::Key::Delay:
          ads.config(n).loadDelaySeconds = s.delaySeconds;
          break;
        case AdsSetting::Key::Video:
          ads.config(n).autoOutcome = s.video;
          break;
        case AdsSetting::Key::Behind:
          break;
      }
    }
}

}  // namespace quarry::adsim
