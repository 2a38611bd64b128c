// SPDX-License-Identifier: MIT
#pragma once
// What the menu tests observe of the services around the menus: ad requests, opened
// pages, completed levels. Kept in one place so every test reads them the same way.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace quarry::test::menus {

struct AdRequests {
  int banners = 0;
  int interstitials = 0;
  int nativeMain = 0;
  int nativeRemovals = 0;
};

/// Gives the run the game's own settings (assets/settings.json): store, policy, ads.
void useGameSettings(World& w);
/// Creates a live ads manager and / or native-ad panel in the current construction.
void makeAdServices(World& w, bool adsManager = true, bool nativeAds = true);
/// What the menus asked of the ad services so far in this run.
AdRequests adRequests();
/// Pages opened in the system browser so far, as full URLs.
std::vector<std::string> openedUrls();
/// The screen was told to stay awake.
bool screenKeptAwake();
/// The settings the menus read, as the running platform reports them.
std::string setting(const std::string& key);
std::string applicationIdentifier();
/// `value` as it appears in an opened URL's query.
std::string expectedQueryValue(const std::string& value);
/// A quit was asked for.
bool quitAsked();
/// A HUD (on an inactive object, so none of its own set-up runs) that completes levels,
/// reachable through UIHandler::manager. A completion raises "Levels" when it equals
/// CurrentLevel and stops game time.
void makeHud(World& w);

}  // namespace quarry::test::menus
