// SPDX-License-Identifier: MIT
// GameController: the zones a vehicle drives into, the hand-over along the chain of
// vehicles, hazard damage, and the short transitions that end or switch a level.

#include "level/game_controller.h"

#include <string_view>

#include "level/game_play.h"
#include "level/scene_guards.h"
#include "level/ui_handler.h"
#include "platform/minimap.h"
#include "state/game_constants.h"

namespace quarry {

// The controller that started last; NextCar passes the role on by activating the next vehicle.
Ref<GameController> GameController::instance;
// Hazard hits since the last controller started: onStarted zeroes it, so each new vehicle gets its
// warnings afresh.
int GameController::collisionCount = 0;

QUARRY_STATIC_RESET(GameController) {
  GameController::instance.reset();
  GameController::collisionCount = 0;
}

QUARRY_DESCRIBE(GameController) {
  d.field("fill", &GameController::fill);
  d.field("fade", &GameController::fade);
  d.field("isLabourTruck", &GameController::isLabourTruck);
  d.field("isLastVehicle", &GameController::isLastVehicle);
  d.field("nextVehicle", &GameController::nextVehicle);
  d.field("nextCP", &GameController::nextCP);
  d.field("cam", &GameController::cam);
  d.field("workerOnRoad", &GameController::workerOnRoad);
  d.field("mainBody", &GameController::mainBody);
  d.field("baseTrailer", &GameController::baseTrailer);
  d.field("myMud", &GameController::myMud);
  d.field("roadMud", &GameController::roadMud);
  d.field("healthFill", &GameController::healthFill);
  d.field("warningPanel", &GameController::warningPanel);
  d.operation("repair", &GameController::repair);
}

namespace {

constexpr float kFillRate = 0.25f;  // per second: 4 s in a zone fill it
constexpr float kHealthFailLevel = 0.15f;

/// UIHandler's manager, or nullptr (logged): the outcome calls go through it.
UIHandler* hud(const char* where) {
  return guard::need(UIHandler::manager, where, "UIHandler.manager");
}

}  // namespace

void GameController::onStarted() {
  collisionCount = 0;
  instance = this;
  // Stays null when cam is unset or has no FollowCamera; NextCar reports that and skips the camera
  // change.
  player = cam ? cam->getComponent<FollowCamera>() : nullptr;
}

// A kinematic body no longer answers to forces, which is how the zones hold a vehicle in place.
void GameController::setKinematic(bool on, const char* op) {
  if (Rigidbody* rb =
          guard::need(object().getComponent<Rigidbody>(), op, object().name() + " rigid body"))
    rb->setKinematic(on);
}

// --- Zones -------------------------------------------------------------------------------

void GameController::onTriggerEnter(Collider& other) {
  const std::string& tag = other.object().tag();
  if (tag == "W") startSequence(dia_Fail(), "dia_Fail");
  if (tag == "S") {
    setKinematic(true, "GameController.S");
    destroy(other.object());
  }
}

// Advances the bar by one step and tells whether it is full. A delta of 0.02 s adds 0.005, so
// about 200 steps fill it. The test is for exactly 1, so it relies on the stored amount stopping
// there. Without a bar the result is false and the zone's action does not run.
bool GameController::fillStep() {
  Image* bar = guard::needOnce(fill, *this, "GameController.fill step", "fill");
  if (!bar) return false;
  bar->object().setActive(true);
  bar->setFillAmount(bar->fillAmount() + kFillRate * time::deltaTime());
  return bar->fillAmount() == 1.0f;
}

void GameController::onTriggerStay(Collider& other) {
  SceneObject& zone = other.object();
  // A zone whose action already ran waits only for the end of the frame to go away; a
  // second physics step in the same frame must not start filling it again.
  if (zone.isPendingDestroy()) return;
  const std::string& tag = zone.tag();

  // The tag is tested first, so the bar advances only in the zone that matches.
  if (tag == "P" && fillStep()) {
    constexpr const char* where = "GameController.P";
    // The zone lives on until the end of the frame, so tag can still be read by the checks further
    // down.
    destroy(zone);
    setKinematic(true, where);
    guard::setObjectActive(fill, false, where, "fill");
    // Emptied for the next zone, which shares this bar and would otherwise start full.
    guard::setFill(fill, 0.0f, where, "fill");
    guard::setObjectActive(fade, true, where, "fade");
    if (transform().childCount() > 0)
      transform().child(0).object().setActive(true);
    else
      guard::missing(where, object().name() + " child 0");
    // Only a labour truck starts the sequence that lifts the fade, frees the vehicle and marks it
    // as the last one.
    if (isLabourTruck) {
      guard::setActive(workerOnRoad, false, where, "workerOnRoad");
      startSequence(dia_FadeOut(), "dia_FadeOut");
    }
  }

  if (tag == "H" && fillStep()) {
    constexpr const char* where = "GameController.H";
    destroy(zone);
    // The vehicle stays held from here on: NextCar frees the next vehicle's body, not this one.
    setKinematic(true, where);
    guard::setObjectActive(fill, false, where, "fill");
    guard::setFill(fill, 0.0f, where, "fill");
    if (isLastVehicle)
      startSequence(dia_Complete(), "dia_Complete");
    else
      NextCar();
  }

  if (tag == "CS" && fillStep()) {
    constexpr const char* where = "GameController.CS";
    destroy(zone);
    setKinematic(true, where);
    guard::setFill(fill, 0.0f, where, "fill");
    guard::setObjectActive(fill, false, where, "fill");
    startSequence(cutScene(), "cutScene");
  }

  // No bar here: each physics step in the zone moves a little load, and the progress is kept in
  // the scales of load and heap.
  if (tag == "DT") unload(other);
}

int GameController::unloadingSteps(float loadZ, float heapX) {
  // The same sums as the steps of unload(), in floats: the check before each shrink, then
  // the heap's growth.
  int steps = 0;
  while (loadZ >= kLoadLeft) {
    loadZ -= kUnloadStep;
    heapX += kUnloadStep;
    ++steps;
    if (heapX >= kHeapFull) return steps;
  }
  return -1;
}

void GameController::unload(Collider& zone) {
  constexpr const char* where = "GameController.DT";
  setKinematic(true, where);
  if (UIHandler* ui = guard::needOnce(UIHandler::manager, *this, where, "UIHandler.manager"))
    ui->Ins();

  // Every physics step in the zone: a missing part is reported once.
  Slider* base = guard::needOnce(baseTrailer, *this, where, "baseTrailer");
  Slider* body = guard::needOnce(mainBody, *this, where, "mainBody");
  SceneObject* load = guard::needOnce(myMud, *this, where, "myMud");
  SceneObject* heap = guard::needOnce(roadMud, *this, where, "roadMud");
  if (!base || !body || !load || !heap) return;
  // Checked before the shrink: the load stops at the first step that leaves it below 50.
  if (!(base->value() >= 0.9f && body->value() >= 0.6f &&
        load->transform().localScale().z >= kLoadLeft))
    return;

  const Vec3 step{kUnloadStep, kUnloadStep, kUnloadStep};
  load->transform().setLocalScale(load->transform().localScale() - step);
  heap->transform().setLocalScale(heap->transform().localScale() + step);
  if (heap->transform().localScale().x < kHeapFull) return;

  body->setValue(0.0f);
  base->setValue(0.0f);
  destroy(zone.object());
  UIHandler::isIn = true;
  if (isLastVehicle) {
    startSequence(dia_Complete(), "dia_Complete");
    return;
  }
  if (Transform* parent = guard::need(load->transform().parent(), where, "myMud parent")) {
    if (Animator* a = guard::need(parent->object().getComponent<Animator>(), where,
                                  "animator of myMud's parent"))
      a->setEnabled(false);
    if (parent->childCount() > 1) {
      if (Animator* a = guard::need(parent->child(1).object().getComponent<Animator>(), where,
                                    "animator of myMud's parent's child 1"))
        a->setEnabled(false);
    } else {
      guard::missing(where, "myMud's parent's child 1");
    }
  }
  NextCar();
}

void GameController::onTriggerLeave(Collider& other) {
  const std::string& tag = other.object().tag();
  // Leaving early loses the progress: after 3 s of the 4, the next visit starts from 0. The DT
  // zone is left out because it does not use the bar.
  if (tag == "P" || tag == "H" || tag == "CS") {
    guard::setObjectActive(fill, false, "GameController.leave", "fill");
    guard::setFill(fill, 0.0f, "GameController.leave", "fill");
  }
}

// --- Hazards -----------------------------------------------------------------------------

void GameController::onCollisionBegin(const Collision& collision) {
  // The collider is checked first, so otherObject() is not asked when there is none.
  if (!collision.collider || collision.otherObject().tag() != "Health") return;
  constexpr const char* where = "GameController.Health";
  ++collisionCount;
  // Hits 2 to 9 and those after 10 cost health without showing the warning.
  if (collisionCount == 1 || collisionCount == 10) startSequence(ShowWArning(), "ShowWArning");
  Image* bar = guard::need(healthFill, where, "healthFill");
  if (!bar) return;
  // Each hit takes between 0.01 and 0.1. From a full bar it takes at least 9 hits to get down to
  // 0.15, and about 85 if every hit is the weakest.
  bar->setFillAmount(bar->fillAmount() - random::range(0.01f, 0.1f));
  // Reported again on every later hazard hit at low health.
  if (bar->fillAmount() <= kHealthFailLevel) {
    UIHandler::isHealthFail = true;
    if (UIHandler* ui = hud(where)) ui->Health_Fail();
  }
}

// --- Hand-over and repair ------------------------------------------------------------------

void GameController::NextCar() {
  constexpr const char* where = "GameController.NextCar";
  // The body and the controller are made ready before the car is activated, so it can be driven as
  // soon as it appears. Without a next vehicle, the checkpoint and health bar below are still
  // updated.
  if (Transform* next = guard::need(nextVehicle, where, "nextVehicle")) {
    SceneObject& car = next->object();
    if (Rigidbody* rb =
            guard::need(car.getComponent<Rigidbody>(), where, car.name() + " rigid body"))
      rb->setKinematic(false);
    if (VehicleController* vc = guard::need(car.getComponent<VehicleController>(), where,
                                            car.name() + " vehicle controller"))
      vc->setEnabled(true);
    car.setActive(true);  // its GameController starts and becomes the instance
    if (FollowCamera* camera = guard::need(player, where, "follow camera")) camera->setTarget(&car);
    Minimap::instance().playerTransform = next;
  }
  guard::setObjectActive(nextCP, true, where, "nextCP");
  // The bar is refilled so that the next vehicle does not inherit this one's damage.
  guard::setFill(healthFill, 1.0f, where, "healthFill");
}

// Only starts the vehicle controller's own routine; the health bar is not changed here.
void GameController::repair() {
  if (VehicleController* vc =
          guard::need(object().getComponent<VehicleController>(), "GameController.repair",
                      object().name() + " vehicle controller"))
    vc->runDamageRoutine();
}

// --- Timed sequences (scaled game time) --------------------------------------------------

Sequence GameController::dia_FadeOut() {
  co_await waitSeconds(1.0);
  constexpr const char* where = "GameController.dia_FadeOut";
  guard::setObjectActive(fade, false, where, "fade");
  setKinematic(false, where);
  guard::setObjectActive(nextCP, true, where, "nextCP");
  // From now on a finished H or DT zone completes the level instead of calling NextCar.
  isLastVehicle = true;
}

Sequence GameController::dia_Complete() {
  UIHandler::timeCheck = false;
  co_await waitSeconds(1.0);
  if (UIHandler* ui = hud("GameController.dia_Complete")) ui->Func_Complete();
}

Sequence GameController::dia_Fail() {
  // All three flags are in place before the wait, two seconds ahead of Func_Fail.
  UIHandler::otherFail = true;
  UIHandler::isTimeFail = false;
  UIHandler::timeCheck = false;
  co_await waitSeconds(2.0);
  if (UIHandler* ui = hud("GameController.dia_Fail")) ui->Func_Fail();
}

Sequence GameController::ShowWArning() {
  constexpr const char* where = "GameController.ShowWArning";
  // The panel, the hold on the vehicle and timeCheck last for the same two seconds and are undone
  // in reverse order.
  guard::setObjectActive(warningPanel, true, where, "warningPanel");
  setKinematic(true, where);
  UIHandler::timeCheck = false;
  co_await waitSeconds(2.0);
  UIHandler::timeCheck = true;
  setKinematic(false, where);
  guard::setObjectActive(warningPanel, false, where, "warningPanel");
}

Sequence GameController::cutScene() {
  constexpr const char* where = "GameController.cutScene";
  // Not set back in this sequence, unlike in ShowWArning.
  UIHandler::timeCheck = false;
  guard::setObjectActive(fade, true, where, "fade");
  co_await waitSeconds(1.0);
  guard::setObjectActive(fade, false, where, "fade");
  GamePlay* play = guard::need(GamePlay::manager, where, "GamePlay.manager");
  if (!play) co_return;
  // A negative level becomes a huge unsigned number, so the single bound test below rejects it
  // too.
  const auto level = static_cast<std::size_t>(GameConstants::CurrentLevel);
  Transform* root = level < play->Levels.size() ? play->Levels[level].get() : nullptr;
  if (!guard::need(root, where, "root of the current level")) co_return;
  // Checked before either child is touched, so the first is not switched off with no second one to
  // take its place.
  if (root->childCount() < 2) {
    guard::missing(where, "cut-scene child of the current level's root");
    co_return;
  }
  root->child(0).object().setActive(false);
  root->child(1).object().setActive(true);
}

}  // namespace quarry
