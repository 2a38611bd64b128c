// SPDX-License-Identifier: MIT
#pragma once
// The identifiers of the ad networks that the game has built in: the "ads" section of the
// settings file, read through the OS services.

#include <string>
#include <string_view>

namespace quarry::adsettings {

/// The setting "ads.<name>"; "" (and a warning naming it) when it is missing.
std::string get(std::string_view name);
/// A scene-set identifier the scene left empty takes the setting "ads.<name>".
void defaultFromSettings(std::string& field, std::string_view name);

}  // namespace quarry::adsettings
