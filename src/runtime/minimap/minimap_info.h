// SPDX-License-Identifier: MIT
#pragma once
// MinimapInfo: the map data a level carries. When it starts (its level root became
// active) it hands its bounds, roads, markers and first target to the minimap.

#include <string>
#include <vector>

#include "platform/minimap.h"

namespace quarry {

class MinimapInfo : public Component {
  QUARRY_COMPONENT(MinimapInfo)
 public:
  Vec2 boundsMin{-100.0f, -100.0f};  ///< world x, z
  Vec2 boundsMax{100.0f, 100.0f};
  /// Each road is the chain of its child transforms' positions, in child order: one
  /// object per road, its children the road's points.
  std::vector<Ref<Transform>> roads;
  /// Marker objects; the label is the object's name.
  std::vector<Ref<Transform>> markers;
  Color markerColor{1.0f, 0.85f, 0.2f, 1.0f};
  /// The first target of the level (its next-zone marker), or empty.
  Ref<Transform> target;
  /// The targets that follow it (see Minimap::laterTargets).
  std::vector<Ref<Transform>> laterTargets;
  /// The machine this section starts with: the map follows it when the level's loader
  /// left the map on a machine that is not in play (level 0's first play).
  Ref<Transform> follow;

  void onStarted() override { apply(); }
  /// Copies this level's data into the minimap (also a scene operation, "Apply").
  void apply();
  /// Points the minimap's next-target marker at `t` (nullptr: none).
  void setTarget(Transform* t);
};

/// On the HUD's map widget (an Image drawn as the map): hides the map while any of
/// `coveredBy` is shown (the full-screen fade, the outcome and offer panels, a cut scene),
/// and while the map follows nothing.
class MinimapFrame : public Component {
  QUARRY_COMPONENT(MinimapFrame)
 public:
  std::vector<Ref<SceneObject>> coveredBy;

  /// The map is on screen this frame.
  bool showing() const;
  void onLateFrame() override;
};

}  // namespace quarry
