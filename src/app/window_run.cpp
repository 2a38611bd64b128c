#include "app/window_run.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/autopilot.h"
#include "app/game_run.h"
#include "app/replay_run.h"
#include "runtime/core/heap.h"
#include "runtime/core/printable.h"
#include "runtime/core/startup_phases.h"
#include "runtime/core/world.h"
#include "runtime/scene_io/assets.h"

#ifdef QUARRY_HAS_FRONTEND
#include "frontend/bindings_sdl.h"
#include "frontend/frontend.h"
#include "frontend/ui_layout.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/core/input_state.h"
#endif

namespace quarry::app {

bool parseInjectScript(const std::string& text, const std::string& file,
                       std::vector<InjectStep>& steps, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0, lastFrame = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (const auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::string frameWord, verb;
    if (!(words >> frameWord)) continue;
    auto fail = [&](const std::string& what) {
      error = file + ":" + std::to_string(lineNo) + ": " + what;
      return false;
    };
    InjectStep s;
    s.line = lineNo;
    try {
      std::size_t used = 0;
      s.frame = std::stoi(frameWord, &used);
      if (used != frameWord.size() || s.frame < 0) throw std::invalid_argument("frame");
    } catch (const std::exception&) {
      return fail("\"" + frameWord + "\" is not a frame number");
    }
    if (s.frame < lastFrame)
      return fail("frame " + frameWord + " comes before the previous step's");
    lastFrame = s.frame;
    if (!(words >> verb)) return fail("an action is missing after the frame number");
    if (verb == "click") {
      if (!(words >> s.x >> s.y)) return fail("click needs canvas coordinates X Y");
      s.action = InjectStep::Action::Click;
    } else if (verb == "click-on" || verb == "click-if" || verb == "wait-for" || verb == "key" ||
               verb == "press" || verb == "screenshot") {
      if (!(words >> s.argument)) return fail(verb + " needs an argument");
      s.action = verb == "click-on"   ? InjectStep::Action::ClickOn
                 : verb == "click-if" ? InjectStep::Action::ClickIf
                 : verb == "wait-for" ? InjectStep::Action::WaitFor
                 : verb == "key"      ? InjectStep::Action::Key
                 : verb == "press"    ? InjectStep::Action::Press
                                      : InjectStep::Action::Screenshot;
      if (s.action == InjectStep::Action::Key && s.argument != "escape" && s.argument != "p" &&
          s.argument != "c")
        return fail("key \"" + s.argument + "\" is not one of escape, p, c");
    } else if (verb == "quit") {
      s.action = InjectStep::Action::Quit;
    } else {
      return fail("unknown action \"" + verb + "\"");
    }
    std::string extra;
    if (words >> extra) return fail("unexpected \"" + extra + "\" at the end of the line");
    steps.push_back(s);
  }
  return true;
}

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

/// The game's clips from audio.json, to synthesize before the first frame (a file the
/// scene loader has already checked; anything unreadable here just means no preload).
std::vector<AudioClip> clipList(const Options& options) {
  std::vector<AudioClip> out;
  std::ifstream in(assetsDir(options) / "audio.json");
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
      } else {
        ++next_;
        return false;
      }
      ++next_;
    }
    return true;
  }
  std::vector<std::string> takeShots() { return std::exchange(pendingShots_, {}); }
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
};

}  // namespace

int runWindowed(const Options& options, const PrepareWorld& prepare) {
  std::vector<InjectStep> steps;
  if (!options.inject.empty()) {
    std::ifstream in(options.inject);
    if (!in) {
      std::cerr << "quarry: --inject: cannot read \"" << options.inject << "\"\n";
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parseInjectScript(text.str(), options.inject, steps, error)) {
      std::cerr << "quarry: --inject " << printableText(error) << "\n";
      return 2;
    }
    for (const InjectStep& s : steps)
      if (s.action == InjectStep::Action::Press &&
          frontend::scancodeOf(s.argument) == SDL_SCANCODE_UNKNOWN) {
        std::cerr << "quarry: --inject " << options.inject << ":" << s.line << ": no key named \""
                  << printableText(s.argument) << "\"\n";
        return 2;
      }
  }
  // The window's slowest part first, on a worker, while the data is read.
  const std::jthread glLibraries = frontend::preloadGlLibraries();
  const bool scripted = !options.screenshot.empty() || !options.inject.empty();
  // A replay's frame times and answers to ads are the recording's.
  ReplaySession replay;
  const bool replaying = !options.replayFile.empty();
  if (std::string why; replaying && !replay.open(options, why)) {
    std::cerr << "quarry: " << printableText(why) << "\n";
    return 2;
  }
  // The autopilot counts in frames of 1/60 s and lets the simulated ads answer themselves.
  const bool fixedClock = scripted || options.autoplay || replaying;

  World::Options wo;
  wo.verboseLog = options.verbose;
  wo.fixedClock = fixedClock;  // pictures for tests come out the same on a slow machine
  World world(wo);
  StartupPhases& phases = world.service<StartupPhases>();
  std::string error;
  if (!prepare(world, error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 1;
  }

  frontend::FrontendOptions fo;
  fo.audio = !scripted;
  fo.window.vsync = !scripted;
  fo.answerAds = !fixedClock;
  if (!scripted) fo.sounds = clipList(options);
  auto front = frontend::Frontend::open(world, fo, error);
  if (!front) {
    std::cerr << "quarry: " << error << "; run with --headless to play without a window\n";
    return 1;
  }
  std::unique_ptr<Autopilot> pilot;
  std::unique_ptr<RunRecording> recording;
  // A run that walks in past the main menu before the first frame needs every scene now.
  if ((replaying || (options.level >= 0 && !options.autoplay)) &&
      !world.service<Assets>().finishReading(error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 1;
  }
  if (replaying) {
    if (!replay.start(world, error)) {
      std::cerr << "quarry: " << printableText(error) << "\n";
      return 1;
    }
  } else {
    // Watching the autopilot play the campaign from the main menu. It comes before the boot:
    // starting mid-campaign, it writes the progress into the store the run starts from.
    if (options.autoplay)
      pilot = std::make_unique<Autopilot>(world, assetsDir(options).string(), options.firstLevel,
                                          options.lastLevel);
    if (!options.recordFile.empty()) recording = std::make_unique<RunRecording>(world, options);
    if (options.level >= 0 && !options.autoplay) {
      if (!enterLevel(world, options.level, error)) {
        std::cerr << "quarry: " << printableText(error) << "\n";
        return 1;
      }
    } else {
      world.boot(0);
    }
  }
  phases.mark(options.level >= 0 ? "menus and level" : "main menu");

  Injector injector(std::move(steps));
  // Frames count from the first one shown (--level takes a few to walk in from the menu).
  const std::int64_t frameBase = world.frame();
  const int frames = options.frames;
  auto last = Clock::now();
  int code = 0;
  bool firstFrame = true;
  while (!world.quitRequested() && !(replaying && replay.finished())) {
    const auto frameStart = Clock::now();
    if (!front->pollEvents()) break;
    const auto tickStart = Clock::now();
    if (pilot) {
      if (pilot->finished()) break;
      pilot->beforeFrame();
    }
    if (fixedClock) {
      world.tick();
    } else {
      const double raw = std::chrono::duration<double>(tickStart - last).count();
      last = tickStart;
      world.tickWith(toUnits(std::min(raw, 0.25)));
    }
    front->setTickMs(std::chrono::duration<double, std::milli>(Clock::now() - tickStart).count() -
                     front->figures().renderMs);
    front->endFrame();

    const bool keepGoing = injector.step(world, *front, world.frame() - frameBase, code);
    for (const auto& shot : injector.takeShots())
      if (!front->saveScreenshot(shot, error)) {
        std::cerr << "quarry: " << printableText(error) << "\n";
        return 1;
      }
    if (!keepGoing) break;
    const bool lastFrame = frames >= 0 && world.frame() - frameBase >= frames;
    if (lastFrame && !options.screenshot.empty() &&
        !front->saveScreenshot(options.screenshot, error)) {
      std::cerr << "quarry: " << printableText(error) << "\n";
      return 1;
    }
    front->present();
    if (firstFrame) {
      phases.mark("first frame");
      if (options.verbose)
        std::cerr << "quarry: start-up " << phases.report("the first frame") << "\n";
      firstFrame = false;
      // The scenes read while the window opened: a refused one ends the run before any input.
      if (!world.service<Assets>().finishReading(error)) {
        std::cerr << "quarry: " << printableText(error) << "\n";
        return 1;
      }
      // What the reading of the data files left free goes back to the system.
      releaseFreeHeap();
    }
    // Where vsync does not hold the loop back (a virtual display), play keeps to 120 frames a
    // second; the menus (every scene but the gameplay scene) to 30: their backdrop turns
    // slowly, and a laptop left on the main menu should not spin its fans for it.
    if (!scripted) {
      const bool menus = world.activeSceneBuildNumber() != kGameplayScene;
      const int frameUs = fixedClock ? 16667 : menus ? 33333 : 8333;
      std::this_thread::sleep_until(frameStart + std::chrono::microseconds(frameUs));
    }
    front->setFrameMs(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
    if (lastFrame) break;
    if (scripted && frames < 0 && injector.done() && !pilot) break;
  }
  if (pilot) {
    std::cout << pilot->report();
    if (code == 0 && !pilot->allCompleted()) code = 1;
  }
  if (recording && !recording->finish(error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    code = 1;
  }
  if (replaying && code == 0) code = replay.verdict(world, std::cout);
  return code;
}

#else

int runWindowed(const Options&, const PrepareWorld&) {
  std::cerr << "quarry: this build has no window; run with --headless\n";
  return 1;
}

#endif

}  // namespace quarry::app
