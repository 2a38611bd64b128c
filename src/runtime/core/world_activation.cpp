// SPDX-License-Identifier: MIT
// The world's activation rules: objects shown and hidden down their subtrees, components
// created, enabled, disabled and attached, and the start queue flushed at its stages
// (engine-semantics.md, sections 2 and 6).

#include <algorithm>
#include <cassert>
#include <functional>

#include "runtime/core/handles.h"
#include "runtime/core/world.h"

namespace quarry {

void World::createComponent(Component& c) {
  // Set before the hook, so an enable or activation made inside onCreated treats the component as
  // created and does not run creation twice.
  c.created_ = true;
  // Eligible from the moment its object is active: queued before any nested activation.
  if (c.enabled_ && c.object_->activeInHierarchy_) queueStart(c);
  callHook(c, "created", [&] { c.onCreated(); });
  // Tested again because onCreated may have disabled the component or hidden its object; if the
  // hook already made it eligible, becameEligible returns at once.
  if (c.enabled_ && c.object_->activeInHierarchy_) becameEligible(c);
}

void World::becameEligible(Component& c) {
  if (c.eligible_) return;
  c.eligible_ = true;
  changed();
  callHook(c, "enabled", [&] { c.onEnabled(); });
  queueStart(c);
}

void World::becameIneligible(Component& c) {
  if (!c.eligible_) return;
  c.eligible_ = false;
  changed();
  callHook(c, "disabled", [&] { c.onDisabled(); });
}

void World::queueStart(Component& c) {
  // The two flags keep a component in the queue at most once and stop a later re-enable from
  // running its started hook again.
  if (c.started_ || c.queuedForStart_) return;
  c.queuedForStart_ = true;
  startQueue_.push_back(c.handle_);
}

void World::setActive(SceneObject& o, bool on) {
  // Counts every show request, even one on an object that is already active and returns just
  // below.
  if (on) o.shownNumber_ = ++showCalls_;
  if (o.activeSelf_ == on) return;
  o.activeSelf_ = on;
  if (o.building_) return;
  const Transform* p = o.transform_.parent_;
  const bool now = on && (!p || p->object_->activeInHierarchy_);
  // Under a hidden parent only activeSelf_ changes; activateSubtree reads it when the parent is
  // shown.
  if (now == o.activeInHierarchy_) return;
  if (now)
    activateSubtree(o);
  else
    deactivateSubtree(o);
}

// Marks the whole subtree active before any hook runs, so hooks see a consistent tree. Handles are
// kept because a hook may destroy a later node, and components are indexed because a hook may
// attach more.
void World::activateSubtree(SceneObject& root) {
  std::vector<Handle> nodes;
  std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    o.activeInHierarchy_ = true;
    nodes.push_back(o.handle_);
    for (Transform* c : o.transform_.children_)
      if (c->object_->activeSelf_ && !c->object_->building_) collect(*c->object_);
  };
  collect(root);
  for (Handle h : nodes) {
    auto* o = static_cast<SceneObject*>(handles::resolve(h));
    if (!o) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      if (!o->activeInHierarchy_) break;  // a hook switched it off again
      Component& c = *o->components_[i];
      if (!c.created_)
        createComponent(c);
      else if (c.enabled_)
        becameEligible(c);
    }
  }
}

// Runs in the reverse of activation order: children before parents, last attached component first.
// Branches already hidden are skipped.
void World::deactivateSubtree(SceneObject& root) {
  std::vector<SceneObject*> nodes;
  std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    o.activeInHierarchy_ = false;
    nodes.push_back(&o);
    for (Transform* c : o.transform_.children_)
      if (c->object_->activeInHierarchy_) collect(*c->object_);
  };
  collect(root);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    SceneObject& o = **it;
    for (auto c = o.components_.rbegin(); c != o.components_.rend(); ++c) becameIneligible(**c);
  }
  scheduler_.stopOwnedBy({nodes.begin(), nodes.end()});
}

void World::setEnabled(Component& c, bool on) {
  if (c.enabled_ == on) return;
  c.enabled_ = on;
  if (!c.object_->activeInHierarchy_ || !c.created_) return;
  if (on)
    becameEligible(c);
  else
    becameIneligible(c);
}

Component& World::attach(SceneObject& o, std::unique_ptr<Component> owned) {
  Component& c = *owned;
  c.object_ = &o;
  c.attachIndex_ = static_cast<int>(o.components_.size());
  c.handle_ = handles::acquire(&c);
  if (const ComponentType& t = c.componentType(); t.cls && typeid(c) == *t.cls) {
    c.type_ = &t;
    c.noSteps_ = t.noSteps();  // what others of its class showed
  }
  o.components_.push_back(std::move(owned));
  if (c.noSteps_ != kNoSteps) {
    // After every component of its object and of those made before it.
    const auto at =
        std::upper_bound(stepperNumbers_.begin(), stepperNumbers_.end(), o.creationNumber_);
    steppers_.insert(steppers_.begin() + (at - stepperNumbers_.begin()), &c);
    stepperNumbers_.insert(at, o.creationNumber_);
  }
  if (physics_) physics_->componentAdded(c);
  if (auto* a = componentCast<Animator>(&c)) animators_.push_back(a->handle());
  if (!o.building_ && o.activeInHierarchy_) createComponent(c);
  return c;
}

void World::reparented(SceneObject& o) {
  if (o.building_) return;
  const Transform* p = o.transform_.parent_;
  const bool now = o.activeSelf_ && (!p || p->object_->activeInHierarchy_);
  if (now == o.activeInHierarchy_) return;
  if (now)
    activateSubtree(o);
  else
    deactivateSubtree(o);
}

// The size is read afresh each round, so components queued by a started hook start in this same
// flush. With A, B, C queued, B disabled and A's hook adding D, the flush starts A, C, D and
// leaves B.
void World::startFlush() {
  std::vector<Handle> keep;
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    const Handle h = startQueue_[i];
    auto* c = static_cast<Component*>(handles::resolve(h));
    if (!c || c->started_) continue;
    if (c->pendingDestroy_) {
      c->queuedForStart_ = false;
      continue;
    }
    if (!c->enabled_ || !c->object_->activeInHierarchy_) {
      // queuedForStart_ stays true, so enabling it later adds no second entry.
      keep.push_back(h);
      continue;
    }
    c->started_ = true;
    c->queuedForStart_ = false;
    changed();
    callHook(*c, "started", [&] { c->onStarted(); });
  }
  startQueue_ = std::move(keep);
}

}  // namespace quarry
