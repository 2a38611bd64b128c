// SPDX-License-Identifier: MIT
#pragma once
// The native-ad plugin as the game sees it (namespace nativeads): native ads placed
// relative to a screen anchor, an interstitial, and four event handlers that receive an
// event name and a message. Events are raised on the game's main loop. No call throws:
// a failure is the handlers' failed-to-load event.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace quarry::nativeads {

/// The plugin's screen anchors, by its numeric codes.
namespace anchor {
inline constexpr int kTopLeft = 1;
inline constexpr int kTopCentre = 2;
inline constexpr int kTopRight = 3;
inline constexpr int kMiddleLeft = 4;
inline constexpr int kCentre = 5;
inline constexpr int kMiddleRight = 6;
inline constexpr int kBottomLeft = 7;
inline constexpr int kBottomCentre = 8;
inline constexpr int kBottomRight = 9;
}  // namespace anchor

/// The plugin's event names.
inline constexpr const char* kAdLoaded = "onAdLoaded";
inline constexpr const char* kAdFailedToLoad = "onAdFailedToLoad";
inline constexpr const char* kAdOpened = "onAdOpened";
inline constexpr const char* kAdClosed = "onAdClosed";

/// Start-up options of the plugin.
struct Properties {
  /// Serve test ads.
  bool testing = false;
};

/// An event handler: (event name, message).
using EventHandler = std::function<void(const std::string& name, const std::string& message)>;

/// The plugin's shared main object, one per run.
class Plugin {
 public:
  static Plugin& shared() noexcept;

  /// Adds a handler for each kind of event; one bound to `owner` ends with it.
  void addBannerEventHandler(Component& owner, EventHandler h) noexcept;
  void addInterstitialEventHandler(Component& owner, EventHandler h) noexcept;
  void addRewardedVideoEventHandler(Component& owner, EventHandler h) noexcept;
  void addNativeBannerEventHandler(Component& owner, EventHandler h) noexcept;

  /// Starts the plugin (again) with an application identifier; it then preloads an
  /// interstitial and reports it through the interstitial handlers.
  void init(const std::string& appId, const Properties& properties) noexcept;
  /// Shows a native ad of `width` x `height` at `anchorCode`, moved down by `yOffset`,
  /// under `instanceName`; an ad already shown under that name is replaced.
  void showNativeRelative(int width, int height, int anchorCode, int yOffset,
                          const std::string& adUnitId, const std::string& instanceName) noexcept;
  /// Removes the native ad shown under `instanceName` (nothing if none).
  void removeNative(const std::string& instanceName) noexcept;
  /// Shows the preloaded interstitial; nothing when none is loaded.
  void showInterstitial() noexcept;

  enum class Channel { Banner, Interstitial, RewardedVideo, NativeBanner };
  /// For the runtime: the live handlers of a channel (a copy).
  std::vector<EventHandler> liveHandlers(Channel c) noexcept;
  std::size_t handlerCount(Channel c) noexcept;

 private:
  struct Entry {
    Ref<Component> owner;
    EventHandler handler;
  };
  void addHandler(Channel c, Component& owner, EventHandler h) noexcept;
  std::vector<Entry> handlers_[4];
};

}  // namespace quarry::nativeads
