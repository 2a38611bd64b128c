// SPDX-License-Identifier: MIT
#pragma once
// Ad network #2 as the game sees it (namespace ads2): video ads on a default placement,
// with a ready check and an optional result callback. The callback runs on the game's
// main loop when the video ends, never inside show(). No call throws: a failure is the
// Failed result.

#include <functional>
#include <string>

namespace quarry::ads2 {

/// How a shown video ended.
enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };

const char* toString(ShowResult r) noexcept;

struct ShowOptions {
  /// Called once when the video ends; may be empty.
  std::function<void(ShowResult)> resultCallback;
};

/// Initialises the network with a game identifier; may be called again, with another one.
void initialize(const std::string& gameId, bool testMode) noexcept;
/// The default placement has a video ready to show.
bool isReady() noexcept;
/// Shows the default placement without a result callback; nothing when not ready.
void show() noexcept;
/// Shows the default placement; nothing (and no callback) when not ready.
void show(const ShowOptions& options) noexcept;

}  // namespace quarry::ads2
