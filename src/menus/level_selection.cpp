// SPDX-License-Identifier: MIT
#include "menus/level_selection.h"

#include <string>

#include "ads/ads_manager.h"
#include "level/scene_guards.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"

namespace quarry {

QUARRY_DESCRIBE(LevelSelection) {
  d.field("Levels", &LevelSelection::Levels);
  d.field("loading", &LevelSelection::loading);
  d.operation("LoadLevel", &LevelSelection::LoadLevel);
  d.operation("Back", &LevelSelection::Back);
}

void LevelSelection::onCreated() {
  // Coming back from a paused level must not leave the menus frozen.
  time::setScale(1.0f);
  audio::setListenerVolume(prefs::getFloat(keys::kSound));
  unlockLevel = prefs::getInt(keys::kLevels);
  const int count = static_cast<int>(Levels.size());
  // Progress can run past the last button: with 10 buttons, a stored 10 becomes 9. An empty list
  // gives -1, so the loop below does not run.
  if (unlockLevel >= count) unlockLevel = count - 1;
  for (int k = 0; k <= unlockLevel; ++k) {
    SceneObject* button = Levels[static_cast<std::size_t>(k)].get();
    if (!button) {
      log::error("LevelSelection: level button " + std::to_string(k) + " is missing");
      continue;
    }
    if (button->transform().childCount() > 0)
      button->transform().child(0).object().setActive(false);
    else
      log::error("LevelSelection: level button " + std::to_string(k) + " has no lock marker");
    if (auto* widget = button->getComponent<Button>())
      widget->setInteractable(true);
    else
      log::error("LevelSelection: level button " + std::to_string(k) + " has no button widget");
  }
}

void LevelSelection::LoadLevel(int i) {
  // A button of the scene's data may name any number: only the table's levels are played.
  const int levels = static_cast<int>(GameConstants::Timer.size());
  if (i < 0 || i >= levels) {
    log::error("LevelSelection.LoadLevel: no level " + std::to_string(i) +
               " in the level table (0.." + std::to_string(levels - 1) + "); nothing loaded");
    return;
  }
  showLoading();
  GameConstants::CurrentLevel = i;
  scenes::load(scenes::activeBuildNumber() + 1);
}

void LevelSelection::Back() {
  if (AdsManager* ads = AdsManager::instance.get())
    ads->ShowInterstitial();
  else
    guard::missing("LevelSelection.Back", "AdsManager");
  showLoading();
  scenes::load(scenes::activeBuildNumber() - 1);
}

void LevelSelection::showLoading() {
  if (Image* screen = loading.get())
    screen->object().setActive(true);
  else
    log::error("LevelSelection: no loading image");
}

}  // namespace quarry
