// SPDX-License-Identifier: MIT
// The simulated native-ad plugin behind platform/native_ads.h: its event handlers, init
// with a preloaded interstitial, native ads by instance name, and the interstitial.

#include <algorithm>

#include "runtime/ads/ads_networks.h"

namespace quarry {

namespace {

using adsim::Network;
using adsim::sim;
using Networks = adsim::SimulatedAds::Networks;

// The handler list is read when the posted task runs, so an owner destroyed in between gets no
// call. The strings are captured by value because the caller's may be gone by then. liveHandlers
// returns a copy, which lets a handler register another during the loop.
void postNativeEvent(Networks& s, nativeads::Plugin::Channel c, std::string name,
                     std::string message) {
  s.post([&s, c, name, message] {
    s.record(Network::Native, "event " + name, 0, message);
    for (auto& h : s.plugin.liveHandlers(c)) h(name, message);
  });
}

}  // namespace

namespace nativeads {

Plugin& Plugin::shared() noexcept {
  return sim().plugin;
}

void Plugin::addBannerEventHandler(Component& owner, EventHandler h) noexcept {
  sim().record(Network::Native, "addHandler", 0, "banner");
  addHandler(Channel::Banner, owner, std::move(h));
}
void Plugin::addInterstitialEventHandler(Component& owner, EventHandler h) noexcept {
  sim().record(Network::Native, "addHandler", 0, "interstitial");
  addHandler(Channel::Interstitial, owner, std::move(h));
}
void Plugin::addRewardedVideoEventHandler(Component& owner, EventHandler h) noexcept {
  sim().record(Network::Native, "addHandler", 0, "rewardedVideo");
  addHandler(Channel::RewardedVideo, owner, std::move(h));
}
void Plugin::addNativeBannerEventHandler(Component& owner, EventHandler h) noexcept {
  sim().record(Network::Native, "addHandler", 0, "nativeBanner");
  addHandler(Channel::NativeBanner, owner, std::move(h));
}

void Plugin::addHandler(Channel c, Component& owner, EventHandler h) noexcept {
  // The handlers of destroyed owners go first: each scene load binds its own again.
  auto& list = handlers_[static_cast<int>(c)];
  std::erase_if(list, [](const Entry& e) { return !e.owner; });
  list.push_back({Ref<Component>(owner), std::move(h)});
}

std::vector<EventHandler> Plugin::liveHandlers(Channel c) noexcept {
  auto& list = handlers_[static_cast<int>(c)];
  std::erase_if(list, [](const Entry& e) { return !e.owner; });
  std::vector<EventHandler> out;
  for (const auto& e : list) out.push_back(e.handler);
  return out;
}

std::size_t Plugin::handlerCount(Channel c) noexcept {
  std::size_t n = 0;
  for (const auto& e : handlers_[static_cast<int>(c)])
    if (e.owner) ++n;
  return n;
}

void Plugin::init(const std::string& appId, const Properties& properties) noexcept {
  auto& s = sim();
  s.record(Network::Native, "init", 0,
           "appId=" + appId + " testing=" + (properties.testing ? "true" : "false"));
  // The plugin preloads an interstitial and reports it to the interstitial handlers.
  s.nativeInterstitialLoading = true;
  s.nativeInterstitialLoaded = false;
  const std::uint64_t ticket = ++s.nativeInterstitialTicket;
  s.after(s.config(Network::Native).loadDelaySeconds, [&s, ticket] {
    if (s.nativeInterstitialTicket != ticket) return;
    s.nativeInterstitialLoading = false;
    if (s.drawFill(Network::Native)) {
      s.nativeInterstitialLoaded = true;
      postNativeEvent(s, Channel::Interstitial, kAdLoaded, "");
    } else {
      postNativeEvent(s, Channel::Interstitial, kAdFailedToLoad,
                      s.config(Network::Native).noFillMessage);
    }
  });
}

void Plugin::showNativeRelative(int width, int height, int anchorCode, int yOffset,
                                const std::string& adUnitId,
                                const std::string& instanceName) noexcept {
  auto& s = sim();
  s.record(Network::Native, "showNativeRelative", 0,
           std::to_string(width) + "x" + std::to_string(height) +
               " anchor=" + std::to_string(anchorCode) + " y=" + std::to_string(yOffset) +
               " unit=" + adUnitId + " name=" + instanceName);
  auto& natives = s.natives();
  std::erase_if(natives,
                [&](const adsim::NativeState& n) { return n.instanceName == instanceName; });
  adsim::NativeState n;
  n.instanceName = instanceName;
  n.adUnitId = adUnitId;
  n.width = width;
  n.height = height;
  n.anchorCode = anchorCode;
  n.yOffset = yOffset;
  natives.push_back(n);
  const std::uint64_t ticket = s.nextId();
  natives.back().ticket = ticket;
  s.after(s.config(Network::Native).loadDelaySeconds, [&s, instanceName, ticket] {
    for (auto& ad : s.natives()) {
      if (ad.instanceName != instanceName || ad.ticket != ticket) continue;
      if (s.drawFill(Network::Native)) {
        ad.loaded = true;
        postNativeEvent(s, Channel::NativeBanner, kAdLoaded, instanceName);
      } else {
        postNativeEvent(s, Channel::NativeBanner, kAdFailedToLoad,
                        s.config(Network::Native).noFillMessage);
      }
    }
  });
}

void Plugin::removeNative(const std::string& instanceName) noexcept {
  auto& s = sim();
  s.record(Network::Native, "removeNative", 0, "name=" + instanceName);
  std::erase_if(s.natives(),
                [&](const adsim::NativeState& n) { return n.instanceName == instanceName; });
}

void Plugin::showInterstitial() noexcept {
  auto& s = sim();
  if (!s.nativeInterstitialLoaded) {
    s.record(Network::Native, "showInterstitial", 0, "(nothing loaded)");
    return;
  }
  switch (
      s.gateShow(Network::Native, "showInterstitial", 0, [&s] { s.plugin.showInterstitial(); })) {
    case Networks::ShowGate::Held:
      return;
    case Networks::ShowGate::Refused:
      postNativeEvent(s, Channel::Interstitial, kAdFailedToLoad, Networks::kScreenTaken);
      return;
    case Networks::ShowGate::Go:
      break;
  }
  s.record(Network::Native, "showInterstitial", 0, "");
  s.nativeInterstitialLoaded = false;
  adsim::FullScreen f;
  f.kind = adsim::FullScreen::Kind::NativeInterstitial;
  f.ended = [&s](adsim::VideoOutcome) {
    s.record(Network::Native, "interstitial.ended", 0, "");
    postNativeEvent(s, Channel::Interstitial, kAdClosed, "");
  };
  s.putUp(Network::Native, std::move(f), false);
  postNativeEvent(s, Channel::Interstitial, kAdOpened, "");
}

}  // namespace nativeads

}  // namespace quarry
