// SPDX-License-Identifier: MIT
// The simulated network #2 behind platform/ads_secondary.h: initialise, the default
// placement's readiness (filling again after each show) and show with a result callback.

#include <algorithm>

#include "runtime/ads/ads_networks.h"

namespace quarry {

namespace {

using adsim::Network;
using adsim::sim;
using Networks = adsim::SimulatedAds::Networks;

// Callers check first that nothing is ready or loading, since each call adds a timer. The fill is
// drawn when the delay has passed, so a fill setting changed during the wait still counts. A
// failed load is not retried here: the placement stays empty until the next initialize.
void startLoad(Networks& s) {
  s.secondaryLoading = true;
  s.after(s.config(Network::Secondary).loadDelaySeconds, [&s] {
    s.secondaryLoading = false;
    const bool filled = s.drawFill(Network::Secondary);
    s.record(Network::Secondary, filled ? "loaded" : "failedToLoad", 0, "default placement");
    s.secondaryReady = filled;
  });
}

}  // namespace

namespace ads2 {

const char* toString(ShowResult r) noexcept {
  switch (r) {
    case ShowResult::Failed:
      return "failed";
    case ShowResult::Skipped:
      return "skipped";
    case ShowResult::Finished:
      return "finished";
  }
  return "?";
}

void initialize(const std::string& gameId, bool testMode) noexcept {
  auto& s = sim();
  s.record(Network::Secondary, "initialize", 0,
           "gameId=" + gameId + " testMode=" + (testMode ? "true" : "false"));
  s.secondaryGameId = gameId;
  s.secondaryInitialised = true;
  // Initialising again keeps a video that is ready; otherwise the placement starts filling.
  const bool showing = std::any_of(s.fullScreen().begin(), s.fullScreen().end(), [](const auto& f) {
    return f.kind == adsim::FullScreen::Kind::SecondaryVideo;
  });
  if (!s.secondaryReady && !s.secondaryLoading && !showing) startLoad(s);
}

bool isReady() noexcept {
  auto& s = sim();
  s.record(Network::Secondary, "isReady", 0, s.secondaryReady ? "true" : "false");
  return s.secondaryReady;
}

void show() noexcept {
  ShowOptions none;
  show(none);
}

void show(const ShowOptions& options) noexcept {
  auto& s = sim();
  const char* cb = options.resultCallback ? "with callback" : "no callback";
  if (!s.secondaryReady) {
    s.record(Network::Secondary, "show", 0, std::string(cb) + " (not ready)");
    return;
  }
  switch (s.gateShow(Network::Secondary, "show", 0, [options] { show(options); })) {
    case Networks::ShowGate::Held:
      return;
    case Networks::ShowGate::Refused:
      if (options.resultCallback) {
        auto callback = options.resultCallback;
        s.post([&s, callback] {
          s.record(Network::Secondary, "result", 0, toString(ShowResult::Failed));
          callback(ShowResult::Failed);
        });
      }
      return;
    case Networks::ShowGate::Go:
      break;
  }
  s.record(Network::Secondary, "show", 0, cb);
  s.secondaryReady = false;
  adsim::FullScreen f;
  f.kind = adsim::FullScreen::Kind::SecondaryVideo;
  f.ended = [&s, callback = options.resultCallback](adsim::VideoOutcome outcome) {
    ShowResult result = ShowResult::Finished;
    if (outcome == adsim::VideoOutcome::Failed)
      result = ShowResult::Failed;
    else if (outcome != adsim::VideoOutcome::Watched)
      result = ShowResult::Skipped;
    s.record(Network::Secondary, "ended", 0, toString(result));
    if (callback) {
      s.post([&s, callback, result] {
        s.record(Network::Secondary, "result", 0, toString(result));
        callback(result);
      });
    }
    // The placement fills again for the next show.
    if (s.secondaryInitialised && !s.secondaryReady && !s.secondaryLoading) startLoad(s);
  };
  s.putUp(Network::Secondary, std::move(f), true);
}

}  // namespace ads2

}  // namespace quarry
