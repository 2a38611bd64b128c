// SPDX-License-Identifier: MIT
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
    std::size_t k = 0;  // closes the holes and lets go of those without steps on the way
    for (std::size_t i = 0; i < steppers_.size(); ++i) {
      Component* c = steppers_[i];
      // One whose three step defaults have run has no step at all (most: meshes, colliders,
      // rects): no pass needs it.
      if (!c || c->noSteps_ == kNoSteps) continue;
      steppers_[k] = c;
      stepperNumbers_[k++] = stepperNumbers_[i];
      if (c->started_ && c->eligible_ && c->object_->activeInHierarchy_) snapshot_.push_back(c);
    }
    steppers_.resize(k);
    stepperNumbers_.resize(k);
    snapshotOf_ = eligibility_;
    stepListsOf_ = 0;
  }
  return snapshot_;
}

void World::dropSteppers(const SceneObject& o, const Component* only) {
  const auto [from, to] =
      std::equal_range(stepperNumbers_.begin(), stepperNumbers_.end(), o.creationNumber_);
  for (auto it = from; it != to; ++it) {
    Component*& c = steppers_[static_cast<std::size_t>(it - stepperNumbers_.begin())];
    if (!only || c == only) c = nullptr;
  }
}

const std::vector<Component*>& World::stepList(int step) {
  const std::vector<Component*>& all = snapshot();
  if (stepListsOf_ != snapshotOf_) {
    // The snapshot in the same order, less the components whose type has no such step.
    const std::uint8_t bits[3] = {Component::kNoPhysicsStep, Component::kNoFrameStep,
                                  Component::kNoLateStep};
    for (int k = 0; k < 3; ++k) {
      stepLists_[k].clear();
      for (Component* c : all)
        if (!(c->noSteps_ & bits[k])) stepLists_[k].push_back(c);
    }
    stepListsOf_ = snapshotOf_;
  }
  return stepLists_[step];
}

template <class Hook>
void World::runStep(int step, const char* hook, std::uint8_t noneBit, Hook&& run) {
  bool dropped = false;
  for (Component* c : stepList(step)) {
    if (!c->eligible_) continue;
    callHook(*c, hook, [&] { run(*c); });
    if (c->noSteps_ & noneBit) {
      dropped = true;
      if (c->type_) c->type_->learnNoSteps(noneBit);
    }
  }
  // A default ran: the next pass goes without that component.
  if (dropped) stepListsOf_ = 0;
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
  while (clocks_.fixedTime + options_.physicsStep <= clocks_.gameTime) {
    stage_ = Stage::StartFlush;
    startFlush();
    clocks_.fixedTime += options_.physicsStep;
    inPhysics_ = true;
    stage_ = Stage::Physics;
    runStep(0, "physics", Component::kNoPhysicsStep, [](Component& c) { c.onPhysicsStep(); });
    animationPass(true, static_cast<float>(toSeconds(options_.physicsStep)));
    if (physics_) {
      contactEvents_.clear();
      physics_->step(static_cast<float>(toSeconds(options_.physicsStep)), contactEvents_);
      deliverContacts(contactEvents_);
    }
    // Sequences waiting for a physics step resume now.
    scheduler_.resumeAfterPhysicsStep();
    inPhysics_ = false;
    ++stepsLastTick_;
  }
}

void World::frameStep() {
  runStep(1, "frame", Component::kNoFrameStep, [](Component& c) { c.onFrame(); });
}

void World::lateStep() {
  runStep(2, "late", Component::kNoLateStep, [](Component& c) { c.onLateFrame(); });
}

}  // namespace quarry
