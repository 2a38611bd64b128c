#include "app/game_run.h"

#include <iostream>

#include "runtime/core/world.h"
#include "runtime/physics/physics_world.h"

namespace quarry::app {

namespace {

/// The build order: 0 main menu, 1 level selection, 2 the gameplay scene.
void registerScenes(World& world) {
  world.addScene("MainMenu", {});
  world.addScene("LevelSelection", {});
  world.addScene("Gameplay", {});
}

int runHeadless(const Options& options) {
  World::Options wo;
  wo.verboseLog = options.verbose;
  World world(wo);
  installPhysics(world);
  registerScenes(world);
  world.boot(0);
  const int frames = options.frames < 0 ? 600 : options.frames;
  for (int i = 0; i < frames && !world.quitRequested(); ++i) world.tick();
  return 0;
}

}  // namespace

int runGame(const Options& options) {
  if (!options.headless) {
    std::cerr << "quarry: this build has no window; run with --headless\n";
    return 1;
  }
  return runHeadless(options);
}

}  // namespace quarry::app
