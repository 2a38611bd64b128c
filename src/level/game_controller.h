// SPDX-License-Identifier: MIT
#pragma once
// GameController: on every drivable vehicle; reacts to the zones it drives into, hands
// control to the next vehicle, counts hazard damage, starts the level's transitions.

#include "platform/engine.h"
#include "platform/vehicle.h"

namespace quarry {

class GameController : public Component {
  QUARRY_COMPONENT(GameController)
 public:
  /// The controller that started most recently: the vehicle in use.
  static Ref<GameController> instance;

  // --- Set in the scene ----------------------------------------------------------
  /// Progress of a zone action, 0..1.
  Ref<Image> fill;
  /// Full-screen fade shown during transitions (its object's active flag is used).
  Ref<Image> fade;
  /// This vehicle is the worker truck (picks the worker up in a "P" zone).
  bool isLabourTruck = false;
  /// Its "H" or "DT" action completes the level; set true after the worker pick-up.
  bool isLastVehicle = false;
  /// Root of the next vehicle of the chain (rigid body and driving controller).
  Ref<Transform> nextVehicle;
  /// Next target zone or marker, activated when control moves on.
  Ref<Transform> nextCP;
  /// The object carrying the follow camera.
  Ref<SceneObject> cam;

 private:
  /// The follow camera on `cam`, taken when started.
  Ref<FollowCamera> player;

 public:
  /// The worker waiting on the road; hidden at the pick-up.
  Ref<SceneObject> workerOnRoad;
  /// The dumper's main-body and base sliders.
  Ref<Slider> mainBody;
  Ref<Slider> baseTrailer;
  /// The dumper's load (its parent and the parent's child 1 carry animators).
  Ref<SceneObject> myMud;
  /// The heap that grows on the ground while the dumper unloads.
  Ref<SceneObject> roadMud;

  /// Unloading in a "DT" zone: each physics step (with the body raised) moves this much of
  /// the load's scale to the heap's, while the load's z scale is still at least kLoadLeft,
  /// until the heap's x scale reaches kHeapFull.
  static constexpr float kUnloadStep = 2.0f;
  static constexpr float kLoadLeft = 50.0f;
  static constexpr float kHeapFull = 250.0f;
  /// The physics steps an unloading takes from a load of z scale `loadZ` and a heap of x
  /// scale `heapX` (both uniform), or -1 when the load runs out first: the unloading then
  /// never ends and the level cannot be completed.
  static int unloadingSteps(float loadZ, float heapX);
  /// The display's health bar; 1 is full health.
  Ref<Image> healthFill;
  /// Hazard warning (its object's active flag is used).
  Ref<Image> warningPanel;
  /// Hazard collisions of the vehicle in use; 0 whenever a controller starts.
  static int collisionCount;

  void onStarted() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
  void onTriggerLeave(Collider& other) override;
  void onCollisionBegin(const Collision& collision) override;

  /// One call of the driving controller's damage routine on this vehicle.
  void repair();

 private:
  /// Hand-over of control, camera and minimap to nextVehicle.
  void NextCar();
  /// One fill step of a "P", "H" or "CS" zone; true in the step that completes it.
  bool fillStep();
  void setKinematic(bool on, const char* op);
  void unload(Collider& zone);

  Sequence dia_FadeOut();
  Sequence dia_Complete();
  Sequence dia_Fail();
  Sequence ShowWArning();
  Sequence cutScene();
};

}  // namespace quarry
