// SPDX-License-Identifier: MIT
#include "tasks/cut_scene.h"

#include "tasks/task_outcome.h"

namespace quarry {

namespace {

void setActive(const Ref<SceneObject>& o, bool on) {
  if (SceneObject* p = o.get()) p->setActive(on);
}

/// Per frame of scaling: what a material loses and what a diamond gains, and the x
/// scale above which a diamond stops growing.
constexpr float kShrinkStep = 2.0f;
constexpr float kGrowStep = 0.25f;
constexpr float kDiamondFull = 50.0f;

}  // namespace

QUARRY_DESCRIBE(CutScene) {
  d.field("fade", &CutScene::fade);
  d.field("p_blast", &CutScene::p_blast);
  d.field("p_emission", &CutScene::p_emission);
  d.field("materials", &CutScene::materials);
  d.field("diamonds", &CutScene::diamonds);
  d.field("diamondBoxes", &CutScene::diamondBoxes);
}

void CutScene::onStarted() {
  startSequence(timeline(), "timeline");
}

void CutScene::showFade(bool on) {
  if (Image* f = fade.get()) f->object().setActive(on);
}

Sequence CutScene::timeline() {
  co_await waitSeconds(10.0);
  showFade(true);  // 10 s
  co_await waitSeconds(2.0);
  setActive(p_blast, true);  // 12 s
  co_await waitSeconds(1.0);
  showFade(false);  // 13 s
  co_await waitSeconds(5.0);
  setActive(p_blast, false);  // 18 s
  showFade(true);
  co_await waitSeconds(2.0);
  setActive(p_emission, true);  // 20 s
  co_await waitSeconds(1.0);
  showFade(false);  // 21 s
  co_await waitSeconds(5.0);
  scaleDown = true;  // 26 s
  showFade(true);
  co_await waitSeconds(2.0);
  showFade(false);  // 28 s
  co_await waitSeconds(3.0);
  scaleDown = false;  // 31 s
  setActive(p_emission, false);
  if (Transform* first = materials.empty() ? nullptr : materials.front().get();
      first && first->parent())
    first->parent()->object().setActive(false);
  else
    log::error("CutScene on \"" + object().name() + "\": the first material has no parent to hide");
  showFade(true);
  co_await waitSeconds(1.0);
  setActive(diamondBoxes, true);  // 32 s
  co_await waitSeconds(2.0);
  showFade(false);  // 34 s
  co_await waitSeconds(3.0);
  completeLevel("CutScene");  // 37 s
}

void CutScene::onFrame() {
  if (!scaleDown) return;
  // Per frame, not per second, and on while game time stands still.
  for (std::size_t i = 0; i < materials.size(); ++i) {
    if (Transform* m = materials[i].get()) m->setLocalScale(m->localScale() - Vec3(kShrinkStep));
    // A material without its diamond only shrinks.
    if (i >= diamonds.size()) continue;
    if (Transform* d = diamonds[i].get(); d && d->localScale().x <= kDiamondFull)
      d->setLocalScale(d->localScale() + Vec3(kGrowStep));
  }
}

}  // namespace quarry
