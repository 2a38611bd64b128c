// SPDX-License-Identifier: MIT
#include "app/game_run.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/autopilot.h"
#include "app/replay_run.h"
#include "menus/level_selection.h"
#include "menus/main_menu.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/audio/audio_state.h"
#include "runtime/core/startup_phases.h"
#include "runtime/core/world.h"
#include "runtime/os/os_services.h"
#include "runtime/os/user_places.h"
#include "runtime/physics/physics_world.h"
#include "runtime/prefs/prefs_file.h"
#include "runtime/prefs/prefs_store.h"
#include "runtime/prefs/store_lock.h"
#include "runtime/records/records_store.h"
#include "runtime/scene_io/assets.h"
#include "runtime/settings/player_settings.h"
#include "runtime/ui/ui_system.h"
#include "state/pref_keys.h"

namespace quarry::app {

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

namespace {

/// The values of a store file another game keeps, read without touching the file (no
/// corrupt copy set aside, no temp file removed: they are the other game's to keep). A
/// file larger than its keeper would read reads as nothing.
template <class Decode>
auto copyOf(const std::filesystem::path& file, std::size_t maxBytes, Decode decode) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  std::string text;
  if (!ec && size <= maxBytes) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  std::string reason;
  return decode(text, reason);
}

}  // namespace

bool installStore(World& world, const RunPlan& plan, const PrefMap& scratch) {
  using Kind = RunPlan::Store::Kind;
  if (plan.store.kind == Kind::Recorded) return true;
  if (plan.store.kind == Kind::Scratch) {
    // Progress, records and settings of a fresh player, in memory: the player's files stay
    // as they are.
    world.setPrefs(std::make_unique<PrefsStore>(std::make_unique<MemoryPrefsBackend>(scratch)));
    return true;
  }
  const std::filesystem::path& file = plan.store.prefs;
  if (file.empty()) {
    log::error("prefs: no home folder and no --prefs PATH; the values live in memory only");
    return true;
  }
  // The settings in the configuration folder; an earlier version's are moved there once.
  PlayerFiles files = plan.files;
  if (const std::string moved = moveOldSettings(files); !moved.empty()) log::warning(moved);
  const std::filesystem::path settings = files.settings;
  if (const StoreLock lock = StoreLock::acquire(file); lock.state == StoreLock::State::InUse) {
    // One writer per store: the other game's saves would be lost to ours, or ours to its.
    log::warning("prefs: " + file.string() + " is in use by another game" +
                 (lock.holder > 0 ? " (process " + std::to_string(lock.holder) + ")" : "") +
                 ": this one plays on a copy in memory and keeps nothing");
    const auto values = copyOf(file, FilePrefsBackend::kMaxFileBytes, FilePrefsBackend::decode);
    world.setPrefs(std::make_unique<PrefsStore>(
        std::make_unique<MemoryPrefsBackend>(values.value_or(PrefMap{}))));
    RecordsStore::current().useInMemory(
        copyOf(recordsPathFor(file), RecordsStore::kMaxFileBytes, RecordsStore::decode)
            .value_or(RecordsStore::Levels{}));
    world.service<PlayerSettings>().open(
        std::make_unique<MemoryPrefsBackend>(
            copyOf(settings, FilePrefsBackend::kMaxFileBytes, FilePrefsBackend::decode)
                .value_or(PrefMap{})),
        "a copy of " + settings.string());
    return false;
  }
  // Loads now; saved at the end of every frame that changed a value and when the world ends.
  world.setPrefs(std::make_unique<PrefsStore>(std::make_unique<FilePrefsBackend>(file)));
  // The records of play live beside it, in a file of their own.
  RecordsStore::current().open(recordsPathFor(file));
  installSettings(world, settings);
  return true;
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

bool prepareWorld(World& world, const RunPlan& plan, std::string& error, bool readScenesLater) {
  StartupPhases& phases = world.service<StartupPhases>();
  installPhysics(world);
  // The interface's sounds (clicks, typing, the outcome jingles) follow SOUND ON / OFF,
  // whatever the listener volume is behind a panel. The store is read when a sound is
  // mixed: a --prefs or replay store given later is the one it reads.
  world.audio().setSoundSwitch([&world] { return world.prefs().getFloat(keys::kSound); });
  if (!installOsServices(world, plan.data, plan.window, error)) return false;
  phases.mark("settings");
  if (!registerScenes(world, plan.data, error, readScenesLater)) return false;
  phases.mark("scenes");
  // The simulated networks as settings.json and then --ads choose them.
  std::vector<adsim::AdsSetting> ads;
  if (!adsim::adsSettingsOf(world.service<OsServices>().settings(), ads, error)) {
    error = (plan.data / "settings.json").string() + ": " + error;
    return false;
  }
  ads.insert(ads.end(), plan.ads.begin(), plan.ads.end());
  adsim::apply(adsim::SimulatedAds::current(), ads);
  UiSystem::current();  // its input stage dispatches pointer events
  // A verbose run keeps the whole history of the ad calls (a normal one only the newest).
  if (plan.verbose) adsim::SimulatedAds::current().keepAllRecords(true);
  phases.mark("ads");
  return true;
}

PlayStart::PlayStart() = default;
PlayStart::PlayStart(PlayStart&&) noexcept = default;
PlayStart& PlayStart::operator=(PlayStart&&) noexcept = default;
PlayStart::~PlayStart() = default;

bool startPlay(World& world, const RunPlan& plan, PlayStart& start, std::string& error) {
  if (plan.run == RunPlan::Run::Autoplay)
    start.pilot =
        std::make_unique<Autopilot>(world, plan.data.string(), plan.firstLevel, plan.lastLevel);
  if (!plan.recordFile.empty()) start.recording = std::make_unique<RunRecording>(world, plan);
  if (plan.level < 0) {
    world.boot(0);
    return true;
  }
  // The road from the menu to the level is taken before the first frame: every scene now.
  return world.service<Assets>().finishReading(error) && enterLevel(world, plan.level, error);
}

int finishPlay(PlayStart& start, std::ostream& out, std::string& error) {
  int code = 0;
  if (start.pilot) {
    out << start.pilot->report();
    if (!start.pilot->allCompleted()) code = 1;
  }
  if (start.recording && !start.recording->finish(error)) code = 1;
  return code;
}

}  // namespace quarry::app
