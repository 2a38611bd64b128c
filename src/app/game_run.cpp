#include "app/game_run.h"

#include <iostream>

#include "app/window_run.h"
#include "runtime/core/world.h"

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
  registerScenes(world);
  world.boot(0);
  const int frames = options.frames < 0 ? 600 : options.frames;
  for (int i = 0; i < frames && !world.quitRequested(); ++i) world.tick();
  return 0;
}

}  // namespace

int runGame(const Options& options) {
  if (!options.headless) return runWindowed(options, registerScenes);
  return runHeadless(options);
}

}  // namespace quarry::app
