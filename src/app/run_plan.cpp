// SPDX-License-Identifier: MIT
#include "app/run_plan.h"

#include <algorithm>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/game_run.h"
#include "runtime/prefs/prefs_file.h"
#include "runtime/scene_io/assets.h"

namespace quarry::app {

namespace {

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(void, quarryScriptPath, (char* out, int size), {
  // Under node the executable is the script node runs; the page has none.
  const script = typeof process != 'undefined' && process.argv && process.argv[1];
  stringToUTF8(script ? require("path").resolve(script) : "", out, size);
});
// clang-format on
#endif

/// The executable's real place (links resolved), wherever it was started from: in the web
/// build its script's under node, the root of the page's files in the browser.
std::filesystem::path executableDir() {
  std::error_code ec;
#ifdef __EMSCRIPTEN__
  char script[4096];
  quarryScriptPath(script, sizeof script);
  if (script[0] == '/') return std::filesystem::path(script).parent_path();
  return std::filesystem::current_path(ec);
#else
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : exe.parent_path();
#endif
}

/// The runs whose options are told apart from the others' by the run's own flag.
struct Family {
  unsigned modes;
  const char* chooser;  ///< as the refusal names it
};
constexpr Family kFamilies[] = {
    {kAutoplay, "--autoplay"},  {kMonkeyRun, "--monkey SEED"}, {kReplay, "--replay FILE"},
    {kRecordsRun, "--records"}, {kCheckRun, "--check-scenes"},
};

/// Why `flag` cannot go with the run `plan` is: one line.
std::string refusal(const OptionSpec& flag, const RunPlan& plan) {
  const std::string name = flag.name;
  if (!flag.choosesRun)
    for (const Family& f : kFamilies)
      if ((flag.modes & ~f.modes) == 0 && !(plan.mode & f.modes))
        return name + " goes with " + f.chooser;
  if ((flag.modes & ~kWindowRuns) == 0 && !plan.window)
    return name +
           " needs the window: run it without --headless (under xvfb-run where there is no "
           "display)";
  if ((flag.modes & kWindowRuns) == 0 && plan.window)
    return name + " runs headless: add --headless";
  switch (plan.run) {
    case RunPlan::Run::CheckScenes:
      return "--check-scenes checks the data and plays nothing: " + name + " cannot go with it";
    case RunPlan::Run::Records:
      return "--records prints the records and plays nothing: " + name + " cannot go with it";
    case RunPlan::Run::Replay:
      return "--replay plays the run as it was recorded: " + name + " cannot go with it";
    case RunPlan::Run::Monkey:
      if (name == "--record")
        return "--monkey runs are not recorded: record --autoplay, --level N or the window's play";
      return "--monkey and " + name + " are two different runs: choose one";
    case RunPlan::Run::Autoplay:
      return std::string(plan.window ? "--autoplay" : "--headless --autoplay") +
             " plays the campaign from the main menu to its end: " + name + " cannot go with it";
    default:
      return name + " does nothing in this run";
  }
}

}  // namespace

std::filesystem::path dataBesideExecutable(const std::filesystem::path& exeDir) {
  const std::filesystem::path candidates[] = {(exeDir / QUARRY_DATA_FROM_BIN).lexically_normal(),
                                              exeDir / "assets"};
  for (const auto& dir : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(dir / "build.json", ec)) return dir;
  }
  return candidates[0];
}

std::filesystem::path installedData() {
  return dataBesideExecutable(executableDir());
}

std::filesystem::path RunPlan::settingsFile() const {
  if (store.kind != Store::Kind::File || store.prefs.empty()) return {};
  return files.settings;
}

bool checkLevelNumbers(const Options& o, int levelCount, std::string& error) {
  const std::string range = "0.." + std::to_string(levelCount - 1);
  if (o.level >= levelCount) {
    error = "--level: " + std::to_string(o.level) + " is not a level number " + range;
    return false;
  }
  if (o.has("--levels") && o.lastLevel >= levelCount) {
    error = "--levels: " + std::to_string(o.firstLevel) + "-" + std::to_string(o.lastLevel) +
            " is not a range within " + range;
    return false;
  }
  return true;
}

std::optional<RunPlan> makePlan(const std::vector<std::string>& args, PlanError& error) {
  const auto options = parseOptions(args, error.message);
  if (!options) {
    error.code = 2;
    return std::nullopt;
  }
  return resolvePlan(*options, error);
}

std::optional<RunPlan> resolvePlan(const Options& o, PlanError& error) {
  RunPlan p;
  const auto refuse = [&](std::string message, int code = 2, bool usage = true) {
    error.message = std::move(message);
    error.code = code;
    error.usage = usage;
    return std::nullopt;
  };
  // --help and --version answer whatever else is on the line.
  if (o.help || o.version) {
    p.run = o.help ? RunPlan::Run::Help : RunPlan::Run::Version;
    p.mode = kInfoRun;
    return p;
  }

  // Which run: the first of the flags that choose one; the others are its options or not.
  p.window = !o.headless;
  const auto side = [&](RunMode window, RunMode headless) {
    return o.headless ? headless : window;
  };
  if (o.checkScenes) {
    p.run = RunPlan::Run::CheckScenes;
    p.mode = kCheckRun;
    p.window = false;
  } else if (o.records) {
    p.run = RunPlan::Run::Records;
    p.mode = kRecordsRun;
    p.window = false;
  } else if (!o.replayFile.empty()) {
    p.run = RunPlan::Run::Replay;
    p.mode = side(kWindowReplay, kHeadlessReplay);
  } else if (o.monkey) {
    if (!o.headless) return refuse("--monkey plays headless: add --headless");
    p.run = RunPlan::Run::Monkey;
    p.mode = kMonkeyRun;
  } else if (o.autoplay) {
    p.run = RunPlan::Run::Autoplay;
    p.mode = side(kWindowAutoplay, kHeadlessAutoplay);
  } else {
    p.run = RunPlan::Run::Play;
    p.mode = side(kWindowPlay, kHeadlessPlay);
  }
  for (const std::string& name : o.given)
    if (const OptionSpec* spec = findOption(name); !(spec->modes & p.mode))
      return refuse(refusal(*spec, p));
  if (o.has("--scene") && o.has("--level"))
    return refuse("--scene and --level both say where the monkey starts: choose one");
  if (!o.checkDir.empty() && o.has("--assets"))
    return refuse("--check-scenes DIR and --assets DIR both name the data folder: choose one");

  // The data folder.
  p.dataNamed = !o.checkDir.empty() || !o.assetsDir.empty();
  p.data = !o.checkDir.empty()    ? std::filesystem::path(o.checkDir)
           : !o.assetsDir.empty() ? std::filesystem::path(o.assetsDir)
                                  : installedData();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p.data / "build.json", ec))
    return refuse("no game data in " + p.data.string() + " (no build.json there); " +
                      (!p.dataNamed         ? "the installation is incomplete"
                       : o.checkDir.empty() ? "check --assets"
                                            : "check the folder"),
                  1, false);

  // The levels asked for, against the level table.
  const bool levelsNeeded = o.level >= 0 || p.run == RunPlan::Run::Autoplay ||
                            (p.run == RunPlan::Run::Monkey && !o.scene.empty());
  int levels = 0;
  if (levelsNeeded) {
    std::string why;
    levels = levelCount(p.data, why);
    if (levels < 0) return refuse(why, 1, false);
    if (!checkLevelNumbers(o, levels, why)) return refuse(why);
  }

  p.verbose = o.verbose;
  p.frames = o.frames;
  p.level = o.level;
  p.screenshot = o.screenshot;
  p.inject = o.inject;
  p.recordFile = o.recordFile;
  p.replayFile = o.replayFile;
  p.listenFile = o.listenFile;
  p.ads = o.ads;
  p.monkeySeed = o.monkeySeed;
  p.monkeyMinutes = o.monkeyMinutes;
  if (p.run == RunPlan::Run::Autoplay) {
    p.firstLevel = o.firstLevel;
    p.lastLevel = o.lastLevel < 0 ? levels - 1 : o.lastLevel;
  }

  // Where the monkey starts: a scene of the build order (by name), or a level.
  if (p.run == RunPlan::Run::Monkey && (o.level >= 0 || !o.scene.empty())) {
    Assets assets;
    assets.open(p.data);
    std::vector<Assets::SceneEntry> order;
    try {
      order = assets.loadBuildOrder();
    } catch (const scene_io::LoadError& e) {
      return refuse(e.what(), 1, false);
    }
    const std::string name = o.scene.empty() ? "Gameplay" : o.scene;
    const auto it =
        std::find_if(order.begin(), order.end(), [&](const auto& e) { return e.name == name; });
    if (it == order.end()) {
      std::string names;
      for (const auto& e : order) names += (names.empty() ? "" : ", ") + e.name;
      return refuse("--scene: no scene \"" + name + "\"; the scenes are " + names, 2, false);
    }
    p.scene = it->build;
    // The gameplay scene plays a level: the one asked for, or the seed's.
    if (name == "Gameplay" && p.level < 0)
      p.level = static_cast<int>(o.monkeySeed % static_cast<std::uint32_t>(levels));
  }

  // The store: the player's file, a fresh one for the autopilot and the monkey, or the
  // recording's for a replay.
  using Kind = RunPlan::Store::Kind;
  p.files = playerFiles(o.prefsPath);
  if (p.run == RunPlan::Run::Replay) {
    p.store.kind = Kind::Recorded;
  } else if (!o.prefsPath.empty()) {
    p.store = {Kind::File, o.prefsPath};
  } else if (p.run == RunPlan::Run::Autoplay || p.run == RunPlan::Run::Monkey) {
    p.store.kind = Kind::Scratch;
  } else {
    p.store = {Kind::File, p.files.prefs};
  }

  // The autopilot counts in frames of 1/60 s, and pictures for tests come out the same on a
  // slow machine: only the window's own play runs on the real clock.
  p.fixedClock =
      !p.window || p.run != RunPlan::Run::Play || !p.screenshot.empty() || !p.inject.empty();
  return p;
}

}  // namespace quarry::app
