// SPDX-License-Identifier: MIT
#include "app/window_run.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/autopilot.h"
#include "app/game_run.h"
#include "app/inject_script.h"
#include "app/replay_run.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/web_page.h"
#endif
#include "runtime/core/heap.h"
#include "runtime/core/printable.h"
#include "runtime/core/startup_phases.h"
#include "runtime/core/world.h"
#include "runtime/os/user_places.h"
#include "runtime/scene_io/assets.h"

#ifdef QUARRY_HAS_FRONTEND
#include "frontend/ads_overlay_imgui.h"
#include "frontend/bindings_sdl.h"
#include "frontend/frontend.h"
#include "frontend/mixer.h"
#include "frontend/ui_layout.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/input_state.h"
#endif

namespace quarry::app {

#ifdef QUARRY_HAS_FRONTEND

namespace {

using Clock = std::chrono::steady_clock;

/// The object is `name`, or for "Row5/Key" a "Key" whose parent is "Row5".
bool named(const SceneObject& o, std::string_view name) {
  const Transform* t = &o.transform();
  while (t) {
    const auto slash = name.rfind('/');
    if (t->object().name() != name.substr(slash == std::string_view::npos ? 0 : slash + 1))
      return false;
    if (slash == std::string_view::npos) return true;
    name = name.substr(0, slash);
    t = t->parent();
  }
  return false;
}

/// Where a widget named `name` is: its rectangle's centre on the canvas, if it is shown.
bool centreOf(World& world, const std::string& name, Vec2& centre) {
  bool found = false;
  frontend::forEachWidget(world, [&](SceneObject& o, const ui::Rect& r) {
    if (found || !named(o, name)) return;
    if (const Button* b = o.getComponent<Button>(); b && !b->interactable()) return;
    centre = r.center();
    found = true;
  });
  return found;
}

/// The log file's first line: the version and when the run started.
std::string logHeader() {
  const std::time_t now = std::time(nullptr);
  char when[32] = "";
  std::tm utc{};
  if (gmtime_r(&now, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return std::string("quarry ") + QUARRY_VERSION + ", a window run started " + when;
}

/// The game's clips from audio.json, to synthesize before the first frame (a file the
/// scene loader has already checked; anything unreadable here just means no preload).
std::vector<AudioClip> clipList(const std::filesystem::path& data) {
  std::vector<AudioClip> out;
  std::ifstream in(data / "audio.json");
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_array()) return out;
  for (const auto& c : doc["clips"]) {
    if (!c.is_object()) continue;
    AudioClip clip;
    clip.name = c.value("name", std::string());
    clip.length = c.value("length", 1.0f);
    clip.synth = c.value("synth", std::string());
    out.push_back(std::move(clip));
  }
  return out;
}

bool adShowing() {
  const adsim::SimulatedAds* ads = adsim::SimulatedAds::active();
  return ads && !ads->fullScreen().empty();
}

/// Runs the script's steps due at `frame`; click-on and wait-for wait (up to 10 s of
/// frames) for their widget to appear. False ends the run; `code` is the exit code.
class Injector {
 public:
  explicit Injector(std::vector<InjectStep> steps) : steps_(std::move(steps)) {}
  bool step(World& world, frontend::Frontend& f, std::int64_t frame, int& code) {
    // A click is a press now and a release two frames later.
    if (releaseAt_ >= 0 && frame >= releaseAt_) {
      f.injectClick(release_.x, release_.y, false);
      releaseAt_ = -1;
    }
    while (next_ < steps_.size() && steps_[next_].frame + delay_ <= frame && releaseAt_ < 0) {
      const InjectStep& s = steps_[next_];
      // A full-screen ad covers the game and takes the pointer: clicks, and waits for a
      // widget to be shown, hold until it has ended by itself.
      const bool clicks =
          s.action == InjectStep::Action::Click || s.action == InjectStep::Action::ClickOn ||
          s.action == InjectStep::Action::ClickIf || s.action == InjectStep::Action::WaitFor;
      if (clicks && adShowing()) {
        if (++waited_ > kMaxWait) {
          std::cerr << "quarry: inject line " << s.line << ": a full-screen ad stayed up for "
                    << kMaxWait << " frames\n";
          code = 1;
          return false;
        }
        ++delay_;
        return true;
      }
      if (s.action == InjectStep::Action::ClickOn || s.action == InjectStep::Action::WaitFor) {
        Vec2 c{};
        if (!centreOf(world, s.argument, c)) {
          if (++waited_ > kMaxWait) {
            std::cerr << "quarry: inject line " << s.line << ": no widget \""
                      << printableText(s.argument) << "\" shown after " << kMaxWait << " frames\n";
            code = 1;
            return false;
          }
          ++delay_;
          return true;
        }
        waited_ = 0;
        if (s.action == InjectStep::Action::ClickOn) press(f, frame, c);
      } else if (s.action == InjectStep::Action::ClickIf) {
        Vec2 c{};
        if (centreOf(world, s.argument, c)) press(f, frame, c);
      } else if (s.action == InjectStep::Action::Click) {
        press(f, frame, {s.x, s.y});
      } else if (s.action == InjectStep::Action::Key) {
        InputState& in = world.service<InputState>();
        (s.argument == "escape" ? in.backReleased
         : s.argument == "c"    ? in.viewPressed
                                : in.pausePressed) = true;
      } else if (s.action == InjectStep::Action::Press) {
        f.injectKey(s.argument, true);
        f.injectKey(s.argument, false);
      } else if (s.action == InjectStep::Action::Screenshot) {
        pendingShots_.push_back(s.argument);
      } else if (s.action == InjectStep::Action::ShotsOnly) {
        shotsOnly_ = true;
      } else {
        ++next_;
        return false;
      }
      ++next_;
    }
    return true;
  }
  std::vector<std::string> takeShots() { return std::exchange(pendingShots_, {}); }
  /// Whether frame `frame` is to be drawn: always, unless "shots-only" holds and no
  /// screenshot falls on it.
  bool draws(std::int64_t frame) const {
    if (!shotsOnly_) return true;
    for (std::size_t k = next_; k < steps_.size() && steps_[k].frame + delay_ <= frame; ++k)
      if (steps_[k].action == InjectStep::Action::Screenshot) return true;
    return false;
  }
  bool done() const { return next_ >= steps_.size() && releaseAt_ < 0; }

 private:
  void press(frontend::Frontend& f, std::int64_t frame, Vec2 at) {
    f.injectClick(at.x, at.y, true);
    release_ = at;
    releaseAt_ = frame + 2;
  }
  std::vector<InjectStep> steps_;
  static constexpr int kMaxWait = 600;  // frames (10 s) a widget may take to appear
  std::size_t next_ = 0;
  int delay_ = 0, waited_ = 0;
  std::int64_t releaseAt_ = -1;
  Vec2 release_{};
  std::vector<std::string> pendingShots_;
  bool shotsOnly_ = false;
};

}  // namespace

namespace {

/// One windowed run: set up once, then one frame a call (by the loop below on the desktop,
/// by the browser in the web build), then the end with the run's exit code.
class WindowRun {
 public:
  explicit WindowRun(const RunPlan& plan) : plan_(plan) {}
  /// Opens the window over the world the plan sets up; -1 when the frames can begin, else
  /// the exit code.
  int start();
  /// One frame: events, tick, drawing, script steps; false once the run is over.
  bool frame();
  /// After the last frame: the autopilot's report, the recording; the exit code.
  int finish();
  World& world() { return *world_; }
  frontend::Frontend& front() { return *front_; }

 private:
  const RunPlan plan_;
  bool scripted_ = false, fixedClock_ = false, replaying_ = false;
  ReplaySession replay_;
  std::unique_ptr<World> world_;
  std::unique_ptr<frontend::Frontend> front_;
  PlayStart play_;
  std::unique_ptr<Injector> injector_;
  std::int64_t frameBase_ = 0;
  Clock::time_point last_ = Clock::now();
  int code_ = 0;
  bool failed_ = false;  ///< a screenshot or a scene failed: exit 1 with nothing more
  bool firstFrame_ = true;
};

int WindowRun::start() {
  const RunPlan& plan = plan_;
  std::vector<InjectStep> steps;
  if (!plan.inject.empty()) {
    std::ifstream in(plan.inject);
    if (!in) {
      std::cerr << "quarry: --inject: cannot read \"" << plan.inject << "\"\n";
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parseInjectScript(text.str(), plan.inject, steps, error)) {
      std::cerr << "quarry: --inject " << printableText(error) << "\n";
      return 2;
    }
    for (const InjectStep& s : steps)
      if (s.action == InjectStep::Action::Press &&
          frontend::scancodeOf(s.argument) == SDL_SCANCODE_UNKNOWN) {
        std::cerr << "quarry: --inject " << plan.inject << ":" << s.line << ": no key named \""
                  << printableText(s.argument) << "\"\n";
        return 2;
      }
  }
  // The window's slowest part first, on a worker, while the data is read.
  const std::jthread glLibraries = frontend::preloadGlLibraries();
  scripted_ = !plan.screenshot.empty() || !plan.inject.empty();
  // A replay's frame times and answers to ads are the recording's.
  replaying_ = plan.run == RunPlan::Run::Replay;
  if (std::string why; replaying_ && !replay_.open(plan, why)) {
    std::cerr << "quarry: " << printableText(why) << "\n";
    return 2;
  }
  fixedClock_ = plan.fixedClock;

  World::Options wo;
  wo.verboseLog = plan.verbose;
  wo.fixedClock = fixedClock_;  // pictures for tests come out the same on a slow machine
  world_ = std::make_unique<World>(wo);
  World& world = *world_;
  StartupPhases& phases = world.service<StartupPhases>();
  std::string error;
  // The player's files: a log of the run beside the others (where nobody reads stderr).
  const PlayerFiles& files = plan.files;
  if (!files.logs.empty() && !world.log().openFile(files.logs, logHeader(), error))
    std::cerr << "quarry: " << printableText(error) << "\n";
  // A store another game holds is played on in memory, and the window says so.
  const bool ownStore = installStore(world, plan);
  if (!prepareWorld(world, plan, error, true)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 1;
  }

  frontend::FrontendOptions fo;
  fo.audio = !scripted_;
  fo.window.vsync = !scripted_;
  fo.answerAds = !fixedClock_;
  fo.rememberWindow = !scripted_ && !replaying_;
  fo.screenshots = files.screenshots;
  fo.controllerMappings = files.controllerMappings;
  if (!ownStore)
    fo.notice = "Another Quarry is using this player's files: nothing played here is saved";
  if (!scripted_) {
    fo.sounds = clipList(plan.data);
    fo.soundCache = files.cache;
#ifndef __EMSCRIPTEN__
    fo.drawOnlyChanges = true;  // (the page draws every frame the browser asks for)
#endif
  }
  front_ = frontend::Frontend::open(world, fo, error);
  if (!front_) {
    std::cerr << "quarry: " << error << "; run with --headless to play without a window\n";
    return 1;
  }
  if (replaying_) {
    // The road to a recorded level is taken before the first frame: every scene now.
    if (!world.service<Assets>().finishReading(error) || !replay_.start(world, error)) {
      std::cerr << "quarry: " << printableText(error) << "\n";
      return 1;
    }
  } else if (!startPlay(world, plan, play_, error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 1;
  }
  phases.mark(plan.level >= 0 ? "menus and level" : "main menu");

  injector_ = std::make_unique<Injector>(std::move(steps));
  // Frames count from the first one shown (--level takes a few to walk in from the menu).
  frameBase_ = world.frame();
  last_ = Clock::now();
  return -1;
}

bool WindowRun::frame() {
  World& world = *world_;
  frontend::Frontend& front = *front_;
  if (world.quitRequested() || (replaying_ && replay_.finished())) return false;
  const auto frameStart = Clock::now();
  if (!front.pollEvents()) return false;
  const auto tickStart = Clock::now();
  if (Autopilot* pilot = play_.pilot.get()) {
    if (pilot->finished()) return false;
    pilot->beforeFrame();
  }
  front.setDrawing(injector_->draws(world.frame() + 1 - frameBase_));
  if (fixedClock_) {
    world.tick();
  } else {
    const double raw = std::chrono::duration<double>(tickStart - last_).count();
    last_ = tickStart;
    world.tickWith(toUnits(std::min(raw, 0.25)));
  }
  front.setTickMs(std::chrono::duration<double, std::milli>(Clock::now() - tickStart).count() -
                  front.figures().renderMs);
  front.endFrame();

  std::string error;
  const bool keepGoing = injector_->step(world, front, world.frame() - frameBase_, code_);
  for (const auto& shot : injector_->takeShots())
    if (!front.saveScreenshot(shot, error)) {
      std::cerr << "quarry: " << printableText(error) << "\n";
      failed_ = true;
      return false;
    }
  if (!keepGoing) return false;
  const int frames = plan_.frames;
  const bool lastFrame = frames >= 0 && world.frame() - frameBase_ >= frames;
  if (lastFrame && !plan_.screenshot.empty() && !front.saveScreenshot(plan_.screenshot, error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    failed_ = true;
    return false;
  }
  front.present();
  if (firstFrame_) {
    StartupPhases& phases = world.service<StartupPhases>();
    phases.mark("first frame");
    if (plan_.verbose) std::cerr << "quarry: start-up " << phases.report("the first frame") << "\n";
    firstFrame_ = false;
    // The scenes read while the window opened: a refused one ends the run before any input.
    if (!world.service<Assets>().finishReading(error)) {
      std::cerr << "quarry: " << printableText(error) << "\n";
      failed_ = true;
      return false;
    }
    // What the reading of the data files left free goes back to the system.
    releaseFreeHeap();
  }
#ifndef __EMSCRIPTEN__
  // Where vsync does not hold the loop back (a virtual display), play keeps to 120 frames a
  // second, a paused level 30 while no input comes. The menus (every scene but the gameplay
  // scene) draw 15 a second while no input comes, and up to 30 while it does (a press is
  // answered at once): their backdrop turns slowly, and a laptop left on the main menu
  // should not spin its fans for it.
  // (In the page the browser calls each frame when it is due.)
  if (!scripted_) {
    using std::chrono::microseconds;
    if (fixedClock_) {
      std::this_thread::sleep_until(frameStart + microseconds(16667));
    } else if (world.activeSceneBuildNumber() != kGameplayScene) {
      std::this_thread::sleep_until(frameStart + microseconds(33333));
      front.waitForInput(frameStart + microseconds(66667));
    } else if (world.timeScale() == 0.0f) {
      // Paused (a panel over the level): only its glowing zones breathe behind it.
      std::this_thread::sleep_until(frameStart + microseconds(8333));
      front.waitForInput(frameStart + microseconds(33333));
    } else {
      std::this_thread::sleep_until(frameStart + microseconds(8333));
    }
  }
#endif
  front.setFrameMs(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
  if (lastFrame) return false;
  if (scripted_ && frames < 0 && injector_->done() && !play_.pilot) return false;
  return true;
}

#ifdef __EMSCRIPTEN__

/// The page's run, which the browser calls each frame (one a page).
WindowRun* browserRun = nullptr;

/// The game's own time in the frames of the gameplay scene so far, for quarry_frame_figures.
struct PlayFigures {
  long frames = 0;
  double tickMs = 0, renderMs = 0;
} playFigures;

void browserFrame() {
  const bool first = browserRun->front().framesDrawn() == 0;
  const bool goOn = browserRun->frame();
  web::afterFrame(first);
  if (goOn && browserRun->world().activeSceneBuildNumber() == kGameplayScene) {
    const frontend::FrameFigures& f = browserRun->front().figures();
    ++playFigures.frames;
    playFigures.tickMs += f.tickMs;
    playFigures.renderMs += f.renderMs;
  }
  if (goOn) return;
  emscripten_cancel_main_loop();
  const int code = browserRun->finish();
  // The world ends here: the preference, settings and records files get their last save.
  delete browserRun;
  browserRun = nullptr;
  web::runEnded(code);
}

}  // namespace

/// Test and measurement hooks of the page (called from its JavaScript).
extern "C" {

/// Where the widget `name` ("Row5/Key" as in inject scripts) is shown, in the window's
/// pixels from its top left: "X Y", or "" when it is not shown now. While a full-screen ad
/// covers the game nothing of it is shown; "AdClose" is then the ad's close button.
EMSCRIPTEN_KEEPALIVE const char* quarry_widget_at(const char* name) {
  static std::string answer;
  answer.clear();
  if (!browserRun) return answer.c_str();
  World& world = browserRun->world();
  Vec2 c{};
  bool shown = false;
  if (std::string_view(name) == "AdClose") {
    const frontend::AdsOverlay::Buttons b = frontend::AdsOverlay().buttons(world);
    shown = adShowing() && b.closeShown;
    c = b.close.center();
  } else {
    shown = !adShowing() && centreOf(world, name, c);
  }
  if (shown) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &ww, &wh);
    const Vec2 at =
        frontend::CanvasMapping::forWindow(static_cast<float>(ww), static_cast<float>(wh))
            .toScreen(c);
    answer = std::to_string(at.x) + " " + std::to_string(at.y);
  }
  return answer.c_str();
}

/// Where the active object `name` stands in the world: "X Y Z", or "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* quarry_object_at(const char* name) {
  static std::string answer;
  answer.clear();
  if (!browserRun) return answer.c_str();
  if (const SceneObject* o = browserRun->world().find(name)) {
    const Vec3 p = o->transform().position();
    answer = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
  }
  return answer.c_str();
}

/// The frames of the gameplay scene so far and the game's time in them, summed: "frames
/// tickMs renderMs" (the tick, and the drawing's submission to WebGL).
EMSCRIPTEN_KEEPALIVE const char* quarry_frame_figures() {
  static std::string answer;
  answer = std::to_string(playFigures.frames) + " " + std::to_string(playFigures.tickMs) + " " +
           std::to_string(playFigures.renderMs);
  return answer.c_str();
}

}  // extern "C"

namespace {

#endif

int WindowRun::finish() {
  if (failed_) return 1;
  std::string error;
  if (finishPlay(play_, std::cout, error) != 0 && code_ == 0) code_ = 1;
  if (!error.empty()) std::cerr << "quarry: " << printableText(error) << "\n";
  if (replaying_ && code_ == 0) code_ = replay_.verdict(*world_, std::cout);
  return code_;
}

}  // namespace

int runWindowed(const RunPlan& plan) {
  auto run = std::make_unique<WindowRun>(plan);
  if (const int code = run->start(); code >= 0) {
#ifdef __EMSCRIPTEN__
    web::runEnded(code);
#endif
    return code;
  }
#ifdef __EMSCRIPTEN__
  // The browser calls each frame when it is due: a loop here would hang the page.
  browserRun = run.release();
  emscripten_set_main_loop(browserFrame, 0, false);
  return 0;
#else
  while (run->frame()) {
  }
  return run->finish();
#endif
}

#else

int runWindowed(const RunPlan&) {
  std::cerr << "quarry: this build has no window; run with --headless\n";
  return 1;
}

#endif

}  // namespace quarry::app
