// SPDX-License-Identifier: MIT
#include "app/headless_run.h"

#include <iostream>
#include <memory>

#include "app/autopilot.h"
#include "app/game_run.h"
#include "app/listen_run.h"
#include "runtime/core/printable.h"
#include "runtime/core/world.h"

namespace quarry::app {

int runHeadless(const RunPlan& plan) {
  World::Options wo;
  wo.verboseLog = plan.verbose;
  World world(wo);
  // Nothing shows the world; a run listened to hears it from the camera, which must then
  // still be placed.
  world.setDrawn(!plan.listenFile.empty());
  installStore(world, plan);
  std::string error;
  if (!prepareWorld(world, plan, error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 1;
  }
  // --listen: the game's own mixer renders the run's sound from its first frame.
  std::unique_ptr<Listening> listening;
  if (!plan.listenFile.empty()) listening = std::make_unique<Listening>(world);
  PlayStart start;
  if (!startPlay(world, plan, start, error)) {
    std::cerr << "quarry: " << printableText(error) << "\n";
    return 1;
  }
  if (Autopilot* pilot = start.pilot.get()) {
    // The campaign to its end: an hour of game time at most.
    for (long f = 0; f < 60L * 60 * 60 && !pilot->finished() && !world.quitRequested(); ++f) {
      pilot->beforeFrame();
      world.tick();
      if (listening) listening->afterTick();
    }
  } else {
    const int frames = plan.frames < 0 ? 600 : plan.frames;
    for (int i = 0; i < frames && !world.quitRequested(); ++i) world.tick();
  }
  int code = finishPlay(start, std::cout, error);
  if (listening && error.empty() && !listening->finish(plan.listenFile, std::cout, error)) code = 1;
  if (!error.empty()) std::cerr << "quarry: " << printableText(error) << "\n";
  return code;
}

}  // namespace quarry::app
