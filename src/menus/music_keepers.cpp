// SPDX-License-Identifier: MIT
#include "menus/music_keepers.h"

namespace quarry {

QUARRY_DESCRIBE(dontDestroyOnLoad) {}
QUARRY_DESCRIBE(prefabHandler) {}

namespace {
constexpr const char* kMusicTag = "Music";

// The count includes the own object: a second one means an older copy plays already.
void keepSingleMusic(SceneObject& self) {
  markSurvivesSceneLoads(self);
  if (findAllWithTag(kMusicTag).size() >= 2) destroy(self);
}
}  // namespace

void dontDestroyOnLoad::onStarted() {
  keepSingleMusic(object());
}

void dontDestroyOnLoad::onFrame() {
  if (scenes::activeName() == "Gameplay") destroy(object());
}

void prefabHandler::onStarted() {
  keepSingleMusic(object());
}

}  // namespace quarry
