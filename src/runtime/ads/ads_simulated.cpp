// Simulated ad networks: the backend of platform/ads_primary.h (ads1), ads_secondary.h
// (ads2) and native_ads.h (nativeads). Implements:
//   - ads1: initialise, banners (size, position, visibility), interstitials, the rewarded
//     video singleton, the request builder;
//   - ads2: initialise, the default placement's readiness and show with a result callback;
//   - nativeads: the plugin's handlers, init, native ads by instance name, interstitial.
// Loads finish after a delay on the device clock; events reach the game in the world's
// input stage, never inside the call that caused them.

#include "runtime/ads/ads_simulated.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "runtime/core/input_tap.h"
#include "runtime/core/world.h"

namespace quarry {

// [SECTION] The service ----------------------------------------------------------------

namespace adsim {

namespace {
SimulatedAds* gActive = nullptr;

const char* sizeKind(const ads1::AdSize& s) {
  switch (s.kind) {
    case ads1::AdSize::Kind::Standard:
      return "standard";
    case ads1::AdSize::Kind::Smart:
      return "smart";
    case ads1::AdSize::Kind::Custom:
      return "custom";
  }
  return "?";
}

std::string describeSize(const ads1::AdSize& s) {
  return std::string(sizeKind(s)) + " " + std::to_string(s.width) + "x" + std::to_string(s.height);
}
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

SimulatedAds::SimulatedAds() : world_(World::current()) {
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
  timers_.push_back({now + toUnits(std::max(0.0, delaySeconds)), ++timerOrder_, std::move(f)});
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

BannerState* SimulatedAds::bannerState(std::uint64_t id) {
  for (auto& b : banners_)
    if (b.id == id) return &b;
  return nullptr;
}

SimulatedAds::InterstitialState* SimulatedAds::interstitialState(std::uint64_t id) {
  for (auto& s : interstitials_)
    if (s.id == id) return &s;
  return nullptr;
}

bool SimulatedAds::interstitialLoaded(std::uint64_t id) const {
  for (const auto& s : interstitials_)
    if (s.id == id) return s.loaded && !s.destroyed;
  return false;
}

ads1::AdObject* SimulatedAds::handle(std::uint64_t id) const {
  for (const auto& [hid, p] : handles_)
    if (hid == id) return p;
  return nullptr;
}

ads1::RewardedVideoAd& SimulatedAds::rewardedVideo() {
  if (!rewarded_) rewarded_ = std::make_unique<ads1::RewardedVideoAd>();
  return *rewarded_;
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

void SimulatedAds::putOnScreen(FullScreen f) {
  fullScreen_.push_back(std::move(f));
  // The game stands still behind it from the next frame on.
  if (world_) world_->setHeld(true);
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

}  // namespace adsim

// [SECTION] Delivering events ----------------------------------------------------------

namespace {

using adsim::Network;
using adsim::SimulatedAds;

SimulatedAds& sim() {
  return SimulatedAds::current();
}

bool adDestroyed(SimulatedAds& s, std::uint64_t id) {
  if (const auto* b = s.bannerState(id)) return b->destroyed;
  if (const auto* i = s.interstitialState(id)) return i->destroyed;
  return false;
}

/// Queues event `name` of ad object `id` (of type T); at delivery the object must still
/// exist and not be destroyed, also between one handler and the next.
template <class T, class Args, class Get>
void postEvent(SimulatedAds& s, Network n, std::uint64_t id, const char* name, Get get, Args args) {
  s.post([&s, n, id, name, get, args] {
    ads1::AdObject* obj = s.handle(id);
    if (!obj || adDestroyed(s, id)) return;
    s.record(n, std::string("event ") + name, id, "");
    auto handlers = get(static_cast<T&>(*obj)).liveHandlers();
    for (auto& h : handlers) {
      obj = s.handle(id);
      if (!obj || adDestroyed(s, id)) break;
      h(*obj, args);
    }
  });
}

template <class T, class Args>
void postAdEvent(SimulatedAds& s, std::uint64_t id, const char* name,
                 ads1::AdEvent<Args> ads1::AdEvents::*ev, Args args = {}) {
  postEvent<T>(
      s, Network::Primary, id, name, [ev](T& o) -> ads1::AdEvent<Args>& { return o.events.*ev; },
      std::move(args));
}

template <class Args>
void postRewardedEvent(SimulatedAds& s, const char* name,
                       ads1::AdEvent<Args> ads1::RewardedVideoAd::*ev, Args args = {}) {
  const std::uint64_t id = s.rewardedVideo().id();
  postEvent<ads1::RewardedVideoAd>(
      s, Network::Primary, id, name,
      [ev](ads1::RewardedVideoAd& o) -> ads1::AdEvent<Args>& { return o.*ev; }, std::move(args));
}

void postNativeEvent(SimulatedAds& s, nativeads::Plugin::Channel c, std::string name,
                     std::string message) {
  s.post([&s, c, name, message] {
    s.record(Network::Native, "event " + name, 0, message);
    for (auto& h : s.plugin().liveHandlers(c)) h(name, message);
  });
}

void startSecondaryLoad(SimulatedAds& s) {
  s.secondaryLoading = true;
  s.after(s.config(Network::Secondary).loadDelaySeconds, [&s] {
    s.secondaryLoading = false;
    const bool filled = s.drawFill(Network::Secondary);
    s.record(Network::Secondary, filled ? "loaded" : "failedToLoad", 0, "default placement");
    s.secondaryReady = filled;
  });
}

}  // namespace

namespace adsim {

bool SimulatedAds::endShowing(std::uint64_t showId, VideoOutcome outcome) {
  auto it = std::find_if(fullScreen_.begin(), fullScreen_.end(),
                         [&](const FullScreen& f) { return f.showId == showId; });
  if (it == fullScreen_.end()) return false;
  FullScreen f = std::move(*it);
  fullScreen_.erase(it);
  if (world_) world_->setHeld(!fullScreen_.empty());  // the game comes back next frame
  switch (f.kind) {
    case FullScreen::Kind::Interstitial:
      record(Network::Primary, "InterstitialAd.ended", f.adId, "");
      postAdEvent<ads1::InterstitialAd, ads1::EventArgs>(*this, f.adId, "closed",
                                                         &ads1::AdEvents::closed);
      break;
    case FullScreen::Kind::NativeInterstitial:
      record(Network::Native, "interstitial.ended", 0, "");
      postNativeEvent(*this, nativeads::Plugin::Channel::Interstitial, nativeads::kAdClosed, "");
      break;
    case FullScreen::Kind::RewardedVideo: {
      record(Network::Primary, "RewardedVideoAd.ended", f.adId, toString(outcome));
      if (outcome == VideoOutcome::Watched) {
        ads1::RewardArgs reward;
        reward.type = config(Network::Primary).rewardType;
        reward.amount = config(Network::Primary).rewardAmount;
        postRewardedEvent(*this, "rewarded", &ads1::RewardedVideoAd::rewarded, reward);
      }
      postRewardedEvent<ads1::EventArgs>(*this, "closed", &ads1::RewardedVideoAd::closed);
      break;
    }
    case FullScreen::Kind::SecondaryVideo: {
      ads2::ShowResult result = ads2::ShowResult::Finished;
      if (outcome == VideoOutcome::Failed)
        result = ads2::ShowResult::Failed;
      else if (outcome != VideoOutcome::Watched)
        result = ads2::ShowResult::Skipped;
      record(Network::Secondary, "ended", 0, ads2::toString(result));
      if (f.callback) {
        auto cb = std::move(f.callback);
        post([this, cb, result] {
          record(Network::Secondary, "result", 0, ads2::toString(result));
          cb(result);
        });
      }
      // The placement fills again for the next show.
      if (secondaryInitialised && !secondaryReady && !secondaryLoading) startSecondaryLoad(*this);
      break;
    }
  }
  return true;
}

}  // namespace adsim

namespace {

/// Puts a full-screen ad up and, when the network answers by itself, ends it in time.
std::uint64_t putUp(SimulatedAds& s, Network n, adsim::FullScreen f, bool video) {
  f.showId = s.nextId();
  f.startedAt = s.nowSeconds();
  const std::uint64_t showId = f.showId;
  s.putOnScreen(std::move(f));
  const auto& c = s.config(n);
  if (video && c.autoOutcome) {
    const auto outcome = *c.autoOutcome;
    s.after(c.videoSeconds, [&s, showId, outcome] { s.endShowing(showId, outcome); });
  } else if (!video && c.interstitialSeconds) {
    s.after(*c.interstitialSeconds,
            [&s, showId] { s.endShowing(showId, adsim::VideoOutcome::ClosedEarly); });
  }
  return showId;
}

}  // namespace

// [SECTION] ads1: network #1 ---------------------------------------------------------------

namespace ads1 {

void initialize(const std::string& appId) {
  sim().record(Network::Primary, "initialize", 0, "appId=" + appId);
}

void setPauseAppWhileBackgrounded(bool on) {
  sim().record(Network::Primary, "setPauseAppWhileBackgrounded", 0, on ? "true" : "false");
}

const char* toString(AdPosition p) {
  switch (p) {
    case AdPosition::Top:
      return "top";
    case AdPosition::Bottom:
      return "bottom";
    case AdPosition::TopLeft:
      return "top-left";
    case AdPosition::TopRight:
      return "top-right";
    case AdPosition::BottomLeft:
      return "bottom-left";
    case AdPosition::BottomRight:
      return "bottom-right";
  }
  return "?";
}

AdRequest::Builder& AdRequest::Builder::addTestDevice(const std::string& deviceId) {
  steps_.push_back({RequestStep::Kind::TestDevice, {}, deviceId});
  return *this;
}
AdRequest::Builder& AdRequest::Builder::addKeyword(const std::string& keyword) {
  steps_.push_back({RequestStep::Kind::Keyword, {}, keyword});
  return *this;
}
AdRequest::Builder& AdRequest::Builder::setGender(Gender g) {
  const char* v = g == Gender::Male ? "male" : g == Gender::Female ? "female" : "unknown";
  steps_.push_back({RequestStep::Kind::Gender, {}, v});
  return *this;
}
AdRequest::Builder& AdRequest::Builder::setBirthday(Date d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  steps_.push_back({RequestStep::Kind::Birthday, {}, buf});
  return *this;
}
AdRequest::Builder& AdRequest::Builder::tagForChildDirectedTreatment(bool childDirected) {
  steps_.push_back({RequestStep::Kind::ChildDirected, {}, childDirected ? "true" : "false"});
  return *this;
}
AdRequest::Builder& AdRequest::Builder::addExtra(const std::string& key, const std::string& value) {
  steps_.push_back({RequestStep::Kind::Extra, key, value});
  return *this;
}
AdRequest AdRequest::Builder::build() const {
  AdRequest r;
  r.steps_ = steps_;
  return r;
}

std::string AdRequest::describe() const {
  std::string out;
  for (const auto& s : steps_) {
    if (!out.empty()) out += ' ';
    switch (s.kind) {
      case RequestStep::Kind::TestDevice:
        out += "testDevice=" + s.value;
        break;
      case RequestStep::Kind::Keyword:
        out += "keyword=" + s.value;
        break;
      case RequestStep::Kind::Gender:
        out += "gender=" + s.value;
        break;
      case RequestStep::Kind::Birthday:
        out += "birthday=" + s.value;
        break;
      case RequestStep::Kind::ChildDirected:
        out += "childDirected=" + s.value;
        break;
      case RequestStep::Kind::Extra:
        out += "extra:" + s.key + "=" + s.value;
        break;
    }
  }
  return out.empty() ? "(empty)" : out;
}

// --- Banners ---------------------------------------------------------------------

BannerView::BannerView(const std::string& adUnitId, AdSize size, AdPosition position) {
  auto& s = sim();
  id_ = s.nextId();
  adsim::BannerState b;
  b.id = id_;
  b.adUnitId = adUnitId;
  b.size = size;
  b.position = position;
  s.bannerStates().push_back(b);
  s.handles().push_back({id_, this});
  s.record(Network::Primary, "BannerView.create", id_,
           "unit=" + adUnitId + " size=" + adsim::describeSize(size) +
               " position=" + toString(position));
}

BannerView::~BannerView() {
  SimulatedAds* s = SimulatedAds::active();
  if (!s) return;
  std::erase_if(s->handles(), [this](const auto& h) { return h.first == id_; });
  std::erase_if(s->bannerStates(), [this](const adsim::BannerState& b) { return b.id == id_; });
  s->record(Network::Primary, "BannerView.free", id_, "");
}

void BannerView::loadAd(const AdRequest& request) {
  auto& s = sim();
  s.record(Network::Primary, "BannerView.loadAd", id_, request.describe());
  auto* b = s.bannerState(id_);
  s.addRequest({"banner", id_, b ? b->adUnitId : std::string(), request});
  if (!b || b->destroyed) return;
  const std::uint64_t id = id_;
  s.after(s.config(Network::Primary).loadDelaySeconds, [&s, id] {
    auto* st = s.bannerState(id);
    if (!st || st->destroyed) return;
    if (s.drawFill(Network::Primary)) {
      st->loaded = true;
      postAdEvent<BannerView, EventArgs>(s, id, "loaded", &AdEvents::loaded);
    } else {
      FailedToLoadArgs a;
      a.message = s.config(Network::Primary).noFillMessage;
      postAdEvent<BannerView>(s, id, "failedToLoad", &AdEvents::failedToLoad, a);
    }
  });
}

void BannerView::show() {
  auto& s = sim();
  s.record(Network::Primary, "BannerView.show", id_, "");
  if (auto* b = s.bannerState(id_); b && !b->destroyed) b->visible = true;
}

void BannerView::hide() {
  auto& s = sim();
  s.record(Network::Primary, "BannerView.hide", id_, "");
  if (auto* b = s.bannerState(id_); b && !b->destroyed) b->visible = false;
}

void BannerView::destroy() {
  auto& s = sim();
  s.record(Network::Primary, "BannerView.destroy", id_, "");
  if (auto* b = s.bannerState(id_)) {
    b->destroyed = true;
    b->visible = false;
  }
}

// --- Interstitials -----------------------------------------------------------------

InterstitialAd::InterstitialAd(const std::string& adUnitId) {
  auto& s = sim();
  id_ = s.nextId();
  SimulatedAds::InterstitialState st;
  st.id = id_;
  st.adUnitId = adUnitId;
  s.interstitialStates().push_back(st);
  s.handles().push_back({id_, this});
  s.record(Network::Primary, "InterstitialAd.create", id_, "unit=" + adUnitId);
}

InterstitialAd::~InterstitialAd() {
  SimulatedAds* s = SimulatedAds::active();
  if (!s) return;
  std::erase_if(s->handles(), [this](const auto& h) { return h.first == id_; });
  std::erase_if(s->interstitialStates(), [this](const auto& st) { return st.id == id_; });
  s->record(Network::Primary, "InterstitialAd.free", id_, "");
}

void InterstitialAd::loadAd(const AdRequest& request) {
  auto& s = sim();
  s.record(Network::Primary, "InterstitialAd.loadAd", id_, request.describe());
  auto* st = s.interstitialState(id_);
  s.addRequest({"interstitial", id_, st ? st->adUnitId : std::string(), request});
  if (!st || st->destroyed) return;
  st->loading = true;
  st->loaded = false;
  const std::uint64_t ticket = ++st->loadTicket;
  const std::uint64_t id = id_;
  s.after(s.config(Network::Primary).loadDelaySeconds, [&s, id, ticket] {
    auto* st = s.interstitialState(id);
    if (!st || st->destroyed || st->loadTicket != ticket) return;
    st->loading = false;
    if (s.drawFill(Network::Primary)) {
      st->loaded = true;
      postAdEvent<InterstitialAd, EventArgs>(s, id, "loaded", &AdEvents::loaded);
    } else {
      FailedToLoadArgs a;
      a.message = s.config(Network::Primary).noFillMessage;
      postAdEvent<InterstitialAd>(s, id, "failedToLoad", &AdEvents::failedToLoad, a);
    }
  });
}

bool InterstitialAd::isLoaded() const {
  auto& s = sim();
  const bool loaded = s.interstitialLoaded(id_);
  s.record(Network::Primary, "InterstitialAd.isLoaded", id_, loaded ? "true" : "false");
  return loaded;
}

void InterstitialAd::show() {
  auto& s = sim();
  auto* st = s.interstitialState(id_);
  if (!st || st->destroyed || !st->loaded) {
    s.record(Network::Primary, "InterstitialAd.show", id_, "(nothing loaded)");
    return;
  }
  const std::uint64_t id = id_;
  switch (s.gateShow(Network::Primary, "InterstitialAd.show", id_, [&s, id] {
    if (ads1::AdObject* ad = s.handle(id)) static_cast<InterstitialAd*>(ad)->show();
  })) {
    case SimulatedAds::ShowGate::Held:
      return;
    case SimulatedAds::ShowGate::Refused: {
      // It stays loaded: it was not shown.
      FailedToLoadArgs a;
      a.message = SimulatedAds::kScreenTaken;
      postAdEvent<InterstitialAd>(s, id_, "failedToLoad", &AdEvents::failedToLoad, a);
      return;
    }
    case SimulatedAds::ShowGate::Go:
      break;
  }
  s.record(Network::Primary, "InterstitialAd.show", id_, "");
  st->loaded = false;
  adsim::FullScreen f;
  f.kind = adsim::FullScreen::Kind::Interstitial;
  f.adId = id_;
  putUp(s, Network::Primary, std::move(f), false);
  postAdEvent<InterstitialAd, EventArgs>(s, id_, "opening", &AdEvents::opening);
}

void InterstitialAd::destroy() {
  auto& s = sim();
  s.record(Network::Primary, "InterstitialAd.destroy", id_, "");
  if (auto* st = s.interstitialState(id_)) {
    st->destroyed = true;
    st->loaded = false;
  }
}

// --- The rewarded video ------------------------------------------------------------

RewardedVideoAd* RewardedVideoAd::instance() {
  return &sim().rewardedVideo();
}

RewardedVideoAd::RewardedVideoAd() {
  auto& s = sim();
  id_ = s.nextId();
  s.handles().push_back({id_, this});
}

RewardedVideoAd::~RewardedVideoAd() {
  if (SimulatedAds* s = SimulatedAds::active())
    std::erase_if(s->handles(), [this](const auto& h) { return h.first == id_; });
}

void RewardedVideoAd::loadAd(const AdRequest& request, const std::string& adUnitId) {
  auto& s = sim();
  s.record(Network::Primary, "RewardedVideoAd.loadAd", id_,
           "unit=" + adUnitId + " " + request.describe());
  s.addRequest({"rewardedVideo", id_, adUnitId, request});
  // A new load replaces a loaded video; the one on screen, if any, plays on.
  s.rewardedLoading = true;
  s.rewardedLoaded = false;
  const std::uint64_t ticket = ++s.rewardedTicket;
  s.after(s.config(Network::Primary).loadDelaySeconds, [&s, ticket] {
    if (s.rewardedTicket != ticket) return;
    s.rewardedLoading = false;
    if (s.drawFill(Network::Primary)) {
      s.rewardedLoaded = true;
      postRewardedEvent<EventArgs>(s, "loaded", &RewardedVideoAd::loaded);
    } else {
      FailedToLoadArgs a;
      a.message = s.config(Network::Primary).noFillMessage;
      postRewardedEvent(s, "failedToLoad", &RewardedVideoAd::failedToLoad, a);
    }
  });
}

bool RewardedVideoAd::isLoaded() const {
  auto& s = sim();
  s.record(Network::Primary, "RewardedVideoAd.isLoaded", id_, s.rewardedLoaded ? "true" : "false");
  return s.rewardedLoaded;
}

void RewardedVideoAd::show() {
  auto& s = sim();
  if (!s.rewardedLoaded) {
    s.record(Network::Primary, "RewardedVideoAd.show", id_, "(nothing loaded)");
    return;
  }
  switch (s.gateShow(Network::Primary, "RewardedVideoAd.show", id_,
                     [&s] { s.rewardedVideo().show(); })) {
    case SimulatedAds::ShowGate::Held:
      return;
    case SimulatedAds::ShowGate::Refused: {
      FailedToLoadArgs a;
      a.message = SimulatedAds::kScreenTaken;
      postRewardedEvent(s, "failedToLoad", &RewardedVideoAd::failedToLoad, a);
      return;
    }
    case SimulatedAds::ShowGate::Go:
      break;
  }
  s.record(Network::Primary, "RewardedVideoAd.show", id_, "");
  s.rewardedLoaded = false;
  adsim::FullScreen f;
  f.kind = adsim::FullScreen::Kind::RewardedVideo;
  f.adId = id_;
  putUp(s, Network::Primary, std::move(f), true);
  postRewardedEvent<EventArgs>(s, "opening", &RewardedVideoAd::opening);
  postRewardedEvent<EventArgs>(s, "started", &RewardedVideoAd::started);
}

}  // namespace ads1

// [SECTION] ads2: network #2 ---------------------------------------------------------------

namespace ads2 {

const char* toString(ShowResult r) {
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

void initialize(const std::string& gameId, bool testMode) {
  auto& s = sim();
  s.record(Network::Secondary, "initialize", 0,
           "gameId=" + gameId + " testMode=" + (testMode ? "true" : "false"));
  s.secondaryGameId = gameId;
  s.secondaryInitialised = true;
  // Initialising again keeps a video that is ready; otherwise the placement starts filling.
  const bool showing = std::any_of(s.fullScreen().begin(), s.fullScreen().end(), [](const auto& f) {
    return f.kind == adsim::FullScreen::Kind::SecondaryVideo;
  });
  if (!s.secondaryReady && !s.secondaryLoading && !showing) startSecondaryLoad(s);
}

bool isReady() {
  auto& s = sim();
  s.record(Network::Secondary, "isReady", 0, s.secondaryReady ? "true" : "false");
  return s.secondaryReady;
}

void show() {
  ShowOptions none;
  show(none);
}

void show(const ShowOptions& options) {
  auto& s = sim();
  const char* cb = options.resultCallback ? "with callback" : "no callback";
  if (!s.secondaryReady) {
    s.record(Network::Secondary, "show", 0, std::string(cb) + " (not ready)");
    return;
  }
  switch (s.gateShow(Network::Secondary, "show", 0, [options] { show(options); })) {
    case SimulatedAds::ShowGate::Held:
      return;
    case SimulatedAds::ShowGate::Refused:
      if (options.resultCallback) {
        auto callback = options.resultCallback;
        s.post([&s, callback] {
          s.record(Network::Secondary, "result", 0, toString(ShowResult::Failed));
          callback(ShowResult::Failed);
        });
      }
      return;
    case SimulatedAds::ShowGate::Go:
      break;
  }
  s.record(Network::Secondary, "show", 0, cb);
  s.secondaryReady = false;
  adsim::FullScreen f;
  f.kind = adsim::FullScreen::Kind::SecondaryVideo;
  f.callback = options.resultCallback;
  putUp(s, Network::Secondary, std::move(f), true);
}

}  // namespace ads2

// [SECTION] nativeads: the plugin ------------------------------------------------------

namespace nativeads {

Plugin& Plugin::shared() {
  return sim().plugin();
}

void Plugin::addBannerEventHandler(Component& owner, EventHandler h) {
  sim().record(Network::Native, "addHandler", 0, "banner");
  addHandler(Channel::Banner, owner, std::move(h));
}
void Plugin::addInterstitialEventHandler(Component& owner, EventHandler h) {
  sim().record(Network::Native, "addHandler", 0, "interstitial");
  addHandler(Channel::Interstitial, owner, std::move(h));
}
void Plugin::addRewardedVideoEventHandler(Component& owner, EventHandler h) {
  sim().record(Network::Native, "addHandler", 0, "rewardedVideo");
  addHandler(Channel::RewardedVideo, owner, std::move(h));
}
void Plugin::addNativeBannerEventHandler(Component& owner, EventHandler h) {
  sim().record(Network::Native, "addHandler", 0, "nativeBanner");
  addHandler(Channel::NativeBanner, owner, std::move(h));
}

void Plugin::addHandler(Channel c, Component& owner, EventHandler h) {
  // The handlers of destroyed owners go first: each scene load binds its own again.
  auto& list = handlers_[static_cast<int>(c)];
  std::erase_if(list, [](const Entry& e) { return !e.owner; });
  list.push_back({Ref<Component>(owner), std::move(h)});
}

std::vector<EventHandler> Plugin::liveHandlers(Channel c) {
  auto& list = handlers_[static_cast<int>(c)];
  std::erase_if(list, [](const Entry& e) { return !e.owner; });
  std::vector<EventHandler> out;
  for (const auto& e : list) out.push_back(e.handler);
  return out;
}

std::size_t Plugin::handlerCount(Channel c) {
  std::size_t n = 0;
  for (const auto& e : handlers_[static_cast<int>(c)])
    if (e.owner) ++n;
  return n;
}

void Plugin::init(const std::string& appId, const Properties& properties) {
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
                                const std::string& adUnitId, const std::string& instanceName) {
  auto& s = sim();
  s.record(Network::Native, "showNativeRelative", 0,
           std::to_string(width) + "x" + std::to_string(height) +
               " anchor=" + std::to_string(anchorCode) + " y=" + std::to_string(yOffset) +
               " unit=" + adUnitId + " name=" + instanceName);
  auto& natives = s.nativeStates();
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
    for (auto& ad : s.nativeStates()) {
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

void Plugin::removeNative(const std::string& instanceName) {
  auto& s = sim();
  s.record(Network::Native, "removeNative", 0, "name=" + instanceName);
  std::erase_if(s.nativeStates(),
                [&](const adsim::NativeState& n) { return n.instanceName == instanceName; });
}

void Plugin::showInterstitial() {
  auto& s = sim();
  if (!s.nativeInterstitialLoaded) {
    s.record(Network::Native, "showInterstitial", 0, "(nothing loaded)");
    return;
  }
  switch (
      s.gateShow(Network::Native, "showInterstitial", 0, [&s] { s.plugin().showInterstitial(); })) {
    case SimulatedAds::ShowGate::Held:
      return;
    case SimulatedAds::ShowGate::Refused:
      postNativeEvent(s, Channel::Interstitial, kAdFailedToLoad, SimulatedAds::kScreenTaken);
      return;
    case SimulatedAds::ShowGate::Go:
      break;
  }
  s.record(Network::Native, "showInterstitial", 0, "");
  s.nativeInterstitialLoaded = false;
  adsim::FullScreen f;
  f.kind = adsim::FullScreen::Kind::NativeInterstitial;
  putUp(s, Network::Native, std::move(f), false);
  postNativeEvent(s, Channel::Interstitial, kAdOpened, "");
}

}  // namespace nativeads

// [SECTION] adconsent: the consent panel -------------------------------------------

namespace adconsent {

void setPanelShown(bool shown) {
  // Also called while a run ends, its networks perhaps gone already.
  if (SimulatedAds* s = SimulatedAds::active()) s->setConsentPending(shown);
}

}  // namespace adconsent

// Every run gets its networks with the world, so that their pass is in the input stage
// before any game code can reach them.
QUARRY_STATIC_RESET(SimulatedAdNetworks) {
  if (World* w = World::current()) w->service<adsim::SimulatedAds>();
}

}  // namespace quarry
