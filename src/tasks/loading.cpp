// SPDX-License-Identifier: MIT
#include "tasks/loading.h"

#include <string>
#include <string_view>

#include "level/scene_guards.h"
#include "state/game_constants.h"
#include "tasks/task_outcome.h"

namespace quarry {

namespace {

constexpr std::string_view kBucketTag = "Bucket";
constexpr std::string_view kCarryingTag = "Untagged";
constexpr std::string_view kStoneVolumeTag = "Stone";
constexpr std::string_view kScoopTag = "Rad";

constexpr int kStonesToComplete = 3;
constexpr int kLoadsToComplete = 4;
/// Scale change per physics step of a pile and of a truck's load (not scaled by time).
constexpr float kScaleStep = 2.0f;
/// A pile at or below this on every axis is used up; a load at or above this is delivered.
constexpr float kPileUsedUp = 50.0f;
constexpr float kLoadDelivered = 150.0f;

}  // namespace

bool RadMaterial::isRadFilled = false;

// Kept across levels and scene loads; a new run starts with an empty scoop.
QUARRY_STATIC_RESET(RadMaterial) {
  RadMaterial::isRadFilled = false;
}

QUARRY_DESCRIBE(StoneCollection) {}

// parentt is taken when the stone starts, not set in the scene.
QUARRY_DESCRIBE(StoneDrop) {
  d.field("stones", &StoneDrop::stones);
}

QUARRY_DESCRIBE(RadMaterial) {
  d.field("Mud", &RadMaterial::Mud);
}

QUARRY_DESCRIBE(RadTruck) {
  d.field("myMud", &RadTruck::myMud);
  d.field("radMud", &RadTruck::radMud);
}

// --- StoneCollection -------------------------------------------------------------

void StoneCollection::onStarted() {
  GameConstants::StoneCount = 0;
}

void StoneCollection::onCollisionBegin(const Collision& collision) {
  SceneObject& bucket = collision.otherObject();
  if (bucket.tag() != kBucketTag) return;
  // An empty bucket has nothing to swap in: the ground stone stays, the tag too.
  if (bucket.transform().childCount() == 0) return;
  bucket.transform().child(0).object().setActive(true);
  object().setActive(false);
  // No other ground stone reacts until this one has been dropped.
  bucket.setTag(kCarryingTag);
}

// --- StoneDrop -------------------------------------------------------------------

void StoneDrop::onStarted() {
  parentt = transform().parent();
}

void StoneDrop::onTriggerEnter(Collider& other) {
  if (other.object().tag() != kStoneVolumeTag) return;
  Rigidbody* body = object().getComponent<Rigidbody>();
  if (body) {
    body->setKinematic(false);
    body->setUseGravity(true);
  }
  transform().setParent(nullptr, true);
  if (body) body->clearAllConstraints();
  // The released stone falls through the truck and the ground.
  Collider* mesh = nullptr;
  for (Collider* c : object().getComponents<Collider>())
    if (c->shape == Collider::Shape::ConvexMesh) {
      mesh = c;
      break;
    }
  if (mesh) mesh->setTrigger(true);
  ++GameConstants::StoneCount;
  log::debug("StoneCount " + std::to_string(GameConstants::StoneCount));
  if (Transform* bucket = parentt.get()) bucket->object().setTag(kBucketTag);
  if (SceneObject* shown = stones.get()) shown->setActive(true);
  startSequence(Complete(), "Complete");
}

Sequence StoneDrop::Complete() {
  if (GameConstants::StoneCount < kStonesToComplete) co_return;
  co_await waitSeconds(2.0);
  completeLevel("StoneDrop.Complete");
}

// --- RadMaterial -----------------------------------------------------------------

void RadMaterial::onTriggerStay(Collider& other) {
  if (other.object().tag() != kScoopTag || isRadFilled) return;
  Transform& pile = transform();
  pile.setLocalScale(pile.localScale() - Vec3(kScaleStep));
  const Vec3 s = pile.localScale();
  if (s.x <= kPileUsedUp && s.y <= kPileUsedUp && s.z <= kPileUsedUp) {
    if (SceneObject* load = Mud.get()) load->setActive(true);
    object().setActive(false);
    isRadFilled = true;
  }
}

// --- RadTruck --------------------------------------------------------------------

void RadTruck::onStarted() {
  GameConstants::RadCount = 0;
}

void RadTruck::onTriggerStay(Collider& other) {
  if (other.object().tag() != kScoopTag || !RadMaterial::isRadFilled) return;
  SceneObject* load = myMud.get();
  if (!load) {
    guard::errorOnce(
        *this, "RadTruck on \"" + object().name() + "\": no load object (myMud) set in the scene");
    return;
  }
  load->setActive(true);
  Transform& t = load->transform();
  t.setLocalScale(t.localScale() + Vec3(kScaleStep));
  if (t.localScale().x < kLoadDelivered) return;
  if (SceneObject* scoopLoad = radMud.get()) scoopLoad->setActive(false);
  RadMaterial::isRadFilled = false;
  ++GameConstants::RadCount;
  if (GameConstants::RadCount >= kLoadsToComplete) startSequence(dia_Complete(), "dia_Complete");
}

Sequence RadTruck::dia_Complete() {
  co_await waitSeconds(2.0);
  completeLevel("RadTruck.dia_Complete");
}

}  // namespace quarry
