// SPDX-License-Identifier: MIT
#include "runtime/replay/input_recorder.h"

#include <algorithm>
#include <utility>

#include "runtime/ads/ads_simulated.h"
#include "runtime/core/input_state.h"
#include "runtime/core/world.h"
#include "runtime/prefs/prefs_file.h"
#include "runtime/prefs/prefs_store.h"
#include "runtime/records/records_store.h"
#include "runtime/ui/ui_system.h"

namespace quarry::replay {

using nlohmann::json;

// Every field of the device input is recorded: a new one must be added to Frame too.
// (armKeyNames is what the panel shows, not input: it is not recorded.) The strings are
// 8-aligned on the desktop, which pads the floats before them by 4 bytes; 4 on the web.
static_assert(sizeof(InputState) == 13 * sizeof(float) + 8 + kArmSlots * sizeof(std::string) +
                                        (alignof(std::string) > 4 ? 4 : 0),
              "InputState changed: record it");

namespace {
/// The machine panel's axes of the input, in Frame::arms order.
std::array<float*, 7> armAxes(InputState& in) {
  // Pointers, so that Recorder can round the fields in place and Player can fill them by index.
  // Reordering them would send the axes of existing recordings to the wrong fields.
  return {&in.armKeys[0], &in.armKeys[1],  &in.armKeys[2], &in.armKeys[3],
          &in.leftStickY, &in.rightStickX, &in.rightStickY};
}
}  // namespace

namespace {

// The position here is the index in the header's "ads" array, for writing and reading alike, so
// the order is part of the recorded format.
constexpr adsim::Network kNetworks[] = {adsim::Network::Primary, adsim::Network::Secondary,
                                        adsim::Network::Native};

// An optional that is not set is written as null, which configFrom() turns back into an unset one;
// enums go out as their numbers.
json configJson(const adsim::NetworkConfig& c) {
  return {
      {"loadDelaySeconds", c.loadDelaySeconds},
      {"fill",
       {{"mode", static_cast<int>(c.fill.mode)},
        {"probability", c.fill.probability},
        {"seed", c.fill.seed}}},
      {"noFillMessage", c.noFillMessage},
      {"autoOutcome", c.autoOutcome ? json(static_cast<int>(*c.autoOutcome)) : json(nullptr)},
      {"videoSeconds", c.videoSeconds},
      {"interstitialSeconds", c.interstitialSeconds ? json(*c.interstitialSeconds) : json(nullptr)},
      {"rewardType", c.rewardType},
      {"rewardAmount", c.rewardAmount}};
}

// The fill comes back separately from the config because applyStart() hands it over through
// setFill(). On false, `c` and `fill` may be partly filled and are to be dropped.
bool configFrom(const json& j, adsim::NetworkConfig& c, adsim::Fill& fill) {
  try {
    c.loadDelaySeconds = j.at("loadDelaySeconds").get<double>();
    const json& f = j.at("fill");
    const int mode = f.at("mode").get<int>();
    // The range is checked before the cast, so a number outside 0 to 2 does not become a mode.
    if (mode < 0 || mode > 2) return false;
    fill.mode = static_cast<adsim::Fill::Mode>(mode);
    fill.probability = f.at("probability").get<double>();
    fill.seed = f.at("seed").get<std::uint32_t>();
    c.noFillMessage = j.at("noFillMessage").get<std::string>();
    const json& outcome = j.at("autoOutcome");
    if (outcome.is_null())
      c.autoOutcome.reset();
    else if (const int o = outcome.get<int>(); o >= 0 && o <= 3)
      c.autoOutcome = static_cast<adsim::VideoOutcome>(o);
    else
      return false;
    c.videoSeconds = j.at("videoSeconds").get<double>();
    const json& inter = j.at("interstitialSeconds");
    if (inter.is_null())
      c.interstitialSeconds.reset();
    else
      c.interstitialSeconds = inter.get<double>();
    c.rewardType = j.at("rewardType").get<std::string>();
    c.rewardAmount = j.at("rewardAmount").get<double>();
  } catch (const json::exception&) {
    // at() throws on a missing field and get() on a wrong type, so both kinds of bad header end
    // here.
    return false;
  }
  return true;
}

}  // namespace

json captureStart(World& world) {
  json ads = json::array();
  for (const adsim::Network n : kNetworks)
    ads.push_back(configJson(adsim::SimulatedAds::current().config(n)));
  return {{"seed", world.randomSeed()},
          {"prefs", FilePrefsBackend::encode(world.prefs().values())},
          {"records", RecordsStore::encode(RecordsStore::current().levels())},
          {"ads", ads},
          {"adsBehind", adsim::SimulatedAds::current().gameRunsBehind()}};
}

bool applyStart(World& world, const json& header, std::string& error) {
  if (!header.contains("prefs") || !header["prefs"].is_string() || !header.contains("records") ||
      !header["records"].is_string() || !header.contains("ads") || !header["ads"].is_array() ||
      header["ads"].size() != std::size(kNetworks)) {
    error = "its header lacks the starting preferences, records or ad settings";
    return false;
  }
  std::string reason;
  const auto prefs = FilePrefsBackend::decode(header["prefs"].get<std::string>(), reason);
  if (!prefs) {
    error = "its starting preferences do not read (" + reason + ")";
    return false;
  }
  const auto levels = RecordsStore::decode(header["records"].get<std::string>(), reason);
  if (!levels) {
    error = "its starting records do not read (" + reason + ")";
    return false;
  }
  adsim::NetworkConfig configs[std::size(kNetworks)];
  adsim::Fill fills[std::size(kNetworks)];
  for (std::size_t i = 0; i < std::size(kNetworks); ++i)
    if (!configFrom(header["ads"][i], configs[i], fills[i])) {
      error = "its ad settings do not read";
      return false;
    }
  const bool runsBehind = header.contains("adsBehind") && header["adsBehind"].is_boolean() &&
                          header["adsBehind"].get<bool>();
  world.setPrefs(std::make_unique<PrefsStore>(std::make_unique<MemoryPrefsBackend>(*prefs)));
  RecordsStore::current().useInMemory(*levels);
  auto& ads = adsim::SimulatedAds::current();
  for (std::size_t i = 0; i < std::size(kNetworks); ++i) {
    ads.config(kNetworks[i]) = configs[i];
    ads.setFill(kNetworks[i], fills[i]);
  }
  ads.setGameRunsBehind(runsBehind);
  return true;
}

// --- Recorder -------------------------------------------------------------------------------

Recorder::Recorder(World& world) : world_(world) {
  world_.setInputTap(this);
}

Recorder::~Recorder() {
  // Another tap may have taken this one's place since; that one is left installed.
  if (world_.inputTap() == this) world_.setInputTap(nullptr);
}

void Recorder::beginTick(TimeUnits& rawDelta, InputState& input) {
  // The frame before this one is whole now (its pointer events came in its tick).
  if (current_) append(runs_, *std::exchange(current_, std::nullopt));
  Frame f;
  // The game is handed the values as the file keeps them.
  f.raw = rawDelta = std::clamp<TimeUnits>(rawDelta, 0, kMaxFrameTime);
  f.throttle = axisSteps(input.throttle);
  f.steering = axisSteps(input.steering);
  f.brake = axisSteps(input.brake);
  input.throttle = axisValue(f.throttle);
  input.steering = axisValue(f.steering);
  input.brake = axisValue(f.brake);
  f.lookX = axisSteps(input.lookX);
  f.lookY = axisSteps(input.lookY);
  f.zoom = pointerSteps(input.zoomSteps);
  input.lookX = axisValue(f.lookX);
  input.lookY = axisValue(f.lookY);
  input.zoomSteps = pointerValue(f.zoom);
  f.back = input.backReleased;
  f.pause = input.pausePressed;
  f.view = input.viewPressed;
  f.focusLost = input.focusLost;
  f.drill = input.drillHeld;
  f.bucket = input.bucketPressed;
  const auto axes = armAxes(input);
  for (std::size_t i = 0; i < axes.size(); ++i) {
    f.arms[i] = axisSteps(*axes[i]);
    *axes[i] = axisValue(f.arms[i]);
  }
  f.answers = std::move(pending_);
  pending_.clear();
  current_ = std::move(f);
}

void Recorder::pointerEvents(std::vector<PointerEvent>& events) {
  if (!current_) return;
  for (PointerEvent& e : events) {
    Pointer p{static_cast<std::uint8_t>(e.kind), e.pointer, pointerSteps(e.position.x),
              pointerSteps(e.position.y)};
    e.position = {pointerValue(p.x), pointerValue(p.y)};
    current_->pointers.push_back(p);
  }
}

std::vector<FrameRun> Recorder::takeRuns() {
  if (current_) append(runs_, *std::exchange(current_, std::nullopt));
  return std::move(runs_);
}

void Recorder::adAnswer(bool video, int outcome) {
  pending_.push_back({video, static_cast<std::uint8_t>(outcome)});
}

// --- Player ---------------------------------------------------------------------------------

Player::Player(World& world, const std::vector<FrameRun>& runs) : world_(world), runs_(runs) {
  world_.setInputTap(this);
}

Player::~Player() {
  if (world_.inputTap() == this) world_.setInputTap(nullptr);
}

void Player::beginTick(TimeUnits& rawDelta, InputState& input) {
  if (run_ >= runs_.size()) {
    current_ = nullptr;
    input = InputState{};
    return;
  }
  current_ = &runs_[run_].frame;
  ++played_;
  if (++inRun_ >= runs_[run_].count) {
    ++run_;
    inRun_ = 0;
  }
  // The answers were given before this tick, as the player gave them.
  auto& ads = adsim::SimulatedAds::current();
  for (const Answer& a : current_->answers) {
    if (a.video)
      ads.finishVideo(static_cast<adsim::VideoOutcome>(a.outcome));
    else
      ads.closeInterstitial();
  }
  rawDelta = current_->raw;
  input.throttle = axisValue(current_->throttle);
  input.steering = axisValue(current_->steering);
  input.brake = axisValue(current_->brake);
  input.lookX = axisValue(current_->lookX);
  input.lookY = axisValue(current_->lookY);
  input.zoomSteps = pointerValue(current_->zoom);
  input.backReleased = current_->back;
  input.pausePressed = current_->pause;
  input.viewPressed = current_->view;
  input.focusLost = current_->focusLost;
  input.drillHeld = current_->drill;
  input.bucketPressed = current_->bucket;
  const auto axes = armAxes(input);
  for (std::size_t i = 0; i < axes.size(); ++i) *axes[i] = axisValue(current_->arms[i]);
}

void Player::pointerEvents(std::vector<PointerEvent>& events) {
  // Cleared before the check, so real pointer events are dropped even after the last frame.
  events.clear();
  if (!current_) return;
  for (const Pointer& p : current_->pointers)
    events.push_back({static_cast<PointerEvent::Kind>(p.kind),
                      static_cast<int>(p.id),
                      {pointerValue(p.x), pointerValue(p.y)}});
}

}  // namespace quarry::replay
