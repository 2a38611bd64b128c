// SPDX-License-Identifier: MIT
#include "tasks/task_outcome.h"

#include <string>

#include "level/ui_handler.h"
#include "platform/engine.h"

namespace quarry {

void completeLevel(std::string_view caller) {
  if (UIHandler* hud = UIHandler::manager.get()) {
    hud->Func_Complete();
    return;
  }
  log::error(std::string(caller) + ": no UIHandler manager in the scene, level completion skipped");
}

}  // namespace quarry
