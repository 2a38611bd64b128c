// SPDX-License-Identifier: MIT
#include "tasks/drilling.h"

#include <charconv>
#include <string>
#include <string_view>

#include "level/scene_guards.h"
#include "state/game_constants.h"
#include "tasks/task_outcome.h"

namespace quarry {

namespace {

constexpr std::string_view kDrillTag = "Drill";
constexpr std::string_view kDrill2Tag = "Drill2";
constexpr std::string_view kBladeTag = "Blade";

/// Holes the "Drill" task needs.
constexpr int kHolesToComplete = 6;
/// Fill per second of drilling and of cutting: 4 s for a hole, 5 s for a cut.
constexpr float kDrillRate = 0.25f;
constexpr float kBladeRate = 0.2f;

void setActive(const Ref<SceneObject>& o, bool on) {
  if (SceneObject* p = o.get()) p->setActive(on);
}
template <class C>
void setActive(const Ref<C>& c, bool on) {
  if (C* p = c.get()) p->object().setActive(on);
}

}  // namespace

bool Drilling::isDrilling = false;
bool Stone::isTriggered = false;
bool BreakStone::isTriggered = false;

// The flags live for a whole run (they are not cleared by scene loads); a new run
// starts from released and untouched.
QUARRY_STATIC_RESET(Drilling) {
  Drilling::isDrilling = false;
  Stone::isTriggered = false;
  BreakStone::isTriggered = false;
}

QUARRY_DESCRIBE(Drilling) {
  d.field("particles", &Drilling::particles);
  d.field("x", &Drilling::x);
  d.field("y", &Drilling::y);
  d.field("z", &Drilling::z);
  d.operation("DrillDown", &Drilling::DrillDown);
  d.operation("DrillUp", &Drilling::DrillUp);
}

QUARRY_DESCRIBE(Stone) {
  d.field("stoneMaterial", &Stone::stoneMaterial);
  d.field("drillFill", &Stone::drillFill);
  d.field("cam", &Stone::cam);
  d.field("imageobj", &Stone::imageobj);
  d.operation("dia_Complete1", &Stone::dia_Complete1);
}

QUARRY_DESCRIBE(BreakStone) {
  d.field("StoneMeshes", &BreakStone::StoneMeshes);
  d.field("bladeFill", &BreakStone::bladeFill);
}

// --- Drilling --------------------------------------------------------------------

void Drilling::DrillDown() {
  isDrilling = true;
}
void Drilling::DrillUp() {
  isDrilling = false;
}

void Drilling::onFrame() {
  if (!isDrilling) return;
  // Per frame, not per second: the spin follows the frame rate.
  transform().rotateLocal(
      Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
  // A new one-shot every frame; they overlap and run out by themselves.
  if (AudioSource* sound = object().getComponent<AudioSource>()) sound->playOneShot(sound->clip);
  // Debris removes itself after a while of game time; thrown while game time stands still
  // (paused, or the level just completed with the button still held) it would pile up
  // every frame with nothing to remove it, so none is thrown then.
  if ((Stone::isTriggered || BreakStone::isTriggered) && time::deltaTime() > 0.0f) {
    if (particles)
      instantiate(particles, transform().position(), transform().rotation());
    else
      guard::errorOnce(*this, "Drilling on \"" + object().name() +
                                  "\": no debris template (particles) set in the scene");
  }
}

// --- Stone -----------------------------------------------------------------------

void Stone::onStarted() {
  GameConstants::HoleCount = 0;
}

void Stone::onFrame() {
  // Every frame of every rock: one short line, formatted on the stack.
  char line[32] = "HoleCount ";
  constexpr std::size_t kPrefix = 10;
  const auto end = std::to_chars(line + kPrefix, line + sizeof line, GameConstants::HoleCount).ptr;
  log::debug(std::string_view(line, static_cast<std::size_t>(end - line)));
}

bool Stone::drillStep() {
  isTriggered = true;
  Image* bar = drillFill.get();
  if (!bar) {
    guard::errorOnce(*this, "Stone on \"" + object().name() + "\": no drill bar set in the scene");
    return false;
  }
  bar->object().setActive(true);
  if (!Drilling::isDrilling) return false;
  if (Transform* material = stoneMaterial.get()) {
    material->object().setActive(true);
    // Per physics step, not scaled by time.
    material->setLocalScale(material->localScale() + Vec3(2.0f));
  }
  // In a physics step the frame time is the step's length. The bar clamps at 1, so the
  // step that would pass 1 lands on it exactly.
  bar->setFillAmount(bar->fillAmount() + kDrillRate * time::deltaTime());
  if (bar->fillAmount() != 1.0f) return false;
  bar->setFillAmount(0.0f);
  bar->object().setActive(false);
  isTriggered = false;
  ++GameConstants::HoleCount;
  return true;
}

void Stone::onTriggerStay(Collider& other) {
  // A rock already on its way out makes no second hole (two physics steps in one frame).
  if (object().isPendingDestroy()) return;
  const std::string& tag = other.object().tag();
  if (tag == kDrillTag) {
    if (!drillStep()) return;
    if (GameConstants::HoleCount < kHolesToComplete)
      destroy(object());
    else
      startSequence(dia_Complete(), "dia_Complete");
  } else if (tag == kDrill2Tag) {
    if (!drillStep()) return;
    // The rock turns invisible; its trigger volume stays, so drilling on can go on.
    if (MeshRenderer* mesh = object().getComponent<MeshRenderer>()) mesh->setEnabled(false);
    setActive(cam, true);
    setActive(imageobj, true);
    callLater("dia_Complete1", 10.0f);
  }
}

void Stone::onTriggerLeave(Collider& /*other*/) {
  isTriggered = false;
}

void Stone::dia_Complete1() {
  log::debug("llk");
  completeLevel("Stone.dia_Complete1");
}

Sequence Stone::dia_Complete() {
  co_await waitSeconds(2.0);
  completeLevel("Stone.dia_Complete");
  destroy(object());
}

// --- BreakStone ------------------------------------------------------------------

void BreakStone::onStarted() {
  GameConstants::BigStone = 0;
}

void BreakStone::onTriggerStay(Collider& other) {
  if (object().isPendingDestroy()) return;
  const std::string& tag = other.object().tag();
  if (tag != kBladeTag && tag != kDrillTag) return;
  isTriggered = true;
  Image* bar = bladeFill.get();
  if (!bar) {
    guard::errorOnce(*this,
                     "BreakStone on \"" + object().name() + "\": no blade bar set in the scene");
    return;
  }
  bar->object().setActive(true);
  if (!Drilling::isDrilling) return;
  bar->setFillAmount(bar->fillAmount() + kBladeRate * time::deltaTime());
  if (bar->fillAmount() != 1.0f) return;
  // The empty bar stays on screen.
  bar->setFillAmount(0.0f);
  isTriggered = false;
  ++GameConstants::BigStone;
  setActive(StoneMeshes, true);
  destroy(object());
}

void BreakStone::onTriggerLeave(Collider& /*other*/) {
  isTriggered = false;
}

}  // namespace quarry
