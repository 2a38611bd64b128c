// SPDX-License-Identifier: MIT
#pragma once
// Moving material into dumper trucks.
//
// With the excavator's bucket: a ground stone (StoneCollection) touched by the empty
// bucket (tagged "Bucket") is swapped for the first hidden stone hanging in the bucket
// (StoneDrop), and the bucket is tagged "Untagged" while it carries. Carried into the
// truck's load volume (tagged "Stone") the stone is released and counted; three stones
// complete the level.
//
// With the wheel loader: the scoop (tagged "Rad") held in a coal pile (RadMaterial)
// shrinks the pile until it is used up and the scoop is full; the full scoop held in a
// truck (RadTruck) grows the truck's load until the delivery is complete. Four
// deliveries complete the level.

#include "platform/engine.h"

namespace quarry {

/// On a stone lying on the ground.
class StoneCollection : public Component {
  QUARRY_COMPONENT(StoneCollection)
 public:
  /// Clears StoneCount.
  void onStarted() override;
  /// The empty bucket touching it takes the stone.
  void onCollisionBegin(const Collision& collision) override;
};

/// On a stone carried in the bucket (a hidden child of the bucket until picked).
class StoneDrop : public Component {
  QUARRY_COMPONENT(StoneDrop)
 public:
  /// The bucket: the stone's parent when it starts.
  Ref<Transform> parentt;
  /// Shown when this stone is dropped (set in the scene).
  Ref<SceneObject> stones;

  void onStarted() override;
  /// Released into a trigger volume tagged "Stone".
  void onTriggerEnter(Collider& other) override;

 private:
  /// After the third stone: 2 s, then the level is complete.
  Sequence Complete();
};

/// On a coal pile.
class RadMaterial : public Component {
  QUARRY_COMPONENT(RadMaterial)
 public:
  /// The load in the scoop, shown when this pile has been taken up (set in the scene).
  Ref<SceneObject> Mud;
  /// The scoop holds a load. Shared by all piles and trucks; kept across levels.
  static bool isRadFilled;

  /// The empty scoop in the pile shrinks it, 2 per physics step.
  void onTriggerStay(Collider& other) override;
};

/// On a dumper truck.
class RadTruck : public Component {
  QUARRY_COMPONENT(RadTruck)
 public:
  /// The truck's own load, shown and enlarged while the loader unloads (set in the scene).
  Ref<SceneObject> myMud;
  /// The scoop's load, hidden when a delivery is complete (set in the scene).
  Ref<SceneObject> radMud;

  /// Clears RadCount.
  void onStarted() override;
  /// The full scoop in the truck grows its load, 2 per physics step.
  void onTriggerStay(Collider& other) override;

 private:
  /// After the fourth delivery: 2 s, then the level is complete.
  Sequence dia_Complete();
};

}  // namespace quarry
