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
  /// Hazard collisions of the vehicle in use; 0 whenever a controller starts.
  static int collisionCount;

  // --- Set in the scene ----------------------------------------------------------
  Ref<Image> fill;
  Ref<Image> fade;
  bool isLabourTruck = false;
  bool isLastVehicle = false;
  Ref<Transform> nextVehicle;
  Ref<Transform> nextCP;
  Ref<SceneObject> cam;
  Ref<SceneObject> workerOnRoad;
  Ref<Slider> mainBody;
  Ref<Slider> baseTrailer;
  Ref<SceneObject> myMud;
  Ref<SceneObject> roadMud;
  Ref<Image> healthFill;
  Ref<Image> warningPanel;

  void onStarted() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
  void onTriggerLeave(Collider& other) override;
  void onCollisionBegin(const Collision& collision) override;

  /// One call of the driving controller's damage routine on this vehicle.
  void repair();

 private:
  void NextCar();
  Sequence dia_FadeOut();
  Sequence dia_Complete();
  Sequence dia_Fail();
  Sequence ShowWArning();
  Sequence cutScene();

  Ref<FollowCamera> player;
};

}  // namespace quarry
