// SPDX-License-Identifier: MIT
#pragma once
// Private to the simulated ad networks: the state each network keeps and the service's
// side that their bindings (ads_primary_simulated.cpp, ads_secondary_simulated.cpp,
// native_ads_simulated.cpp) use. Tests and the window see ads_simulated.h only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/ads/ads_simulated.h"

namespace quarry::adsim {

struct SimulatedAds::Networks {
  explicit Networks(SimulatedAds& s) : service(s) {}

  /// The running world's networks.
  static Networks& current() { return *SimulatedAds::current().networks_; }
  /// The live ones, or nullptr while no run is going (ad handles dying with a run).
  static Networks* active() {
    SimulatedAds* s = SimulatedAds::active();
    return s ? s->networks_.get() : nullptr;
  }

  SimulatedAds& service;

  // --- The service, for the bindings -------------------------------------------------
  using ShowGate = SimulatedAds::ShowGate;
  static constexpr const char* kScreenTaken = SimulatedAds::kScreenTaken;

  NetworkConfig& config(Network n) { return service.config(n); }
  std::uint64_t nextId() { return service.nextId(); }
  void record(Network n, std::string call, std::uint64_t adId, std::string detail) {
    service.record(n, std::move(call), adId, std::move(detail));
  }
  void addRequest(RequestRecord r) { service.addRequest(std::move(r)); }
  bool drawFill(Network n) { return service.drawFill(n); }
  /// Runs `f` in the first pass at or after `delaySeconds` of the device clock from now.
  void after(double delaySeconds, std::function<void()> f) {
    service.after(delaySeconds, std::move(f));
  }
  /// Queues an event for the next pass.
  void post(std::function<void()> event) { service.post(std::move(event)); }
  /// Whether the show `call` of ad `adId` may go up now: Held (recorded; `again` runs once
  /// the consent panel is answered), Refused while another full-screen ad is up (recorded,
  /// with a debug line; the caller raises the ad's failure event), or Go.
  ShowGate gateShow(Network n, const std::string& call, std::uint64_t adId,
                    std::function<void()> again) {
    return service.gateShow(n, call, adId, std::move(again));
  }
  /// Puts a full-screen ad up (its `ended` says what its network does at the end) and,
  /// when the network answers by itself, ends it in time.
  std::uint64_t putUp(Network n, FullScreen f, bool video) {
    return service.putUp(n, std::move(f), video);
  }
  std::vector<BannerState>& banners() { return service.banners_; }
  std::vector<NativeState>& natives() { return service.natives_; }
  const std::vector<FullScreen>& fullScreen() const { return service.fullScreen_; }

  BannerState* banner(std::uint64_t id) {
    for (auto& b : service.banners_)
      if (b.id == id) return &b;
    return nullptr;
  }

  // --- Network #1 ----------------------------------------------------------------------
  struct InterstitialState {
    std::uint64_t id = 0;
    std::string adUnitId;
    bool loading = false, loaded = false, destroyed = false;
    std::uint64_t loadTicket = 0;
  };
  std::vector<InterstitialState> interstitials;
  InterstitialState* interstitial(std::uint64_t id) {
    for (auto& s : interstitials)
      if (s.id == id) return &s;
    return nullptr;
  }
  /// Live ad objects by id (registered by their constructors, removed by destructors).
  std::vector<std::pair<std::uint64_t, ads1::AdObject*>> handles;
  ads1::AdObject* handle(std::uint64_t id) const {
    for (const auto& [hid, p] : handles)
      if (hid == id) return p;
    return nullptr;
  }
  /// The rewarded video singleton (made on first use).
  ads1::RewardedVideoAd& rewardedVideo() {
    if (!rewarded) rewarded = std::make_unique<ads1::RewardedVideoAd>();
    return *rewarded;
  }
  std::unique_ptr<ads1::RewardedVideoAd> rewarded;
  bool rewardedLoading = false;
  bool rewardedLoaded = false;
  std::uint64_t rewardedTicket = 0;

  // --- Network #2: its default placement -------------------------------------------
  std::string secondaryGameId;
  bool secondaryInitialised = false;
  bool secondaryLoading = false;
  bool secondaryReady = false;

  // --- The native-ad plugin ------------------------------------------------------------
  nativeads::Plugin plugin;
  bool nativeInterstitialLoading = false;
  bool nativeInterstitialLoaded = false;
  std::uint64_t nativeInterstitialTicket = 0;
};

/// The running world's networks, for the bindings.
inline SimulatedAds::Networks& sim() {
  return SimulatedAds::Networks::current();
}

}  // namespace quarry::adsim
