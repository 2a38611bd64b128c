// SPDX-License-Identifier: MIT
#pragma once
// Keepers of the menu music object (tagged "Music"): keep it alive through scene loads
// and make sure only one music object plays. A later copy yields to the one that
// survived from an earlier scene.

#include "platform/engine.h"

namespace quarry {

/// Keeps the music through the menus and ends it once the gameplay scene is active.
class dontDestroyOnLoad : public Component {
  QUARRY_COMPONENT(dontDestroyOnLoad)
 public:
  /// Survive scene loads; destroy the own object when 2 or more "Music" objects are active.
  void onStarted() override;
  /// Destroys the own object while "Gameplay" is the active scene.
  void onFrame() override;
};

/// Keeps the music through every scene, the gameplay scene included.
class prefabHandler : public Component {
  QUARRY_COMPONENT(prefabHandler)
 public:
  /// The same start step as dontDestroyOnLoad.
  void onStarted() override;
};

}  // namespace quarry
