// SPDX-License-Identifier: MIT
#pragma once
// The preference keys the game keeps between runs (a missing key reads as 0 / 0.0).

namespace quarry::keys {

/// int: levels completed in order = index of the highest unlocked level (0 up to the
/// number of levels).
inline constexpr const char* kLevels = "Levels";
/// float: the listener volume to use, 1.0 on, 0.0 off.
inline constexpr const char* kSound = "Sound";
/// int: driving controls, 0 touch-screen buttons, 1 steering wheel.
inline constexpr const char* kControls = "Controlls";
/// int: 0 before the main menu first started, 1 afterwards.
inline constexpr const char* kFirstLaunch = "FT";
/// int: privacy-policy consent, 1 accepted.
inline constexpr const char* kPolicy = "POLICY";
/// int: 1 switches PrimaryAds' banners and interstitials off.
inline constexpr const char* kRemoveAds = "RemoveAds";
/// int: set to 1 when a rewarded video of ad network #1 failed to load.
inline constexpr const char* kRewardedVideoFailed = "RVFail";
/// int: which game identifier ad network #2 is initialised with next (0 built-in, 1 scene's).
inline constexpr const char* kSecondary = "secondary";

}  // namespace quarry::keys
