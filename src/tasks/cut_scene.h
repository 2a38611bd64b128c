// SPDX-License-Identifier: MIT
#pragma once
// CutScene: the diamond formation scene of the factory level. One fixed timeline of
// 37 s of game time switches the fade, the blast and emission effects and the diamond
// boxes, shrinks the raw material while the diamonds grow for five seconds, and then
// completes the level.

#include <vector>

#include "platform/engine.h"

namespace quarry {

class CutScene : public Component {
  QUARRY_COMPONENT(CutScene)
 public:
  /// The full-screen fade; the timeline switches its object (set in the scene).
  Ref<Image> fade;
  /// The blast effect (set in the scene).
  Ref<SceneObject> p_blast;
  /// The emission effect (set in the scene).
  Ref<SceneObject> p_emission;
  /// The raw material that shrinks; the parent of the first is hidden at the end of the
  /// shrinking (set in the scene).
  std::vector<Ref<Transform>> materials;
  /// The diamonds; entry i grows while material i shrinks (set in the scene).
  std::vector<Ref<Transform>> diamonds;

 private:
  /// The shrinking and growing run (from 26 s to 31 s of the timeline).
  bool scaleDown = false;

 public:
  /// The packed diamond boxes, shown near the end (set in the scene).
  Ref<SceneObject> diamondBoxes;

  /// Starts the timeline; it runs once per life of the component.
  void onStarted() override;
  /// While scaleDown: per frame, also while game time stands still.
  void onFrame() override;

  /// The timeline's scaling is on (for the scene's own checks and tests).
  bool scaling() const { return scaleDown; }

 private:
  Sequence timeline();
  void showFade(bool on);
};

}  // namespace quarry
