#include "app/game_run.h"

#include <iostream>
#include <system_error>

#include "runtime/core/world.h"
#include "runtime/os/os_services.h"
#include "runtime/physics/physics_world.h"
#include "runtime/scene_io/assets.h"
#include "state/game_constants.h"

namespace quarry::app {

std::filesystem::path assetsDir(const Options& options) {
  if (!options.assetsDir.empty()) return options.assetsDir;
  std::error_code ec;
#ifdef QUARRY_ASSETS_DIR
  if (std::filesystem::is_directory(QUARRY_ASSETS_DIR, ec)) return QUARRY_ASSETS_DIR;
#endif
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("assets") : exe.parent_path() / "assets";
}

bool registerScenes(World& world, const std::filesystem::path& dir, std::string& error) {
  Assets& assets = world.service<Assets>();
  assets.open(dir);
  try {
    // The build order: 0 main menu, 1 level selection, 2 the gameplay scene.
    assets.registerScenes(world);
  } catch (const scene_io::LoadError& e) {
    error = e.what();
    return false;
  }
  return true;
}

int checkScenes(const std::filesystem::path& dir) {
  const Assets::CheckReport r = Assets::checkAll(dir);
  for (const auto& e : r.errors) std::cerr << e << "\n";
  if (!r.errors.empty()) return 1;
  std::cout << "check-scenes: " << dir.string() << ": " << r.scenes << " scenes, " << r.templates
            << " templates, " << r.controllers << " animator controllers, " << r.clipLists
            << " audio lists: all good\n";
  return 0;
}

namespace {

int runHeadless(const Options& options) {
  World::Options wo;
  wo.verboseLog = options.verbose;
  World world(wo);
  installPhysics(world);
  std::string error;
  if (!world.service<OsServices>().loadSettings((assetsDir(options) / "settings.json").string(), error) ||
      !registerScenes(world, assetsDir(options), error)) {
    std::cerr << "quarry: " << error << "\n";
    return 1;
  }
  if (options.level >= 0) {
    // Straight into the gameplay scene on that level, as the level selection would.
    GameConstants::CurrentLevel = options.level;
    world.boot(2);
  } else {
    world.boot(0);
  }
  const int frames = options.frames < 0 ? 600 : options.frames;
  for (int i = 0; i < frames && !world.quitRequested(); ++i) world.tick();
  return 0;
}

}  // namespace

int runGame(const Options& options) {
  if (options.checkScenes) return checkScenes(options.checkDir.empty() ? assetsDir(options) : std::filesystem::path(options.checkDir));
  if (!options.headless) {
    std::cerr << "quarry: this build has no window; run with --headless\n";
    return 1;
  }
  return runHeadless(options);
}

}  // namespace quarry::app
