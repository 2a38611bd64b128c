// SPDX-License-Identifier: MIT
#pragma once
// The minimap package: a singleton holding the transform the map follows, and what the
// map shows around it (level bounds, roads, markers, the next target).

#include <string>
#include <vector>

#include "platform/engine.h"

namespace quarry {

/// A point of interest drawn on the map.
struct MinimapMarker {
  Vec3 position{0.0f};  ///< world position (x and z are drawn)
  std::string label;
  Color color;
};

class Minimap {
 public:
  /// The run's minimap; always there.
  static Minimap& instance();
  /// The transform the map is centred on (the vehicle in use).
  Ref<Transform> playerTransform;

  /// The level's extent on the ground plane, world x and z (min and max corners).
  Vec2 boundsMin{-100.0f, -100.0f};
  Vec2 boundsMax{100.0f, 100.0f};
  /// Roads as polylines of world points (x and z are drawn).
  std::vector<std::vector<Vec3>> roads;
  /// Fixed markers of the level.
  std::vector<MinimapMarker> markers;
  /// The next target (zone or marker) the player drives to; drawn while its object is
  /// active. Empty: no target shown.
  Ref<Transform> target;
  /// The targets after it, in order: while `target` is gone or hidden, the first of these
  /// that is shown is the target.
  std::vector<Ref<Transform>> laterTargets;

  /// The target's position when it (or a later target) is set and shown.
  bool targetPosition(Vec3& out) const;
  /// Forgets the level's map data (bounds, roads, markers, target); keeps the player.
  void clearLevel();
};

}  // namespace quarry
