#pragma once
// The minimap package: a singleton holding the transform the map follows.

#include "platform/engine.h"

namespace quarry {

class Minimap {
 public:
  /// The run's minimap; always there.
  static Minimap& instance();
  /// The transform the map is centred on (the vehicle in use).
  Ref<Transform> playerTransform;
};

}  // namespace quarry
