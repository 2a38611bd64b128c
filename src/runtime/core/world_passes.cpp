// The passes of a tick over the components: the physics loop (physics-step hooks,
// physics-mode animators, the simulation and its contacts, the sequences waiting for a
// step), the frame and late hooks, and the animators of the frame. Hooks run over a
// snapshot of the started, eligible components in creation order.

#include <algorithm>

#include "runtime/core/handles.h"
#include "runtime/core/world.h"

namespace quarry {

const std::vector<Component*>& World::snapshot() {
  if (snapshotOf_ != eligibility_) {
    snapshot_.clear();
    for (SceneObject* o : order()) {
      if (!o->activeInHierarchy_) continue;
      for (const auto& c : o->components_)
        if (c->started_ && c->eligible_) snapshot_.push_back(c.get());
    }
    snapshotOf_ = eligibility_;
  }
  return snapshot_;
}

void World::animationPass(bool physicsMode, float dt) {
  bool stale = false;
  for (std::size_t i = 0; i < animators_.size(); ++i) {
    auto* a = static_cast<Animator*>(static_cast<Component*>(handles::resolve(animators_[i])));
    if (!a) {
      stale = true;
      continue;
    }
    if (!a->isActiveAndEnabled()) continue;
    const bool isPhysics = a->updateMode == Animator::UpdateMode::Physics;
    if (isPhysics != physicsMode) continue;
    float step = dt;
    if (!physicsMode && a->updateMode == Animator::UpdateMode::Unscaled) step = unscaledDeltaTime();
    a->evaluate(step);
  }
  if (stale)
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                    [](Handle h) { return handles::resolve(h) == nullptr; }),
                     animators_.end());
}

void World::physicsLoop() {
  std::vector<ContactEvent> events;
  while (clocks_.fixedTime + options_.physicsStep <= clocks_.gameTime) {
    stage_ = Stage::StartFlush;
    startFlush();
    clocks_.fixedTime += options_.physicsStep;
    inPhysics_ = true;
    stage_ = Stage::Physics;
    for (Component* c : snapshot())
      if (c->eligible_) callHook(*c, "physics", [&] { c->onPhysicsStep(); });
    animationPass(true, static_cast<float>(toSeconds(options_.physicsStep)));
    if (physics_) {
      events.clear();
      physics_->step(static_cast<float>(toSeconds(options_.physicsStep)), events);
      deliverContacts(std::move(events));
      events = {};
    }
    // Sequences waiting for a physics step resume now.
    scheduler_.resumeAfterPhysicsStep();
    inPhysics_ = false;
    ++stepsLastTick_;
  }
}

void World::frameStep() {
  for (Component* c : snapshot())
    if (c->eligible_) callHook(*c, "frame", [&] { c->onFrame(); });
}

void World::lateStep() {
  for (Component* c : snapshot())
    if (c->eligible_) callHook(*c, "late", [&] { c->onLateFrame(); });
}

}  // namespace quarry
