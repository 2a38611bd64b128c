// SPDX-License-Identifier: MIT
#pragma once
// LevelSelection: the level selection (scene 1). Unlocks the level buttons up to the
// stored progress, starts the chosen level and goes back to the main menu.

#include <vector>

#include "platform/engine.h"

namespace quarry {

class LevelSelection : public Component {
  QUARRY_COMPONENT(LevelSelection)
 public:
  /// Set in the scene: the level buttons in level order; child 0 of each is its lock marker.
  std::vector<Ref<SceneObject>> Levels;
  /// Set in the scene: the loading screen, hidden until a scene load is asked for.
  Ref<Image> loading;

  /// Time running, volume from "Sound", buttons up to "Levels" unlocked.
  void onCreated() override;

  /// Level button k calls it with k: remembers the level and loads the gameplay scene.
  void LoadLevel(int i);
  /// Back button: interstitial, loading screen, then the main menu.
  void Back();

 private:
  void showLoading();

  int unlockLevel = 0;
};

}  // namespace quarry
