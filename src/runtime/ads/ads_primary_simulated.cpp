// SPDX-License-Identifier: MIT
// The simulated network #1 behind platform/ads_primary.h: initialise, banners (size,
// position, visibility), interstitials, the rewarded video singleton and the request
// builder. Loads finish after a delay on the device clock; events reach the game in the
// world's input stage, never inside the call that caused them.

#include <algorithm>
#include <cstdio>
#include <utility>

#include "runtime/ads/ads_networks.h"

namespace quarry {

namespace {

using adsim::Network;
using adsim::sim;
using Networks = adsim::SimulatedAds::Networks;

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

// The rewarded video is in neither list and so counts as not destroyed. An id already removed does
// too, which is why callers check the handle first.
bool adDestroyed(Networks& s, std::uint64_t id) {
  if (const auto* b = s.banner(id)) return b->destroyed;
  if (const auto* i = s.interstitial(id)) return i->destroyed;
  return false;
}

/// Queues event `name` of ad object `id` (of type T); at delivery the object must still
/// exist and not be destroyed, also between one handler and the next.
template <class T, class Args, class Get>
void postEvent(Networks& s, std::uint64_t id, const char* name, Get get, Args args) {
  // Carries the id and not a pointer, since the ad may be freed before the next pass; the event is
  // then dropped without a record. `name` is kept as a bare pointer, so it has to outlive the
  // queue, as string literals do.
  s.post([&s, id, name, get, args] {
    ads1::AdObject* obj = s.handle(id);
    if (!obj || adDestroyed(s, id)) return;
    s.record(Network::Primary, std::string("event ") + name, id, "");
    // The cast is unchecked: T has to be the class whose constructor registered this id.
    auto handlers = get(static_cast<T&>(*obj)).liveHandlers();
    for (auto& h : handlers) {
      // A handler may free the very ad it is called for, which would leave `obj` dangling, so the
      // pointer is fetched again before each call.
      obj = s.handle(id);
      if (!obj || adDestroyed(s, id)) break;
      h(*obj, args);
    }
  });
}

// For banners and interstitials, whose events sit together in the object's `events` member; `ev`
// picks one of them.
template <class T, class Args>
void postAdEvent(Networks& s, std::uint64_t id, const char* name,
                 ads1::AdEvent<Args> ads1::AdEvents::*ev, Args args = {}) {
  postEvent<T>(
      s, id, name, [ev](T& o) -> ads1::AdEvent<Args>& { return o.events.*ev; }, std::move(args));
}

// The rewarded video has its events directly in its class, so `ev` points into RewardedVideoAd
// itself. The id comes from the singleton, which is made here if nothing has used it yet.
template <class Args>
void postRewardedEvent(Networks& s, const char* name,
                       ads1::AdEvent<Args> ads1::RewardedVideoAd::*ev, Args args = {}) {
  const std::uint64_t id = s.rewardedVideo().id();
  postEvent<ads1::RewardedVideoAd>(
      s, id, name, [ev](ads1::RewardedVideoAd& o) -> ads1::AdEvent<Args>& { return o.*ev; },
      std::move(args));
}

}  // namespace

namespace ads1 {

void initialize(const std::string& appId) noexcept {
  sim().record(Network::Primary, "initialize", 0, "appId=" + appId);
}

void setPauseAppWhileBackgrounded(bool on) noexcept {
  sim().record(Network::Primary, "setPauseAppWhileBackgrounded", 0, on ? "true" : "false");
}

const char* toString(AdPosition p) noexcept {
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

AdRequest::Builder& AdRequest::Builder::addTestDevice(const std::string& deviceId) noexcept {
  steps_.push_back({RequestStep::Kind::TestDevice, {}, deviceId});
  return *this;
}
AdRequest::Builder& AdRequest::Builder::addKeyword(const std::string& keyword) noexcept {
  steps_.push_back({RequestStep::Kind::Keyword, {}, keyword});
  return *this;
}
AdRequest::Builder& AdRequest::Builder::setGender(Gender g) noexcept {
  const char* v = g == Gender::Male ? "male" : g == Gender::Female ? "female" : "unknown";
  steps_.push_back({RequestStep::Kind::Gender, {}, v});
  return *this;
}
AdRequest::Builder& AdRequest::Builder::setBirthday(Date d) noexcept {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  steps_.push_back({RequestStep::Kind::Birthday, {}, buf});
  return *this;
}
AdRequest::Builder& AdRequest::Builder::tagForChildDirectedTreatment(bool childDirected) noexcept {
  steps_.push_back({RequestStep::Kind::ChildDirected, {}, childDirected ? "true" : "false"});
  return *this;
}
AdRequest::Builder& AdRequest::Builder::addExtra(const std::string& key,
                                                 const std::string& value) noexcept {
  steps_.push_back({RequestStep::Kind::Extra, key, value});
  return *this;
}
AdRequest AdRequest::Builder::build() const noexcept {
  AdRequest r;
  r.steps_ = steps_;
  return r;
}

std::string AdRequest::describe() const noexcept {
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

BannerView::BannerView(const std::string& adUnitId, AdSize size, AdPosition position) noexcept {
  auto& s = sim();
  id_ = s.nextId();
  adsim::BannerState b;
  b.id = id_;
  b.adUnitId = adUnitId;
  b.size = size;
  b.position = position;
  s.banners().push_back(b);
  s.handles.push_back({id_, this});
  s.record(Network::Primary, "BannerView.create", id_,
           "unit=" + adUnitId + " size=" + describeSize(size) + " position=" + toString(position));
}

BannerView::~BannerView() {
  // The object may outlive its run. active() then gives nullptr, whereas sim() needs a running
  // world.
  Networks* s = Networks::active();
  if (!s) return;
  // Once the handle and the state are gone, load answers and events still waiting for this id find
  // nothing and end quietly.
  std::erase_if(s->handles, [this](const auto& h) { return h.first == id_; });
  std::erase_if(s->banners(), [this](const adsim::BannerState& b) { return b.id == id_; });
  s->record(Network::Primary, "BannerView.free", id_, "");
}

void BannerView::loadAd(const AdRequest& request) noexcept {
  auto& s = sim();
  s.record(Network::Primary, "BannerView.loadAd", id_, request.describe());
  auto* b = s.banner(id_);
  s.addRequest({"banner", id_, b ? b->adUnitId : std::string(), request});
  if (!b || b->destroyed) return;
  const std::uint64_t id = id_;
  s.after(s.config(Network::Primary).loadDelaySeconds, [&s, id] {
    auto* st = s.banner(id);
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

void BannerView::show() noexcept {
  auto& s = sim();
  s.record(Network::Primary, "BannerView.show", id_, "");
  if (auto* b = s.banner(id_); b && !b->destroyed) b->visible = true;
}

void BannerView::hide() noexcept {
  auto& s = sim();
  s.record(Network::Primary, "BannerView.hide", id_, "");
  if (auto* b = s.banner(id_); b && !b->destroyed) b->visible = false;
}

void BannerView::destroy() noexcept {
  auto& s = sim();
  s.record(Network::Primary, "BannerView.destroy", id_, "");
  if (auto* b = s.banner(id_)) {
    b->destroyed = true;
    b->visible = false;
  }
}

// --- Interstitials -----------------------------------------------------------------

InterstitialAd::InterstitialAd(const std::string& adUnitId) noexcept {
  auto& s = sim();
  id_ = s.nextId();
  Networks::InterstitialState st;
  st.id = id_;
  st.adUnitId = adUnitId;
  s.interstitials.push_back(st);
  s.handles.push_back({id_, this});
  s.record(Network::Primary, "InterstitialAd.create", id_, "unit=" + adUnitId);
}

InterstitialAd::~InterstitialAd() {
  Networks* s = Networks::active();
  if (!s) return;
  std::erase_if(s->handles, [this](const auto& h) { return h.first == id_; });
  std::erase_if(s->interstitials, [this](const auto& st) { return st.id == id_; });
  s->record(Network::Primary, "InterstitialAd.free", id_, "");
}

void InterstitialAd::loadAd(const AdRequest& request) noexcept {
  auto& s = sim();
  s.record(Network::Primary, "InterstitialAd.loadAd", id_, request.describe());
  auto* st = s.interstitial(id_);
  s.addRequest({"interstitial", id_, st ? st->adUnitId : std::string(), request});
  if (!st || st->destroyed) return;
  st->loading = true;
  st->loaded = false;
  const std::uint64_t ticket = ++st->loadTicket;
  const std::uint64_t id = id_;
  s.after(s.config(Network::Primary).loadDelaySeconds, [&s, id, ticket] {
    auto* st = s.interstitial(id);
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

bool InterstitialAd::isLoaded() const noexcept {
  auto& s = sim();
  const bool loaded = s.service.interstitialLoaded(id_);
  s.record(Network::Primary, "InterstitialAd.isLoaded", id_, loaded ? "true" : "false");
  return loaded;
}

void InterstitialAd::show() noexcept {
  auto& s = sim();
  auto* st = s.interstitial(id_);
  if (!st || st->destroyed || !st->loaded) {
    s.record(Network::Primary, "InterstitialAd.show", id_, "(nothing loaded)");
    return;
  }
  const std::uint64_t id = id_;
  switch (s.gateShow(Network::Primary, "InterstitialAd.show", id_, [&s, id] {
    if (ads1::AdObject* ad = s.handle(id)) static_cast<InterstitialAd*>(ad)->show();
  })) {
    case Networks::ShowGate::Held:
      return;
    case Networks::ShowGate::Refused: {
      // It stays loaded: it was not shown.
      FailedToLoadArgs a;
      a.message = Networks::kScreenTaken;
      postAdEvent<InterstitialAd>(s, id_, "failedToLoad", &AdEvents::failedToLoad, a);
      return;
    }
    case Networks::ShowGate::Go:
      break;
  }
  s.record(Network::Primary, "InterstitialAd.show", id_, "");
  st->loaded = false;
  adsim::FullScreen f;
  f.kind = adsim::FullScreen::Kind::Interstitial;
  f.adId = id_;
  f.ended = [&s, id](adsim::VideoOutcome) {
    s.record(Network::Primary, "InterstitialAd.ended", id, "");
    postAdEvent<InterstitialAd, EventArgs>(s, id, "closed", &AdEvents::closed);
  };
  s.putUp(Network::Primary, std::move(f), false);
  postAdEvent<InterstitialAd, EventArgs>(s, id_, "opening", &AdEvents::opening);
}

void InterstitialAd::destroy() noexcept {
  auto& s = sim();
  s.record(Network::Primary, "InterstitialAd.destroy", id_, "");
  if (auto* st = s.interstitial(id_)) {
    st->destroyed = true;
    st->loaded = false;
  }
}

// --- The rewarded video ------------------------------------------------------------

RewardedVideoAd* RewardedVideoAd::instance() noexcept {
  return &sim().rewardedVideo();
}

RewardedVideoAd::RewardedVideoAd() noexcept {
  auto& s = sim();
  id_ = s.nextId();
  s.handles.push_back({id_, this});
}

RewardedVideoAd::~RewardedVideoAd() {
  // The networks own this object. `handles` is declared before `rewarded` in Networks and so is
  // destroyed after it, which means the list still exists here.
  if (Networks* s = Networks::active())
    std::erase_if(s->handles, [this](const auto& h) { return h.first == id_; });
}

void RewardedVideoAd::loadAd(const AdRequest& request, const std::string& adUnitId) noexcept {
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

bool RewardedVideoAd::isLoaded() const noexcept {
  auto& s = sim();
  s.record(Network::Primary, "RewardedVideoAd.isLoaded", id_, s.rewardedLoaded ? "true" : "false");
  return s.rewardedLoaded;
}

void RewardedVideoAd::show() noexcept {
  auto& s = sim();
  if (!s.rewardedLoaded) {
    s.record(Network::Primary, "RewardedVideoAd.show", id_, "(nothing loaded)");
    return;
  }
  switch (s.gateShow(Network::Primary, "RewardedVideoAd.show", id_,
                     [&s] { s.rewardedVideo().show(); })) {
    case Networks::ShowGate::Held:
      return;
    case Networks::ShowGate::Refused: {
      FailedToLoadArgs a;
      a.message = Networks::kScreenTaken;
      postRewardedEvent(s, "failedToLoad", &RewardedVideoAd::failedToLoad, a);
      return;
    }
    case Networks::ShowGate::Go:
      break;
  }
  s.record(Network::Primary, "RewardedVideoAd.show", id_, "");
  s.rewardedLoaded = false;
  adsim::FullScreen f;
  f.kind = adsim::FullScreen::Kind::RewardedVideo;
  f.adId = id_;
  f.ended = [&s, id = id_](adsim::VideoOutcome outcome) {
    s.record(Network::Primary, "RewardedVideoAd.ended", id, adsim::toString(outcome));
    if (outcome == adsim::VideoOutcome::Watched) {
      RewardArgs reward;
      reward.type = s.config(Network::Primary).rewardType;
      reward.amount = s.config(Network::Primary).rewardAmount;
      postRewardedEvent(s, "rewarded", &RewardedVideoAd::rewarded, reward);
    }
    postRewardedEvent<EventArgs>(s, "closed", &RewardedVideoAd::closed);
  };
  s.putUp(Network::Primary, std::move(f), true);
  postRewardedEvent<EventArgs>(s, "opening", &RewardedVideoAd::opening);
  postRewardedEvent<EventArgs>(s, "started", &RewardedVideoAd::started);
}

}  // namespace ads1

}  // namespace quarry
