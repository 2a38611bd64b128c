// SPDX-License-Identifier: MIT
#include "app/monkey.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/game_run.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/heap.h"
#include "runtime/core/input_state.h"
#include "runtime/core/world.h"
#include "runtime/prefs/prefs_store.h"
#include "runtime/scene_io/assets.h"
#include "runtime/ui/key_controls.h"
#include "runtime/ui/ui_layout.h"
#include "runtime/ui/ui_system.h"
#include "state/game_constants.h"

namespace quarry::app {

namespace {

constexpr int kFingers = 2;
constexpr int kFirstPointer = 101;  // clear of the mouse (0) and of the UI helpers' ids
/// How often the list of widgets that answer a press is taken again, in frames.
constexpr int kWidgetRefresh = 15;
/// Seconds a rewarded video runs before its Close button shows, as in the window.
constexpr double kVideoSeconds = 5.0;
/// Entering a scene with more live objects than on the second visit by more than this is
/// growth (the first visit may build the objects that survive scene loads).
constexpr std::size_t kVisitGrowth = 4;
/// Heap grown from the end of the second minute to the last by more than this is growth.
constexpr double kHeapGrowthMiB = 64.0;

/// The keys and buttons of the window's control table (frontend/controls_sdl) and its fixed
/// keys (Escape, C, the wheel), as the frame's input they make. Taps last one frame; held
/// controls (drill, arm keys) are in Monkey::drive. Rates are per frame.
struct Tap {
  const char* name;
  bool InputState::*flag;
  double rate;
};
constexpr Tap kTaps[] = {
    {"escape", &InputState::backReleased, 1.0 / 1800.0},
    {"pause", &InputState::pausePressed, 1.0 / 1800.0},
    {"bucket", &InputState::bucketPressed, 1.0 / 600.0},
    {"view (C)", &InputState::viewPressed, 1.0 / 900.0},
    // The player switching away from the window.
    {"focus lost", &InputState::focusLost, 1.0 / 3600.0},
};

double mib(std::size_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

Monkey::Monkey(std::uint32_t seed, Place start) : random_(seed), start_(start) {
  for (int i = 0; i < kFingers; ++i) {
    Finger f;
    f.pointer = kFirstPointer + i;
    fingers_.push_back(f);
  }
}

int Monkey::roll(int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(random_);
}
float Monkey::unit() {
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(random_);
}
bool Monkey::chance(double p) {
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p;
}

std::string Monkey::describe(Place p) {
  static const char* const names[] = {"main menu", "level selection", "gameplay"};
  std::string s = p.scene >= 0 && p.scene < 3 ? names[p.scene] : "scene " + std::to_string(p.scene);
  if (p.level >= 0) s += " level " + std::to_string(p.level);
  return s;
}

Monkey::Place Monkey::here() const {
  const int scene = world_->activeSceneBuildNumber();
  return {scene, scene == 2 ? GameConstants::CurrentLevel : -1};
}

void Monkey::attach(World& world) {
  world_ = &world;
  for (Finger& f : fingers_) {
    const int pointer = f.pointer;
    f = Finger{};
    f.pointer = pointer;
  }
  widgets_.clear();
  widgetsAt_ = -1;
  adShow_ = 0;
  loadsSeen_ = 0;
  lastResponsive_ = frames_;
  // Full-screen ads wait for the player, as in the window.
  auto& ads = adsim::SimulatedAds::current();
  ads.setAutoAnswers(std::nullopt, std::nullopt);
  for (auto n : {adsim::Network::Primary, adsim::Network::Secondary, adsim::Network::Native})
    ads.config(n).videoSeconds = kVideoSeconds;
}

void Monkey::detach() {
  errorsBefore_ += world_->log().errorCount();
  world_ = nullptr;
}

// --- Input ------------------------------------------------------------------------------

void Monkey::refreshWidgets() {
  widgets_.clear();
  // Only what a press at its centre would reach: nothing on top of it, and switched on.
  for (const UiSystem::OnScreen& w : UiSystem::current().widgetsOnScreen())
    if (w.reachable) widgets_.emplace_back(w.widget);
  widgetsAt_ = frames_;
}

void Monkey::liftFinger(Finger& f) {
  if (f.down) UiSystem::current().pointerUp(f.pointer, f.at);
  f.down = false;
  f.kind = Finger::Kind::Idle;
  f.slider.reset();
}

void Monkey::startAction(Finger& f) {
  UiSystem& ui = UiSystem::current();
  std::vector<SceneObject*> live, sliders;
  for (const auto& w : widgets_)
    if (SceneObject* o = w.get(); o && o->activeInHierarchy()) {
      live.push_back(o);
      if (o->getComponent<Slider>()) sliders.push_back(o);
    }
  const float r = unit();
  f.start = frames_;
  if (r < 0.15f || live.empty()) {
    // A tap anywhere: a miss, a tap on the scenery, or on a widget by luck.
    f.kind = Finger::Kind::Tap;
    f.at = {unit() * ui::kCanvasWidth, unit() * ui::kCanvasHeight};
    f.until = frames_ + roll(2, 8);
    ++minute_.misses;
  } else if (r < 0.35f && !sliders.empty()) {
    // A drag from where the handle is to a new value, then held there a while.
    Slider& s = *sliders[static_cast<std::size_t>(roll(0, static_cast<int>(sliders.size()) - 1))]
                     ->getComponent<Slider>();
    f.kind = Finger::Kind::Drag;
    f.slider = Ref<Slider>(&s);
    f.fromValue = s.normalizedValue();
    f.toValue = chance(0.3) ? (chance(0.5) ? 0.0f : 1.0f) : unit();
    f.at = ui::sliderPoint(s, f.fromValue);
    f.moveFrames = roll(6, 90);
    f.until = frames_ + f.moveFrames + roll(0, 180);
    ++minute_.drags;
  } else {
    // A tap or a hold, somewhere inside the widget (not always its very centre).
    SceneObject& o = *live[static_cast<std::size_t>(roll(0, static_cast<int>(live.size()) - 1))];
    const ui::Rect rect = ui::rectOf(o);
    const Vec2 half = rect.size() * 0.5f;
    f.at = rect.center() + Vec2((unit() - 0.5f) * half.x, (unit() - 0.5f) * half.y);
    const bool hold = r > 0.8f;
    f.kind = hold ? Finger::Kind::Hold : Finger::Kind::Tap;
    f.until = frames_ + (hold ? roll(20, 240) : roll(2, 8));
    ++(hold ? minute_.holds : minute_.taps);
  }
  ui.pointerDown(f.pointer, f.at);
  f.down = true;
}

void Monkey::moveFinger(Finger& f) {
  if (f.kind == Finger::Kind::Idle) {
    if (frames_ < f.until) return;
    // The second finger joins in less often: one thumb does most of the work.
    if (&f != &fingers_[0] && !chance(0.3)) {
      f.until = frames_ + roll(30, 240);
      return;
    }
    startAction(f);
    return;
  }
  if (f.kind == Finger::Kind::Drag) {
    Slider* s = f.slider.get();
    if (s && s->object().activeInHierarchy()) {
      const float t = std::min(1.0f, static_cast<float>(frames_ - f.start) /
                                         static_cast<float>(std::max(1, f.moveFrames)));
      f.at = ui::sliderPoint(*s, f.fromValue + (f.toValue - f.fromValue) * t);
      UiSystem::current().pointerMove(f.pointer, f.at);
    }
  }
  if (frames_ >= f.until) {
    liftFinger(f);
    f.until = frames_ + roll(3, 90);  // a moment before the next action
  }
}

void Monkey::drive() {
  if (frames_ >= driveUntil_) {
    // Keys (full or nothing) or a gamepad's sticks and triggers (anything between).
    pad_ = chance(0.3);
    const auto axis = [&] { return pad_ ? unit() : 1.0f; };
    const auto stick = [&] { return pad_ && chance(0.5) ? unit() * 2.0f - 1.0f : 0.0f; };
    const float r = unit();
    throttle_ = r < 0.55f ? axis() : r < 0.75f ? -axis() : 0.0f;
    const float t = unit();
    steering_ = t < 0.3f ? -axis() : t < 0.6f ? axis() : 0.0f;
    brake_ = chance(0.15) ? axis() : 0.0f;
    leftStickY_ = stick();
    rightStickX_ = stick();
    rightStickY_ = stick();
    driveUntil_ = frames_ + roll(20, 300);
  }
  if (frames_ >= holdUntil_) {
    // One machine key held at a time: nothing, the drill, or an arm slot's up or down key.
    held_ = chance(0.5) ? -1 : roll(0, 2 * kArmSlots);
    holdUntil_ = frames_ + roll(12, 240);
    if (held_ >= 0) ++minute_.keys;
  }
  InputState& in = world_->service<InputState>();
  in.throttle = std::clamp(throttle_, -1.0f, 1.0f);
  in.steering = std::clamp(steering_, -1.0f, 1.0f);
  in.brake = std::clamp(brake_, 0.0f, 1.0f);
  in.leftStickY = leftStickY_;
  in.rightStickX = rightStickX_;
  in.rightStickY = rightStickY_;
  // As the window does: the right stick works the arms while a machine panel is up.
  const bool arms = SliderKeys::panelShown();
  in.lookX = arms ? 0.0f : rightStickX_;
  in.lookY = arms ? 0.0f : rightStickY_;
  // A full-screen ad takes the keys too (as in the window): nothing behind it is pressed.
  const bool adUp = !adsim::SimulatedAds::current().fullScreen().empty();
  in.drillHeld = !adUp && held_ == 2 * kArmSlots;
  in.armKeys = {};
  if (!adUp && held_ >= 0 && held_ < 2 * kArmSlots)
    in.armKeys[static_cast<std::size_t>(held_ / 2)] = held_ % 2 == 0 ? 1.0f : -1.0f;
  for (const Tap& k : kTaps)
    if (chance(k.rate) && !(adUp && k.flag != &InputState::backReleased)) {
      in.*k.flag = true;
      ++minute_.keys;
    }
  if (chance(1.0 / 300.0))
    in.zoomSteps = static_cast<float>(chance(0.5) ? roll(1, 3) : -roll(1, 3));
}

void Monkey::answerAds() {
  auto& ads = adsim::SimulatedAds::current();
  const adsim::FullScreen& top = ads.fullScreen().back();
  const bool video = top.kind != adsim::FullScreen::Kind::Interstitial &&
                     top.kind != adsim::FullScreen::Kind::NativeInterstitial;
  if (top.showId != adShow_) {
    // A new one: look at it a moment, then close it, skip it, or watch it to the end.
    adShow_ = top.showId;
    adSkip_ = video && chance(0.4);
    const double seconds = !video    ? 0.3 + unit() * 5.0
                           : adSkip_ ? 0.3 + unit() * (kVideoSeconds - 0.5)
                                     : kVideoSeconds + 0.1 + unit() * 3.0;
    adAnswerAt_ = frames_ + static_cast<std::int64_t>(seconds * 60.0);
    return;
  }
  if (frames_ < adAnswerAt_) return;
  if (!video)
    ads.closeInterstitial();
  else
    ads.finishVideo(adSkip_ ? adsim::VideoOutcome::Skipped : adsim::VideoOutcome::Watched);
  ++minute_.adsAnswered;
}

void Monkey::beforeFrame() {
  const auto& ads = adsim::SimulatedAds::current();
  if (!ads.fullScreen().empty()) {
    // A full-screen ad takes every press until it is answered; fingers let go.
    for (Finger& f : fingers_)
      if (f.kind != Finger::Kind::Idle) liftFinger(f);
    answerAds();
  } else {
    if (widgetsAt_ < 0 || frames_ - widgetsAt_ >= kWidgetRefresh) refreshWidgets();
    for (Finger& f : fingers_) moveFinger(f);
  }
  drive();
}

// --- Checks ---------------------------------------------------------------------------

void Monkey::entered() {
  const Place p = here();
  Visits& v = visits_[p];
  ++v.count;
  v.lastObjects = world_->objectCount();
  v.lastNames.clear();
  for (const SceneObject* o : world_->objects()) ++v.lastNames[o->name()];
  if (v.count == 2) {
    v.secondObjects = v.lastObjects;
    v.secondNames = v.lastNames;
  }
  minute_.place = p;
}

void Monkey::afterFrame(std::ostream& out) {
  ++frames_;
  InputState& in = world_->service<InputState>();
  for (const Tap& k : kTaps) in.*k.flag = false;  // taps last one frame
  in.zoomSteps = 0.0f;

  if (world_->sceneLoads() != loadsSeen_) {
    loadsSeen_ = world_->sceneLoads();
    entered();
    refreshWidgets();
  }
  // A player away from the scene under test comes back to it after a minute.
  if (here() == start_) {
    awaySince_ = -1;
  } else if (awaySince_ < 0) {
    awaySince_ = frames_;
  } else if (frames_ - awaySince_ >= kMinuteFrames) {
    out << "monkey: back to the " << describe(start_) << " from the " << describe(here()) << "\n";
    if (start_.scene == 2) GameConstants::CurrentLevel = start_.level;
    world_->requestSceneLoad(start_.scene);
    awaySince_ = -1;
  }

  if (frames_ % kWidgetRefresh == 0) {
    if (widgetsAt_ != frames_) refreshWidgets();
    const bool adUp = !adsim::SimulatedAds::current().fullScreen().empty();
    if (adUp || !widgets_.empty()) lastResponsive_ = frames_;
  }
  if (frames_ - lastResponsive_ >= kMinuteFrames) locked_ = true;

  if (frames_ % kMinuteFrames == 0 || locked_) {
    minute_.index = static_cast<int>(minutes_.size()) + 1;
    minute_.place = here();
    minute_.objects = world_->objectCount();
    minute_.heapMiB = mib(heapInUseBytes());
    minute_.errors = errorsBefore_ + world_->log().errorCount();
    minute_.locked = locked_;
    const std::uint64_t newErrors =
        minute_.errors - (minutes_.empty() ? 0 : minutes_.back().errors);
    char heap[32];
    std::snprintf(heap, sizeof heap, "%.1f", minute_.heapMiB);
    out << "monkey: minute " << minute_.index << " (" << describe(minute_.place)
        << "): " << minute_.objects << " objects, heap " << heap << " MiB; " << minute_.taps
        << " taps, " << minute_.holds << " holds, " << minute_.drags << " drags, " << minute_.misses
        << " taps anywhere, " << minute_.keys << " keys, " << minute_.adsAnswered
        << " ads answered; " << newErrors << " error lines; "
        << (locked_ ? "SOFT-LOCK: no widget answered a press for a whole minute" : "responsive")
        << "\n";
    if (locked_) {
      for (const auto& line : world_->log().lines())
        if (line.level == LogBuffer::Level::Error) out << "monkey:   error: " << line.text << "\n";
    }
    minutes_.push_back(minute_);
    minute_ = Minute{};
  }
}

std::vector<std::string> Monkey::findings(MonkeyExit& code) const {
  std::vector<std::string> out;
  code = kMonkeyClean;
  const auto found = [&](MonkeyExit c, std::string line) {
    if (code == kMonkeyClean) code = c;
    out.push_back(std::move(line));
  };
  if (locked_)
    found(kMonkeySoftLock, "soft-lock in the " +
                               describe(minutes_.empty() ? start_ : minutes_.back().place) +
                               ": no widget answered a press for a whole game minute");
  for (const auto& [place, v] : visits_) {
    if (v.count <= 2 || v.lastObjects <= v.secondObjects + kVisitGrowth) continue;
    std::string grew;
    for (const auto& [name, n] : v.lastNames) {
      const auto was = v.secondNames.find(name);
      const int before = was == v.secondNames.end() ? 0 : was->second;
      if (n > before && grew.size() < 200)
        grew += (grew.empty() ? "" : ", ") +
                ("\"" + name + "\" " + std::to_string(before) + " -> " + std::to_string(n));
    }
    found(kMonkeyGrowth, "the " + describe(place) + " held " + std::to_string(v.secondObjects) +
                             " live objects on the second visit and " +
                             std::to_string(v.lastObjects) + " on visit " +
                             std::to_string(v.count) + " (" + grew + ")");
  }
  if (minutes_.size() >= 3 && minutes_.back().heapMiB > minutes_[1].heapMiB + kHeapGrowthMiB) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "the heap grew from %.1f MiB (minute 2) to %.1f MiB (minute %d)",
                  minutes_[1].heapMiB, minutes_.back().heapMiB, minutes_.back().index);
    found(kMonkeyGrowth, line);
  }
  if (!minutes_.empty() && minutes_.back().errors > 0)
    found(kMonkeyErrorLog, std::to_string(minutes_.back().errors) + " error lines in the log");
  return out;
}

// --- The run ----------------------------------------------------------------------------

int runMonkey(const RunPlan& plan, std::ostream& out) {
  const Monkey::Place start{plan.scene, plan.level};
  PrefMap stored;  // the store of a fresh player, kept when the game is started again
  std::unique_ptr<Monkey> monkey;
  const std::int64_t total = static_cast<std::int64_t>(plan.monkeyMinutes) * Monkey::kMinuteFrames;
  int starts = 0;
  while (!monkey || (monkey->frames() < total && !monkey->locked())) {
    World::Options wo;
    wo.verboseLog = plan.verbose;
    World world(wo);
    installStore(world, plan, stored);
    std::string error;
    if (!prepareWorld(world, plan, error)) {
      out << "quarry: " << error << "\n";
      return kMonkeyNoStart;
    }
    if (!monkey) {
      monkey = std::make_unique<Monkey>(plan.monkeySeed, start);
      out << "monkey: seed " << plan.monkeySeed << ", " << plan.monkeyMinutes
          << " game minutes from the " << Monkey::describe(start) << "\n";
    } else {
      out << "monkey: the game quit after " << monkey->frames() / 60 << " s; starting it again\n";
    }
    ++starts;
    // The main menu first, as every start of the game: it builds what survives scene loads.
    // Then the scene asked for: a level as --level enters it, the level selection by load.
    if (start.scene == 2) {
      if (!enterLevel(world, start.level, error)) {
        out << "quarry: " << error << "\n";
        return kMonkeyNoStart;
      }
    } else {
      world.boot(0);
      if (start.scene != 0) {
        world.tick();
        world.requestSceneLoad(start.scene);
        world.tick();
      }
    }
    monkey->attach(world);
    while (monkey->frames() < total && !monkey->locked() && !world.quitRequested()) {
      monkey->beforeFrame();
      world.tick();
      monkey->afterFrame(out);
    }
    stored = world.prefs().values();
    monkey->detach();
  }
  MonkeyExit code = kMonkeyClean;
  const auto found = monkey->findings(code);
  for (const auto& f : found) out << "monkey: found: " << f << "\n";
  out << "monkey: seed " << plan.monkeySeed << ", " << monkey->frames() / Monkey::kMinuteFrames
      << " game minutes from the " << Monkey::describe(start) << " (" << starts
      << (starts == 1 ? " start" : " starts")
      << "): " << (found.empty() ? "nothing found" : std::to_string(found.size()) + " findings")
      << "\n";
  return code;
}

}  // namespace quarry::app
