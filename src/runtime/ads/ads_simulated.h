// SPDX-License-Identifier: MIT
#pragma once
// The simulated ad networks behind platform/ads_primary.h (network #1), ads_secondary.h
// (network #2), native_ads.h (the native-ad plugin) and ads_consent.h (the consent panel).
// Nothing here contacts a network.
//
// One SimulatedAds per run, a World service (SimulatedAds::current()). It runs in the
// input stage (T4) of every frame on the device clock: loads whose delay has passed
// complete (filled or failed with a message), videos and interstitials whose time is up
// end, and every event raised since the last pass reaches the game then, never inside the
// call that caused it.
//
// A full-screen ad holds the game (World::setHeld), as a phone holds an app behind one
// (unless the settings say behind=runs: then the game runs on under it, for tests):
// from the frame after it goes up until it ends, the game's clocks and steps stand still
// while the ad's own clock (its countdown, the loads) runs on; the game comes back on the
// frame after the ad ends and receives what happened meanwhile (its result) then. Every call and
// request is written as a debug line and recorded: the last kKeptRecords of each by default, so a
// long run stays flat, or all of them when a test or --verbose asks (keepAllRecords).
//
// Two rules of real ad networks hold for all three: one full-screen ad at a time (a show
// while another is on screen fails with the ad's failure event and a log line), and none
// while the consent panel asks the player (shows wait, and go up once it is answered).
//
// Who answers a full-screen ad: by default it ends by itself (headless runs and the
// autopilot); set `autoOutcome` / `interstitialSeconds` to nullopt and call finishVideo()
// or closeInterstitial() instead (tests, the window's overlay).
//
// This header is what tests and the window use. The shared service is ads_simulated.cpp;
// each network's binding has a file of its own (ads_primary_simulated.cpp,
// ads_secondary_simulated.cpp, native_ads_simulated.cpp), and their own state and the
// service's side for them are in ads_networks.h.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/ads_consent.h"
#include "platform/ads_primary.h"
#include "platform/ads_secondary.h"
#include "platform/engine.h"
#include "platform/native_ads.h"

namespace quarry {

class World;

namespace adsim {

enum class Network : std::uint8_t { Primary = 0, Secondary = 1, Native = 2 };
const char* toString(Network n);

/// Whether a load finds an ad.
struct Fill {
  enum class Mode : std::uint8_t { Always, Never, Probability };
  Mode mode = Mode::Always;
  /// For Probability: the chance of a fill, 0..1, drawn from a source seeded with `seed`.
  double probability = 1.0;
  std::uint32_t seed = 1;

  static Fill always() { return {}; }
  static Fill never() { return {Mode::Never, 0.0, 1}; }
  static Fill chance(double p, std::uint32_t seed) { return {Mode::Probability, p, seed}; }
};

/// How a shown video ends.
enum class VideoOutcome : std::uint8_t {
  Watched,      ///< network #1: rewarded, then closed; network #2: finished
  Skipped,      ///< network #1: closed without reward; network #2: skipped
  Failed,       ///< network #1: closed without reward; network #2: failed
  ClosedEarly,  ///< network #1: closed without reward; network #2: skipped
};
const char* toString(VideoOutcome o);

/// The behaviour of one network.
struct NetworkConfig {
  /// Seconds of the device clock from a load request to its result.
  double loadDelaySeconds = 0.5;
  Fill fill;
  /// The message of a failed load.
  std::string noFillMessage = "No fill";
  /// How a shown video ends by itself after `videoSeconds`; nullopt: only finishVideo().
  std::optional<VideoOutcome> autoOutcome = VideoOutcome::Watched;
  double videoSeconds = 1.0;
  /// An interstitial closes by itself after this long; nullopt: only closeInterstitial().
  std::optional<double> interstitialSeconds = 1.0;
  /// What a watched rewarded video of network #1 pays.
  std::string rewardType = "coins";
  double rewardAmount = 10.0;
};

/// One call the game made, in order.
struct CallRecord {
  Network network = Network::Primary;
  std::string call;        ///< "initialize", "BannerView.create", "InterstitialAd.show", ...
  std::uint64_t adId = 0;  ///< the ad object, 0 for calls on the network itself
  std::string detail;      ///< the call's arguments as text
  double at = 0.0;         ///< device clock seconds
};

/// One load request of network #1 with what its builder was given.
struct RequestRecord {
  std::string kind;  ///< "banner", "interstitial", "rewardedVideo"
  std::uint64_t adId = 0;
  std::string adUnitId;
  ads1::AdRequest request;
};

/// A banner as the frontend draws it.
struct BannerState {
  std::uint64_t id = 0;
  std::string adUnitId;
  ads1::AdSize size;
  ads1::AdPosition position = ads1::AdPosition::Top;
  bool loaded = false;  ///< an ad arrived
  bool visible = true;  ///< not hidden (drawn when also loaded)
  bool destroyed = false;
  bool onScreen() const { return loaded && visible && !destroyed; }
};

/// A native ad of the plugin, by instance name.
struct NativeState {
  std::string instanceName;
  std::string adUnitId;
  int width = 0, height = 0, anchorCode = 0, yOffset = 0;
  bool loaded = false;
  std::uint64_t ticket = 0;  ///< the load in flight for this showing
};

/// A full-screen ad on screen now.
struct FullScreen {
  enum class Kind : std::uint8_t {
    Interstitial,
    RewardedVideo,
    SecondaryVideo,
    NativeInterstitial
  };
  Kind kind = Kind::Interstitial;
  std::uint64_t adId = 0;    ///< network #1's interstitial or rewarded object, else 0
  double startedAt = 0.0;    ///< device clock seconds
  std::uint64_t showId = 0;  ///< this showing's number
  /// What its network does when it ends (records it, raises its events); its binding sets it.
  std::function<void(VideoOutcome)> ended;
};
const char* toString(FullScreen::Kind k);

class SimulatedAds {
 public:
  SimulatedAds();
  ~SimulatedAds();
  SimulatedAds(const SimulatedAds&) = delete;
  SimulatedAds& operator=(const SimulatedAds&) = delete;

  /// The running world's simulated networks (made on first use).
  static SimulatedAds& current();
  /// The live one, or nullptr when no run is going.
  static SimulatedAds* active();

  // --- Behaviour ---------------------------------------------------------------
  NetworkConfig& config(Network n) { return configs_[static_cast<int>(n)]; }
  /// Sets the fill and restarts its random source from the seed.
  void setFill(Network n, Fill f);
  /// Draws a fill for network `n` by its configuration (what its next load finds).
  bool drawFill(Network n);
  /// The same answer settings on all three networks (tests, the window).
  void setAutoAnswers(std::optional<VideoOutcome> video, std::optional<double> interstitialSeconds);

  // --- Answers to what is on screen ------------------------------------------------
  /// The failure message of a show refused while another full-screen ad is on screen.
  static constexpr const char* kScreenTaken = "Another full-screen ad is on screen";
  /// What is on screen, oldest first; the last one is on top.
  const std::vector<FullScreen>& fullScreen() const { return fullScreen_; }
  bool videoShowing() const;
  bool interstitialShowing() const;
  /// Ends the topmost video (either network) with `outcome`; false if none is showing.
  bool finishVideo(VideoOutcome outcome);
  /// Closes the topmost interstitial (network #1 or the plugin's); false if none.
  bool closeInterstitial();
  /// Ends the showing `showId` (a timer or an answer); false when it already ended.
  bool endShowing(std::uint64_t showId, VideoOutcome outcome);

  // --- State for the frontend --------------------------------------------------
  /// Banners not yet freed (destroyed ones included, flagged), in creation order.
  const std::vector<BannerState>& banners() const { return banners_; }
  const BannerState* banner(std::uint64_t id) const;
  const std::vector<NativeState>& natives() const { return natives_; }
  /// The device clock's seconds, the clock of FullScreen::startedAt and of the records.
  double nowSeconds() const;

  // --- Records for tests -------------------------------------------------------
  /// Calls and requests kept by default: the newest, oldest dropped first.
  static constexpr std::size_t kKeptRecords = 512;
  /// Keeps every call and request from now on (tests, --verbose); off: the newest
  /// kKeptRecords of each.
  void keepAllRecords(bool on);
  /// Whether the game runs on behind a full-screen ad (false: it stands still, the default).
  void setGameRunsBehind(bool on) { runsBehind_ = on; }
  bool gameRunsBehind() const { return runsBehind_; }
  const std::deque<CallRecord>& calls() const { return calls_; }
  const std::deque<RequestRecord>& requests() const { return requests_; }
  /// Calls named `call` (optionally on one network).
  std::size_t count(std::string_view call) const;
  std::size_t count(Network n, std::string_view call) const;
  void clearRecords();

  /// Network #1's rewarded video has loaded and not been shown.
  bool rewardedVideoLoaded() const;
  /// Network #2's default placement is ready.
  bool secondaryPlacementReady() const;
  const std::string& secondaryGame() const;
  /// Network #1's interstitial `id` has loaded and not been shown.
  bool interstitialLoaded(std::uint64_t id) const;

  /// One pass: due loads and shows complete, then queued events are delivered.
  /// The world runs it in its input stage; tests need not call it.
  void pump();
  /// Only the timers of a pass (a held frame: the events wait for the game).
  void runDueTimers();
  /// Events waiting for the next pass.
  std::size_t pendingEvents() const { return events_.size(); }

  // --- The consent panel ------------------------------------------------------------
  /// The consent panel is on screen (platform/ads_consent.h); full-screen shows wait.
  void setConsentPending(bool pending);
  bool consentPending() const { return consentPending_; }
  /// Shows waiting for the consent answer.
  std::size_t heldShows() const { return held_.size(); }

  /// The networks' own state and the service's side for their bindings: private to the
  /// simulation (ads_networks.h).
  struct Networks;

 private:
  struct Timer {
    std::int64_t due = 0;  // device clock units
    std::uint64_t order = 0;
    std::function<void()> run;
  };
  enum class ShowGate : std::uint8_t { Go, Held, Refused };

  // The service's side for the bindings, reached through Networks.
  std::uint64_t nextId() { return ++lastId_; }
  void record(Network n, std::string call, std::uint64_t adId, std::string detail);
  void addRequest(RequestRecord r);
  void after(double delaySeconds, std::function<void()> f);
  void post(std::function<void()> event) { events_.push_back(std::move(event)); }
  ShowGate gateShow(Network n, const std::string& call, std::uint64_t adId,
                    std::function<void()> again);
  std::uint64_t putUp(Network n, FullScreen f, bool video);
  void trimRecords();

  World* world_ = nullptr;
  NetworkConfig configs_[3];
  std::mt19937 fillRandom_[3];

  std::deque<CallRecord> calls_;
  std::deque<RequestRecord> requests_;
  bool keepAllRecords_ = false;
  bool runsBehind_ = false;
  bool consentPending_ = false;
  std::vector<std::function<void()>> held_;
  std::vector<BannerState> banners_;
  std::vector<NativeState> natives_;
  std::vector<FullScreen> fullScreen_;
  std::vector<Timer> timers_;
  std::uint64_t timerOrder_ = 0;
  std::vector<std::function<void()>> events_;
  std::uint64_t lastId_ = 0;
  std::unique_ptr<Networks> networks_;
};

}  // namespace adsim
}  // namespace quarry
