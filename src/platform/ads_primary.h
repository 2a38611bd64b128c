// SPDX-License-Identifier: MIT
#pragma once
// Ad network #1 as the game sees it (namespace ads1): banner views, interstitials, the
// rewarded-video singleton and the ad-request builder. Events are raised on the game's
// main loop, never inside the call that caused them; handlers bound to a component are
// dropped once that component is destroyed. No call throws: a failure (no fill, another
// ad on screen) comes back as the ad's failure event.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace quarry::ads1 {

// --- Initialisation --------------------------------------------------------------

/// Initialises the network with an application identifier (may be called again).
void initialize(const std::string& appId) noexcept;
/// The option that pauses the app while it is in the background (only meaningful on iOS).
void setPauseAppWhileBackgrounded(bool on) noexcept;

// --- Sizes and positions ---------------------------------------------------------

/// A banner size in the network's size units.
struct AdSize {
  enum class Kind : std::uint8_t { Standard, Smart, Custom };
  Kind kind = Kind::Standard;
  /// Width and height; for Smart the width is the full screen width (reported as -1).
  int width = 320;
  int height = 50;

  /// The network's standard banner, 320 x 50.
  static AdSize standard() { return {Kind::Standard, 320, 50}; }
  /// Full screen width, 50 high.
  static AdSize smart() { return {Kind::Smart, -1, 50}; }
  static AdSize custom(int w, int h) { return {Kind::Custom, w, h}; }
  bool operator==(const AdSize&) const = default;
};

/// Where a banner sits on the screen.
enum class AdPosition : std::uint8_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

const char* toString(AdPosition p) noexcept;

// --- Requests --------------------------------------------------------------------

enum class Gender : std::uint8_t { Unknown, Male, Female };

struct Date {
  int year = 1970;
  int month = 1;
  int day = 1;
  bool operator==(const Date&) const = default;
};

/// The network's marker for its simulator, usable as a test device.
inline constexpr const char* kSimulatorTestDevice = "SIMULATOR";

/// One builder call, in the order it was made.
struct RequestStep {
  enum class Kind : std::uint8_t { TestDevice, Keyword, Gender, Birthday, ChildDirected, Extra };
  Kind kind = Kind::TestDevice;
  std::string key;    ///< the extra's key (Extra only)
  std::string value;  ///< device id, keyword, "male"/"female"/"unknown", "1985-01-01",
                      ///< "true"/"false", extra value
  bool operator==(const RequestStep&) const = default;
};

/// A built ad request: everything its builder was given, in order.
class AdRequest {
 public:
  class Builder {
   public:
    Builder& addTestDevice(const std::string& deviceId) noexcept;
    Builder& addKeyword(const std::string& keyword) noexcept;
    Builder& setGender(Gender g) noexcept;
    Builder& setBirthday(Date d) noexcept;
    Builder& tagForChildDirectedTreatment(bool childDirected) noexcept;
    Builder& addExtra(const std::string& key, const std::string& value) noexcept;
    AdRequest build() const noexcept;

   private:
    std::vector<RequestStep> steps_;
  };

  const std::vector<RequestStep>& steps() const { return steps_; }
  /// One line for logs: "testDevice=SIMULATOR keyword=game ...".
  std::string describe() const noexcept;

 private:
  std::vector<RequestStep> steps_;
};

// --- Events ----------------------------------------------------------------------

/// Arguments of the events that carry nothing.
struct EventArgs {};
/// A load that found no ad.
struct FailedToLoadArgs : EventArgs {
  std::string message;
};
/// The reward a watched rewarded video earned.
struct RewardArgs : EventArgs {
  std::string type;
  double amount = 0.0;
};

class AdObject;

/// A list of handlers for one event of one ad object.
template <class Args>
class AdEvent {
 public:
  using Handler = std::function<void(AdObject& sender, const Args& args)>;

  /// Binds a component's member; the binding ends when the component is destroyed.
  template <class C>
  void subscribe(C& owner, void (C::*fn)(AdObject&, const Args&)) noexcept {
    Ref<C> ref(owner);
    dropEnded();
    entries_.push_back({[ref] { return ref.get() != nullptr; },
                        [ref, fn](AdObject& s, const Args& a) {
                          if (C* c = ref.get()) (c->*fn)(s, a);
                        }});
  }
  /// A handler without an owner (tests, the runtime).
  void subscribe(Handler h) noexcept {
    entries_.push_back({[] { return true; }, std::move(h)});
  }

  /// Handlers whose owner still lives.
  std::size_t subscriberCount() const noexcept {
    std::size_t n = 0;
    for (const auto& e : entries_)
      if (e.alive()) ++n;
    return n;
  }

  /// Bindings kept, those of destroyed owners included until they are dropped (tests).
  std::size_t keptCount() const { return entries_.size(); }

  /// The live handlers, for the network to call on the main loop (a copy, so that a
  /// handler may subscribe, or destroy the sender, while they run).
  std::vector<Handler> liveHandlers() noexcept {
    std::vector<Handler> out;
    dropEnded();
    for (const auto& e : entries_) out.push_back(e.handler);
    return out;
  }

 private:
  /// Forgets the bindings of destroyed owners. Also at each new binding: an event that never
  /// fires (a long-lived ad's leavingApplication) would otherwise keep one per scene load.
  void dropEnded() noexcept {
    std::erase_if(entries_, [](const Entry& e) { return !e.alive(); });
  }

  struct Entry {
    std::function<bool()> alive;
    Handler handler;
  };
  std::vector<Entry> entries_;
};

/// Base of the network's ad objects; its id names it in the network's records.
class AdObject {
 public:
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;
  virtual ~AdObject() = default;
  /// The network's number for this ad object (unique within a run).
  std::uint64_t id() const { return id_; }

 protected:
  AdObject() = default;
  std::uint64_t id_ = 0;
};

/// The five events of banners and interstitials.
struct AdEvents {
  AdEvent<EventArgs> loaded;
  AdEvent<FailedToLoadArgs> failedToLoad;
  AdEvent<EventArgs> opening;
  AdEvent<EventArgs> closed;
  AdEvent<EventArgs> leavingApplication;
};

// --- Ad objects ------------------------------------------------------------------

/// A banner at a fixed screen position. Created visible: it shows as soon as its ad has
/// loaded, unless hidden first. Freed with its owner (destroyed on the network then).
class BannerView : public AdObject {
 public:
  BannerView(const std::string& adUnitId, AdSize size, AdPosition position) noexcept;
  ~BannerView() override;

  AdEvents events;

  void loadAd(const AdRequest& request) noexcept;
  void show() noexcept;
  void hide() noexcept;
  /// Removes the banner from the screen for good; later calls on it do nothing.
  void destroy() noexcept;
};

/// A full-screen ad shown between screens.
class InterstitialAd : public AdObject {
 public:
  explicit InterstitialAd(const std::string& adUnitId) noexcept;
  ~InterstitialAd() override;

  AdEvents events;

  void loadAd(const AdRequest& request) noexcept;
  /// An ad has loaded and has not been shown yet.
  bool isLoaded() const noexcept;
  /// Shows the loaded ad; does nothing when none is loaded.
  void show() noexcept;
  void destroy() noexcept;
};

/// The network's one rewarded-video object, alive for the whole run.
class RewardedVideoAd : public AdObject {
 public:
  /// The run's rewarded-video object; never null while a run is going.
  static RewardedVideoAd* instance() noexcept;

  AdEvent<EventArgs> loaded;
  AdEvent<FailedToLoadArgs> failedToLoad;
  AdEvent<EventArgs> opening;
  AdEvent<EventArgs> started;
  AdEvent<RewardArgs> rewarded;
  AdEvent<EventArgs> closed;
  AdEvent<EventArgs> leavingApplication;

  /// Starts loading a video for `adUnitId` (replacing one already loaded).
  void loadAd(const AdRequest& request, const std::string& adUnitId) noexcept;
  bool isLoaded() const noexcept;
  /// Plays the loaded video; does nothing when none is loaded.
  void show() noexcept;

  /// The runtime makes the one object of a run.
  RewardedVideoAd() noexcept;
  ~RewardedVideoAd() override;
};

}  // namespace quarry::ads1
