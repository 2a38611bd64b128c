// SPDX-License-Identifier: MIT
#include "menus/scene_helpers.h"

#include <cmath>
#include <cstdio>

#include "level/game_controller.h"
#include "level/scene_guards.h"
#include "level/ui_handler.h"
#include "platform/vehicle.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"

namespace quarry {

QUARRY_DESCRIBE(Misc) {
  d.field("scene1", &Misc::scene1);
  d.field("scene2", &Misc::scene2);
  d.field("UI_Drag", &Misc::UI_Drag);
  d.field("Info", &Misc::Info);
}
QUARRY_DESCRIBE(Mics1) {}
QUARRY_DESCRIBE(ManageParticle) {}
QUARRY_DESCRIBE(SetParent) {
  d.field("parent", &SetParent::parent);
  d.field("delay", &SetParent::delay);
}
QUARRY_DESCRIBE(ColliderSetting) {
  d.field("delay", &ColliderSetting::delay);
  d.field("name", &ColliderSetting::name);
}
QUARRY_DESCRIBE(Rotation) {
  d.field("x", &Rotation::x);
  d.field("y", &Rotation::y);
  d.field("z", &Rotation::z);
}
QUARRY_DESCRIBE(AIController) {
  d.field("chaser", &AIController::chaser);
}
QUARRY_DESCRIBE(FPSScript) {
  d.field("text", &FPSScript::text);
}

namespace {

void setShown(const Ref<SceneObject>& target, bool on, const std::string& what) {
  if (SceneObject* o = target.get())
    o->setActive(on);
  else
    log::error(what + " is not set, left as it is");
}

// The level's outcome belongs to the HUD; without one there is nothing to complete.
void completeLevel(const char* who) {
  if (UIHandler* hud = UIHandler::manager.get())
    hud->Func_Complete();
  else
    guard::missing(who, "UIHandler manager");
}

// The fade image belongs to the vehicle in use, so it is looked up afresh on each call rather than
// kept between the two.
void showFade(bool on) {
  GameController* vehicle = GameController::instance.get();
  if (!vehicle) {
    guard::missing("Misc", "GameController instance");
    return;
  }
  if (Image* fade = vehicle->fade.get())
    fade->object().setActive(on);
  else
    guard::missing("Misc", "fade image on the vehicle in use");
}

}  // namespace

// --- Misc --------------------------------------------------------------------------

void Misc::onStarted() {
  startSequence(Start(), "Start");
}

// The two blocks are independent checks run in sequence, not alternatives: if both conditions
// hold, the second block starts its waits only after the intro's 29 seconds.
Sequence Misc::Start() {
  if (prefs::getInt(keys::kLevels) == 0) {
    // The very first play: the intro view holds the screen.
    setShown(UI_Drag, false, "Misc.UI_Drag");
    co_await waitSeconds(29.0);
    setShown(scene1, false, "Misc.scene1");
    setShown(scene2, true, "Misc.scene2");
    setShown(UI_Drag, true, "Misc.UI_Drag");
  }
  // Level numbers start at 0, so this is the tenth level button. The level needs no action to
  // finish: information after 5 seconds, fade at 23, completion at 24.
  if (GameConstants::CurrentLevel == 9) {
    co_await waitSeconds(5.0);
    if (Image* info = Info.get()) {
      info->object().setActive(true);
      if (auto* narration = info->object().getComponent<AudioSource>())
        narration->play();
      else
        log::error("Misc.Info has no audio source with the narration");
    } else {
      log::error("Misc.Info is not set, left as it is");
    }
    co_await waitSeconds(18.0);
    showFade(true);
    if (Image* info = Info.get()) info->object().setActive(false);
    co_await waitSeconds(1.0);
    completeLevel("Misc");
    // No wait may come between completion and this call: Func_Complete stops time, and a wait in
    // game time would then not run out, leaving the fade up.
    showFade(false);
  }
}

// --- Mics1 -------------------------------------------------------------------------

void Mics1::onStarted() {
  startSequence(Start(), "Start");
}

// An instance that starts while the count is below 2 ends at once and has no further effect.
Sequence Mics1::Start() {
  // Started by each cut large stone: the second one finishes the level.
  if (GameConstants::BigStone >= 2) {
    co_await waitSeconds(2.0);
    completeLevel("Mics1");
    // The count is static game state, so it is cleared here to keep these stones from counting
    // towards a later level.
    GameConstants::BigStone = 0;
  }
}

// --- ManageParticle ----------------------------------------------------------------

void ManageParticle::onStarted() {
  startSequence(Start(), "Start");
}

Sequence ManageParticle::Start() {
  co_await waitSeconds(0.75);
  destroy(object());
}

// --- SetParent / ColliderSetting ---------------------------------------------------

void SetParent::onStarted() {
  startSequence(Start(), "Start");
}

Sequence SetParent::Start() {
  co_await waitSeconds(delay);
  // Read after the delay, so the parent that counts is the one set at that moment.
  Transform* newParent = parent.get();
  if (!newParent) {
    log::error("SetParent on \"" + object().name() + "\": no parent to move under");
    co_return;
  }
  // Moving an object beneath its own descendant would close a loop in the tree, so the move is
  // refused.
  if (newParent->isUnder(transform())) {
    log::error("SetParent on \"" + object().name() + "\": the parent lies under the object itself");
    co_return;
  }
  transform().setParent(newParent, true);
}

void ColliderSetting::onStarted() {
  startSequence(Start(), "Start");
}

// Works in the opposite direction to SetParent: the object found by name is pulled under this one.
// If the name finds nothing after the delay, the sequence ends without a message.
Sequence ColliderSetting::Start() {
  co_await waitSeconds(delay);
  SceneObject* adopted = find(name);
  if (!adopted) co_return;
  // The test also catches the case where the name finds this very object, which cannot become its
  // own child.
  if (transform().isUnder(adopted->transform())) {
    log::error("ColliderSetting on \"" + object().name() + "\": \"" + name +
               "\" is this object or holds it, not adopted");
    co_return;
  }
  adopted->transform().setParent(&transform(), true);
}

// --- Rotation ----------------------------------------------------------------------

void Rotation::onFrame() {
  // No frame-time factor is applied, so x, y and z are amounts per frame, not per second.
  transform().rotateLocal(Vec3(x, y, z));
}

// --- AIController ------------------------------------------------------------------

void AIController::onTriggerEnter(Collider& other) {
  if (other.object().tag() == "AI") setChaserFrozen(true);
}

void AIController::onTriggerLeave(Collider& other) {
  if (other.object().tag() == "AI") setChaserFrozen(false);
}

// The three parts are switched separately, so a chaser lacking one is logged and the rest still
// change. The body takes the opposite value to the controllers: kinematic while they are disabled.
void AIController::setChaserFrozen(bool frozen) {
  SceneObject* vehicle = chaser.get();
  if (!vehicle) {
    log::error("AIController on \"" + object().name() + "\": no chaser");
    return;
  }
  if (auto* ai = vehicle->getComponent<AIDrivingController>())
    ai->setEnabled(!frozen);
  else
    log::error("AIController: chaser \"" + vehicle->name() + "\" has no AI driving controller");
  if (auto* body = vehicle->getComponent<Rigidbody>())
    body->setKinematic(frozen);
  else
    log::error("AIController: chaser \"" + vehicle->name() + "\" has no rigid body");
  if (auto* driving = vehicle->getComponent<VehicleController>())
    driving->setEnabled(!frozen);
  else
    log::error("AIController: chaser \"" + vehicle->name() + "\" has no driving controller");
}

// --- FPSScript ---------------------------------------------------------------------

void FPSScript::onFrame() {
  // Each frame moves the average a tenth of the way to the newest frame time: from 0.020 s, a
  // 0.030 s frame gives 0.021 s. One slow frame therefore hardly shifts the quality choice below.
  deltaTime += (time::deltaTime() - deltaTime) * 0.1f;
  if (Text* readout = text.get()) readout->setText(Readout(deltaTime));
  const float fps = 1.0f / deltaTime;
  // An average of 0.0625 s is 16 fps and selects level 0; 0.04 s is 25 fps and selects level 6. At
  // exactly 20 the current level stays.
  if (fps < 20.0f)
    graphics::setQualityLevel(0);
  else if (fps > 20.0f)
    graphics::setQualityLevel(6);
}

std::string FPSScript::Readout(float smoothedSeconds) {
  // Scaling by 10 around the rounding keeps one decimal: 0.01667 s becomes 16.7, and the full line
  // reads "16.7 ms (60 fps)".
  const double ms = std::round(static_cast<double>(smoothedSeconds) * 1000.0 * 10.0) / 10.0;
  const double fps = 1.0 / static_cast<double>(smoothedSeconds);
  char fpsText[32];
  // A smoothed time of zero makes the division infinite, which the number format would print as
  // "inf", so the sign is written instead.
  if (std::isfinite(fps))
    std::snprintf(fpsText, sizeof fpsText, "%.0f", std::round(fps));
  else
    std::snprintf(fpsText, sizeof fpsText, "%s", "\xE2\x88\x9E");  // no frame time yet
  char line[80];
  std::snprintf(line, sizeof line, "%.1f ms (%s fps)", ms, fpsText);
  return line;
}

}  // namespace quarry
