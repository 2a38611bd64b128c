// SPDX-License-Identifier: MIT
#include "app/game_run.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/autopilot.h"
#include "app/check_scenes.h"
#include "app/listen_run.h"
#include "app/monkey.h"
#include "app/records_table.h"
#include "app/replay_run.h"
#include "app/window_run.h"
#include "menus/level_selection.h"
#include "menus/main_menu.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/audio/audio_state.h"
#include "runtime/core/printable.h"
#include "runtime/core/startup_phases.h"
#include "runtime/core/world.h"
#include "runtime/os/os_services.h"
#include "runtime/os/user_places.h"
#include "runtime/physics/physics_world.h"
#include "runtime/prefs/prefs_file.h"
#include "runtime/prefs/prefs_store.h"
#include "runtime/records/records_store.h"
#include "runtime/scene_io/assets.h"
#include "runtime/settings/player_settings.h"
#include "runtime/ui/ui_system.h"
#include "state/pref_keys.h"

namespace quarry::app {

std::filesystem::path dataBesideExecutable(const std::filesystem::path& exeDir) {
  const std::filesystem::path candidates[] = {(exeDir / QUARRY_DATA_FROM_BIN).lexically_normal(),
                                              exeDir / "assets"};
  for (const auto& dir : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(dir / "build.json", ec)) return dir;
  }
  return candidates[0];
}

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

}  // namespace

std::filesystem::path assetsDir(const Options& options) {
  if (!options.assetsDir.empty()) return options.assetsDir;
  return dataBesideExecutable(executableDir());
}

int levelCount(const std::filesystem::path& dir, std::string& error) {
  Assets assets;
  assets.open(dir);
  try {
    return static_cast<int>(assets.loadLevelTable().size());
  } catch (const scene_io::LoadError& e) {
    error = e.what();
    return -1;
  }
}

bool registerScenes(World& world, const std::filesystem::path& dir, std::string& error,
                    bool readLater) {
  Assets& assets = world.service<Assets>();
  assets.open(dir);
  assets.readForARun();
  try {
    // The build order: 0 main menu, 1 level selection, 2 the gameplay scene.
    if (readLater)
      assets.registerScenesReadingLater(world);
    else
      assets.registerScenes(world);
  } catch (const scene_io::LoadError& e) {
    error = e.what();
    return false;
  }
  return true;
}

bool installOsServices(World& world, const std::filesystem::path& dir, bool window,
                       std::string& error) {
  OsServices& os = world.service<OsServices>();
  if (window) os.setBackend(windowOsBackend());
  const std::filesystem::path file = dir / "settings.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // No settings: the store and policy pages cannot open, the rest plays.
    log::error("settings: " + file.string() + " is missing; running without settings");
    return true;
  }
  return os.settings().loadFile(file, error);
}

void installPrefs(World& world, const Options& options) {
  PlayerFiles files = playerFiles(options.prefsPath);
  if (files.prefs.empty()) {
    log::error("prefs: no home folder and no --prefs PATH; the values live in memory only");
    return;
  }
  // Loads now; saved at the end of every frame that changed a value and when the world ends.
  world.setPrefs(std::make_unique<PrefsStore>(std::make_unique<FilePrefsBackend>(files.prefs)));
  // The records of play live beside it, in a file of their own.
  RecordsStore::current().open(files.records);
  // The settings in the configuration folder; an earlier version's are moved there once.
  if (const std::string moved = moveOldSettings(files); !moved.empty()) log::warning(moved);
  installSettings(world, files.settings);
}

void installSettings(World& world, const std::filesystem::path& file) {
  world.service<PlayerSettings>().open(std::make_unique<FilePrefsBackend>(file, "settings"),
                                       file.string());
  world.addEndOfFrameStage(
      [&world] { world.service<PlayerSettings>().flush(world.unscaledTime()); });
}

namespace {

/// The first component of type C in the loaded scene.
template <class C>
C* findComponent(World& world) {
  for (SceneObject* o : world.objects())
    if (C* c = o->getComponent<C>()) return c;
  return nullptr;
}

/// Ticks until the scene `buildNumber` is the active one (a few frames at most).
bool tickUntilScene(World& world, int buildNumber) {
  for (int i = 0; i < 600 && world.activeSceneBuildNumber() != buildNumber; ++i) world.tick();
  return world.activeSceneBuildNumber() == buildNumber;
}

}  // namespace

bool enterLevel(World& world, int level, std::string& error) {
  world.boot(0);
  world.tick();  // the menu starts: the ads manager and the native ad panel come up
  Main* menu = findComponent<Main>(world);
  if (!menu) {
    error = "--level: the main menu scene has no Main component to start from";
    return false;
  }
  menu->Play();
  LevelSelection* selection =
      tickUntilScene(world, kLevelSelectionScene) ? findComponent<LevelSelection>(world) : nullptr;
  if (!selection) {
    error = "--level: the main menu's play does not lead to a level selection";
    return false;
  }
  selection->LoadLevel(level);
  if (!tickUntilScene(world, kGameplayScene)) {
    error = "--level: the level selection does not lead to the gameplay scene";
    return false;
  }
  return true;
}

bool prepareWorld(World& world, const Options& options, std::string& error, bool readScenesLater) {
  const std::filesystem::path data = assetsDir(options);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(data / "build.json", ec)) {
    error = "no game data in " + data.string() + " (no build.json there); " +
            (options.assetsDir.empty() ? "the installation is incomplete" : "check --assets");
    return false;
  }
  StartupPhases& phases = world.service<StartupPhases>();
  installPhysics(world);
  // The interface's sounds (clicks, typing, the outcome jingles) follow SOUND ON / OFF,
  // whatever the listener volume is behind a panel. The store is read when a sound is
  // mixed: a --prefs or replay store given later is the one it reads.
  world.audio().setSoundSwitch([&world] { return world.prefs().getFloat(keys::kSound); });
  if (!installOsServices(world, data, !options.headless, error)) return false;
  phases.mark("settings");
  if (!registerScenes(world, data, error, readScenesLater)) return false;
  phases.mark("scenes");
  // The simulated networks as settings.json and then --ads choose them.
  std::vector<adsim::AdsSetting> ads;
  if (!adsim::adsSettingsOf(world.service<OsServices>().settings(), ads, error)) {
    error = (data / "settings.json").string() + ": " + error;
    return false;
  }
  ads.insert(ads.end(), options.ads.begin(), options.ads.end());
  adsim::apply(adsim::SimulatedAds::current(), ads);
  UiSystem::current();  // its input stage dispatches pointer events
  // A verbose run keeps the whole history of the ad calls (a normal one only the newest).
  if (options.verbose) adsim::SimulatedAds::current().keepAllRecords(true);
  phases.mark("ads");
  return true;
}

namespace {

/// The headless campaign: a fresh preference store (unless --prefs), the autopilot at the
/// controls from the main menu on, one line per level and a summary.
int runAutoplay(World& world, Autopilot& pilot, const std::string& listenFile) {
  std::unique_ptr<Listening> listening;
  if (!listenFile.empty()) listening = std::make_unique<Listening>(world);
  world.boot(0);
  const long limit = 60L * 60 * 60;  // an hour of game time at most
  for (long f = 0; f < limit && !pilot.finished() && !world.quitRequested(); ++f) {
    pilot.beforeFrame();
    world.tick();
    if (listening) listening->afterTick();
  }
  std::cout << pilot.report();
  std::string error;
  if (listening && !listening->finish(listenFile, std::cout, error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 1;
  }
  return pilot.allCompleted() ? 0 : 1;
}

int runHeadless(const Options& options) {
  if (options.monkey) return runMonkey(options, std::cout);
  if (!options.replayFile.empty()) return runHeadlessReplay(options, std::cout);
  World::Options wo;
  wo.verboseLog = options.verbose;
  World world(wo);
  // The player's store; the autopilot plays on a fresh one unless given a file.
  if (!options.autoplay || !options.prefsPath.empty()) installPrefs(world, options);
  std::string error;
  if (!prepareWorld(world, options, error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 1;
  }
  // The autopilot before the boot: starting mid-campaign, it writes the progress into the
  // store the run (and its recording) starts from.
  std::unique_ptr<Autopilot> pilot;
  if (options.autoplay)
    pilot = std::make_unique<Autopilot>(world, assetsDir(options).string(), options.firstLevel,
                                        options.lastLevel);
  std::unique_ptr<RunRecording> recording;
  if (!options.recordFile.empty()) recording = std::make_unique<RunRecording>(world, options);
  int code = 0;
  if (pilot) {
    code = runAutoplay(world, *pilot, options.listenFile);
  } else {
    if (options.level >= 0) {
      if (!enterLevel(world, options.level, error)) {
        std::cerr << "quarry: " << printableText(error) << "\n";
        return 1;
      }
    } else {
      world.boot(0);
    }
    const int frames = options.frames < 0 ? 600 : options.frames;
    for (int i = 0; i < frames && !world.quitRequested(); ++i) world.tick();
  }
  if (recording && !recording->finish(error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 1;
  }
  return code;
}

}  // namespace

int runGame(const Options& options) {
  if (options.records) return printRecords(options, std::cout);
  if (options.checkScenes)
    return checkScenes(options.checkDir.empty() ? assetsDir(options)
                                                : std::filesystem::path(options.checkDir));
  if (!options.headless)
    return runWindowed(options, [&options](World& world, std::string& error) {
      // A replay starts from the recorded store, in memory: the player's files stay as they are.
      if (options.replayFile.empty()) installPrefs(world, options);
      return prepareWorld(world, options, error, true);
    });
  return runHeadless(options);
}

}  // namespace quarry::app
