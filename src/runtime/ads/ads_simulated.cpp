// SPDX-License-Identifier: MIT
// Simulated ad networks, the shared service: load timers on the device clock, fill
// draws, the records of calls and requests, the full-screen stack and its rules (one at a
// time, none while the consent panel asks), and the pass that delivers events in the
// world's input stage. Each network's binding is a file of its own:
// ads_primary_simulated.cpp, ads_secondary_simulated.cpp, native_ads_simulated.cpp.

#include "runtime/ads/ads_simulated.h"

#include <algorithm>
#include <utility>

#include "runtime/ads/ads_networks.h"
#include "runtime/core/input_tap.h"
#include "runtime/core/world.h"

namespace quarry {

namespace adsim {

namespace {
SimulatedAds* gActive = nullptr;
}  // namespace

const char* toString(Network n) {
  switch (n) {
    case Network::Primary:
      return "ads1";
    case Network::Secondary:
      return "ads2";
    case Network::Native:
      return "nativeads";
  }
  return "?";
}

const char* toString(VideoOutcome o) {
  switch (o) {
    case VideoOutcome::Watched:
      return "watched";
    case VideoOutcome::Skipped:
      return "skipped";
    case VideoOutcome::Failed:
      return "failed";
    case VideoOutcome::ClosedEarly:
      return "closed early";
  }
  return "?";
}

const char* toString(FullScreen::Kind k) {
  switch (k) {
    case FullScreen::Kind::Interstitial:
      return "interstitial";
    case FullScreen::Kind::RewardedVideo:
      return "rewarded video";
    case FullScreen::Kind::SecondaryVideo:
      return "network #2 video";
    case FullScreen::Kind::NativeInterstitial:
      return "plugin interstitial";
  }
  return "?";
}

SimulatedAds::SimulatedAds()
    : world_(World::current()), networks_(std::make_unique<Networks>(*this)) {
  for (int i = 0; i < 3; ++i) fillRandom_[i].seed(configs_[i].fill.seed);
  gActive = this;
  // Events are delivered where input is: before the frame steps, on the main loop. While
  // a full-screen ad holds the game, only the networks' own timers run (the ad's countdown,
  // loads); what they raise waits for the game to come back.
  if (world_) {
    world_->addInputStage([this] { pump(); });
    world_->addHeldStage([this] { runDueTimers(); });
  }
}

SimulatedAds::~SimulatedAds() {
  // From here on the ad handles that die with the service must not call back.
  gActive = nullptr;
}

SimulatedAds& SimulatedAds::current() {
  return World::current()->service<SimulatedAds>();
}
SimulatedAds* SimulatedAds::active() {
  return gActive;
}

void SimulatedAds::setFill(Network n, Fill f) {
  config(n).fill = f;
  fillRandom_[static_cast<int>(n)].seed(f.seed);
}

void SimulatedAds::setAutoAnswers(std::optional<VideoOutcome> video,
                                  std::optional<double> interstitialSeconds) {
  for (auto& c : configs_) {
    c.autoOutcome = video;
    c.interstitialSeconds = interstitialSeconds;
  }
}

double SimulatedAds::nowSeconds() const {
  return world_ ? toSeconds(world_->deviceTime()) : 0.0;
}

void SimulatedAds::record(Network n, std::string call, std::uint64_t adId, std::string detail) {
  std::string line = std::string(toString(n)) + ": " + call;
  if (adId) line += " #" + std::to_string(adId);
  if (!detail.empty()) line += " " + detail;
  log::debug(line);
  calls_.push_back({n, std::move(call), adId, std::move(detail), nowSeconds()});
  trimRecords();
}

void SimulatedAds::addRequest(RequestRecord r) {
  requests_.push_back(std::move(r));
  trimRecords();
}

void SimulatedAds::keepAllRecords(bool on) {
  keepAllRecords_ = on;
  trimRecords();
}

void SimulatedAds::trimRecords() {
  if (keepAllRecords_) return;
  while (calls_.size() > kKeptRecords) calls_.pop_front();
  while (requests_.size() > kKeptRecords) requests_.pop_front();
}

std::size_t SimulatedAds::count(std::string_view call) const {
  return static_cast<std::size_t>(std::count_if(
      calls_.begin(), calls_.end(), [&](const CallRecord& r) { return r.call == call; }));
}

std::size_t SimulatedAds::count(Network n, std::string_view call) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(),
                    [&](const CallRecord& r) { return r.network == n && r.call == call; }));
}

void SimulatedAds::clearRecords() {
  calls_.clear();
  requests_.clear();
}

bool SimulatedAds::drawFill(Network n) {
  const Fill& f = config(n).fill;
  switch (f.mode) {
    case Fill::Mode::Always:
      return true;
    case Fill::Mode::Never:
      return false;
    case Fill::Mode::Probability: {
      std::uniform_real_distribution<double> u(0.0, 1.0);
      return u(fillRandom_[static_cast<int>(n)]) < f.probability;
    }
  }
  return true;
}

void SimulatedAds::after(double delaySeconds, std::function<void()> f) {
  const TimeUnits now = world_ ? world_->deviceTime() : 0;
  // Any delay a setting or a recording holds: beyond a hundred days it never comes in a run.
  constexpr double kLongest = 100.0 * 24 * 3600;
  const double delay = delaySeconds > 0.0 ? std::min(delaySeconds, kLongest) : 0.0;
  timers_.push_back({now + toUnits(delay), ++timerOrder_, std::move(f)});
}

void SimulatedAds::runDueTimers() {
  // Timers that were due when the pass began, in due order; what they start waits.
  const TimeUnits now = world_ ? world_->deviceTime() : 0;
  const std::uint64_t lastOrder = timerOrder_;
  std::vector<Timer> due;
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->due <= now && it->order <= lastOrder) {
      due.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& t : due) t.run();
}

void SimulatedAds::pump() {
  runDueTimers();
  // Events raised so far; those that handlers raise wait for the next pass.
  auto batch = std::move(events_);
  events_.clear();
  for (auto& e : batch) e();
}

const BannerState* SimulatedAds::banner(std::uint64_t id) const {
  for (const auto& b : banners_)
    if (b.id == id) return &b;
  return nullptr;
}

bool SimulatedAds::interstitialLoaded(std::uint64_t id) const {
  for (const auto& s : networks_->interstitials)
    if (s.id == id) return s.loaded && !s.destroyed;
  return false;
}

bool SimulatedAds::rewardedVideoLoaded() const {
  return networks_->rewardedLoaded;
}

bool SimulatedAds::secondaryPlacementReady() const {
  return networks_->secondaryReady;
}

const std::string& SimulatedAds::secondaryGame() const {
  return networks_->secondaryGameId;
}

bool SimulatedAds::videoShowing() const {
  return std::any_of(fullScreen_.begin(), fullScreen_.end(), [](const FullScreen& f) {
    return f.kind == FullScreen::Kind::RewardedVideo || f.kind == FullScreen::Kind::SecondaryVideo;
  });
}

bool SimulatedAds::interstitialShowing() const {
  return std::any_of(fullScreen_.begin(), fullScreen_.end(), [](const FullScreen& f) {
    return f.kind == FullScreen::Kind::Interstitial ||
           f.kind == FullScreen::Kind::NativeInterstitial;
  });
}

bool SimulatedAds::finishVideo(VideoOutcome outcome) {
  // The player's answer: a recorder notes it for a replay.
  if (InputTap* tap = world_ ? world_->inputTap() : nullptr)
    tap->adAnswer(true, static_cast<int>(outcome));
  for (auto it = fullScreen_.rbegin(); it != fullScreen_.rend(); ++it)
    if (it->kind == FullScreen::Kind::RewardedVideo || it->kind == FullScreen::Kind::SecondaryVideo)
      return endShowing(it->showId, outcome);
  return false;
}

bool SimulatedAds::closeInterstitial() {
  if (InputTap* tap = world_ ? world_->inputTap() : nullptr) tap->adAnswer(false, 0);
  for (auto it = fullScreen_.rbegin(); it != fullScreen_.rend(); ++it)
    if (it->kind == FullScreen::Kind::Interstitial ||
        it->kind == FullScreen::Kind::NativeInterstitial)
      return endShowing(it->showId, VideoOutcome::ClosedEarly);
  return false;
}

void SimulatedAds::setConsentPending(bool pending) {
  consentPending_ = pending;
  if (pending) return;
  // Answered: what waited goes up now, in order (the first one takes the screen).
  auto held = std::exchange(held_, {});
  for (auto& show : held) show();
}

SimulatedAds::ShowGate SimulatedAds::gateShow(Network n, const std::string& call,
                                              std::uint64_t adId, std::function<void()> again) {
  if (consentPending_) {
    record(n, call, adId, "(held until the consent panel is answered)");
    held_.push_back(std::move(again));
    return ShowGate::Held;
  }
  if (fullScreen_.empty()) return ShowGate::Go;
  record(n, call, adId, "(refused: a full-screen ad is on screen)");
  std::string line = std::string(toString(n)) + ": " + call;
  if (adId) line += " #" + std::to_string(adId);
  log::debug(line + " refused: the " + toString(fullScreen_.back().kind) + " is still on screen");
  return ShowGate::Refused;
}

bool SimulatedAds::endShowing(std::uint64_t showId, VideoOutcome outcome) {
  auto it = std::find_if(fullScreen_.begin(), fullScreen_.end(),
                         [&](const FullScreen& f) { return f.showId == showId; });
  if (it == fullScreen_.end()) return false;
  FullScreen f = std::move(*it);
  fullScreen_.erase(it);
  if (world_) world_->setHeld(!runsBehind_ && !fullScreen_.empty());  // back next frame
  if (f.ended) f.ended(outcome);
  return true;
}

std::uint64_t SimulatedAds::putUp(Network n, FullScreen f, bool video) {
  f.showId = nextId();
  f.startedAt = nowSeconds();
  const std::uint64_t showId = f.showId;
  fullScreen_.push_back(std::move(f));
  if (world_) world_->setHeld(!runsBehind_);  // the game stands still from the next frame
  const auto& c = config(n);
  if (video && c.autoOutcome) {
    const auto outcome = *c.autoOutcome;
    after(c.videoSeconds, [this, showId, outcome] { endShowing(showId, outcome); });
  } else if (!video && c.interstitialSeconds) {
    after(*c.interstitialSeconds,
          [this, showId] { endShowing(showId, VideoOutcome::ClosedEarly); });
  }
  return showId;
}

}  // namespace adsim

// [SECTION] adconsent: the consent panel -------------------------------------------

namespace adconsent {

void setPanelShown(bool shown) noexcept {
  // Also called while a run ends, its networks perhaps gone already.
  if (adsim::SimulatedAds* s = adsim::SimulatedAds::active()) s->setConsentPending(shown);
}

}  // namespace adconsent

// Every run gets its networks with the world, so that their pass is in the input stage
// before any game code can reach them.
QUARRY_STATIC_RESET(SimulatedAdNetworks) {
  if (World* w = World::current()) w->service<adsim::SimulatedAds>();
}

}  // namespace quarry
