// SPDX-License-Identifier: MIT
#pragma once
// Operating-system services: the system browser, quitting, the application identifier,
// keeping the screen awake, the device's back key and the window's focus.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quarry::os {

using QueryParam = std::pair<std::string_view, std::string_view>;

/// A setting of the game's settings file ("storeAddress", "studioName", "policyAddress").
std::string setting(std::string_view key);
/// Opens `address` + `path` + "?k=v&..." in the system browser. Only https addresses
/// are accepted; query values are percent-encoded. Failure is logged, never raised.
void openUrl(std::string_view address, std::string_view path,
             std::initializer_list<QueryParam> query = {});
/// The running application's identifier (a setting).
std::string applicationIdentifier();
/// Ends the run at the end of this frame.
void quit();
/// Never let the screen sleep while the game runs.
void keepScreenAwake(bool on);
/// The back key (Escape) was released during this frame.
bool backKeyReleased();
/// The game's window lost the input focus during this frame (never in a headless run).
bool windowFocusLost();

}  // namespace quarry::os
