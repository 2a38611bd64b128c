// SPDX-License-Identifier: MIT
#pragma once
// A fixed-clock world with the simulated ad networks at hand, for the ads components.

#include <string>
#include <vector>

#include "runtime/ads/ads_simulated.h"
#include "runtime/os/os_services.h"
#include "support/world_fixture.h"

namespace quarry::test {

class AdsTest : public WorldTest {
 protected:
  adsim::SimulatedAds& ads = adsim::SimulatedAds::current();

  /// The game's own settings file, where the built-in identifiers live.
  AdsTest() {
    ads.keepAllRecords(true);  // the tests read a whole run's calls
    std::string error;
    const bool ok = world.service<OsServices>().settings().loadFile(
        QUARRY_SOURCE_DIR "/assets/settings.json", error);
    EXPECT_TRUE(ok) << error;
  }

  /// Long enough for every load in flight to finish (0.5 s by default).
  void settle() { tick(frames(0.6)); }

  /// The full-screen ads actually shown, in order: 1 = network #1's interstitial,
  /// 2 = network #2's default placement.
  std::vector<int> interstitialShows() const {
    std::vector<int> out;
    for (const auto& c : ads.calls()) {
      if (c.network == adsim::Network::Primary && c.call == "InterstitialAd.show" &&
          c.detail.empty())
        out.push_back(1);
      if (c.network == adsim::Network::Secondary && c.call == "show" && c.detail == "no callback")
        out.push_back(2);
    }
    return out;
  }

  /// The game identifiers network #2 was initialised with, in order.
  std::vector<std::string> secondaryInits() const {
    std::vector<std::string> out;
    for (const auto& c : ads.calls())
      if (c.network == adsim::Network::Secondary && c.call == "initialize") {
        const auto end = c.detail.find(' ');
        out.push_back(c.detail.substr(7, end - 7));  // "gameId=<id> testMode=..."
      }
    return out;
  }

  /// The request steps as "kind:key=value" text, for readable comparisons.
  static std::vector<std::string> steps(const ads1::AdRequest& r) {
    std::vector<std::string> out;
    for (const auto& s : r.steps()) {
      std::string k;
      switch (s.kind) {
        case ads1::RequestStep::Kind::TestDevice:
          k = "testDevice";
          break;
        case ads1::RequestStep::Kind::Keyword:
          k = "keyword";
          break;
        case ads1::RequestStep::Kind::Gender:
          k = "gender";
          break;
        case ads1::RequestStep::Kind::Birthday:
          k = "birthday";
          break;
        case ads1::RequestStep::Kind::ChildDirected:
          k = "childDirected";
          break;
        case ads1::RequestStep::Kind::Extra:
          k = "extra:" + s.key;
          break;
      }
      out.push_back(k + "=" + s.value);
    }
    return out;
  }
};

}  // namespace quarry::test
