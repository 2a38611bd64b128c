#include "runtime/core/world.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <unordered_set>

#include "runtime/audio/audio_state.h"
#include "runtime/core/handles.h"
#include "runtime/core/input_state.h"
#include "runtime/core/input_tap.h"
#include "runtime/prefs/prefs_store.h"

namespace quarry {

namespace {
World* gCurrent = nullptr;
}

struct World::SeqEntry {
  Handle owner;
  SceneObject* ownerObject = nullptr;
  std::coroutine_handle<Sequence::promise_type> handle;
  std::uint64_t id = 0;
  std::string name;
  bool alive = true;
  bool running = false;
  WaitRequest wait;
  std::uint64_t waitSeq = 0;
  std::int64_t waitFrame = 0;
  TimeUnits waitT = 0;
  TimeUnits waitU = 0;
  std::int64_t waitStep = 0;
};

struct World::CallEntry {
  Handle owner;
  const OperationDesc* op = nullptr;
  TimeUnits due = 0;
  TimeUnits period = 0;
  std::uint64_t order = 0;
  bool alive = true;
};

World::World() : World(Options{}) {}

World::World(Options options) : options_(options), random_(options.randomSeed) {
  assert(gCurrent == nullptr && "only one World may run at a time");
  gCurrent = this;
  log_.setVerbose(options.verboseLog);
  log_.setQuiet(options.quietLog);
  prefs_ = std::make_unique<PrefsStore>(std::make_unique<MemoryPrefsBackend>());
  audio_ = std::make_unique<AudioState>();
  for (const char* t : {"Untagged", "Player", "MainCamera", "EditorOnly"}) tags_.insert(t);
  // Every run starts from the game statics' initial values.
  StaticResets::instance().runAll();
}

World::~World() {
  // Sequences first: their frames may refer to components.
  for (auto& e : sequences_)
    if (e->handle) e->handle.destroy();
  sequences_.clear();
  calls_.clear();
  std::vector<SceneObject*> roots;
  for (auto& [cn, o] : objects_)
    if (!o->transform_.parent_) roots.push_back(o.get());
  for (auto* r : roots) destroyNow(*r);
  if (prefs_) prefs_->flush();
  physics_.reset();
  services_.clear();
  gCurrent = nullptr;
}

World* World::current() {
  return gCurrent;
}

// --- Scenes --------------------------------------------------------------------

int World::addScene(std::string name, SceneSource source) {
  scenes_.push_back({std::move(name), std::move(source)});
  return static_cast<int>(scenes_.size()) - 1;
}

void World::boot(int buildNumber) {
  if (buildNumber < 0 || buildNumber >= sceneCount()) {
    log_.add(LogBuffer::Level::Error,
             "boot: no scene with build number " + std::to_string(buildNumber));
    return;
  }
  phase_ = Phase::Boot;
  activeScene_ = buildNumber;
  loadScene(buildNumber);
}

void World::requestSceneLoad(int buildNumber) {
  if (buildNumber < 0 || buildNumber >= sceneCount()) {
    log_.add(LogBuffer::Level::Error,
             "scene load ignored: no scene with build number " + std::to_string(buildNumber));
    return;
  }
  pendingLoad_ = buildNumber;
}

const std::string& World::activeSceneName() const {
  static const std::string kNone;
  if (activeScene_ < 0 || activeScene_ >= sceneCount()) return kNone;
  return scenes_[activeScene_].name;
}

void World::loadScene(int buildNumber) {
  ++sceneLoads_;
  beginConstruction();
  if (scenes_[buildNumber].source) scenes_[buildNumber].source(*this);
  endConstruction();
  destroyFlush();
}

void World::sceneLoadFlush() {
  if (pendingLoad_ < 0) return;
  const int n = pendingLoad_;
  pendingLoad_ = -1;
  phase_ = Phase::Load;
  destroyFlush();
  std::vector<SceneObject*> doomed;
  for (auto& [cn, o] : objects_)
    if (!o->transform_.parent_ && !o->survivor_) doomed.push_back(o.get());
  for (auto* o : doomed) destroyNow(*o);
  compactSequences();
  activeScene_ = n;
  loadScene(n);
}

// --- Objects -------------------------------------------------------------------

SceneObject& World::createObject(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> owned(new SceneObject());
  SceneObject& o = *owned;
  o.world_ = this;
  o.name_ = std::move(name);
  o.creationNumber_ = nextCreation_++;
  o.handle_ = handles::acquire(&o);
  o.transform_.object_ = &o;
  if (parent) {
    o.transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o.transform_);
  }
  objects_.emplace(o.creationNumber_, std::move(owned));
  if (!orderDirty_) order_.push_back(&o);
  if (constructing_ > 0) {
    o.building_ = true;
    o.activeInHierarchy_ = false;
    constructed_.push_back(&o);
  } else {
    o.activeInHierarchy_ = o.activeSelf_ && (!parent || parent->activeInHierarchy_);
  }
  return o;
}

void World::beginConstruction() {
  ++constructing_;
}

void World::endConstruction() {
  assert(constructing_ > 0);
  if (--constructing_ > 0) return;
  std::vector<SceneObject*> batch = std::move(constructed_);
  constructed_.clear();
  // Hierarchy flags from each root of the batch down.
  std::function<void(SceneObject&, bool)> settle = [&](SceneObject& o, bool parentActive) {
    o.building_ = false;
    o.activeInHierarchy_ = o.activeSelf_ && parentActive;
    for (Transform* c : o.transform_.children_)
      if (c->object_->building_) settle(*c->object_, o.activeInHierarchy_);
  };
  for (SceneObject* o : batch) {
    if (!o->building_) continue;
    Transform* p = o->transform_.parent_;
    if (p && p->object_->building_) continue;  // reached from its own root
    settle(*o, !p || p->object_->activeInHierarchy_);
  }
  // Created (and enabled) hooks of everything active, in creation order.
  std::sort(batch.begin(), batch.end(), [](const SceneObject* a, const SceneObject* b) {
    return a->creationNumber_ < b->creationNumber_;
  });
  std::vector<Handle> handles;
  handles.reserve(batch.size());
  for (SceneObject* o : batch) handles.push_back(o->handle_);
  for (Handle h : handles) {
    auto* o = static_cast<SceneObject*>(handles::resolve(h));
    if (!o || !o->activeInHierarchy_) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (!c.created_ && o->activeInHierarchy_) createComponent(c);
    }
  }
}

SceneObject* World::instantiate(const Template& t, Vec3 position, Quat rotation) {
  beginConstruction();
  SceneObject& root = t.build(*this);
  root.transform_.setParent(nullptr, false);
  root.transform_.setLocalPosition(position);
  root.transform_.setLocalRotation(rotation);
  endConstruction();
  return &root;
}

SceneObject* World::find(std::string_view name) const {
  for (SceneObject* o : order())
    if (o->activeInHierarchy_ && o->name_ == name) return o;
  return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (SceneObject* o : order())
    if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o);
  if (out.empty() && !tags_.count(std::string(tag)))
    const_cast<LogBuffer&>(log_).add(
        LogBuffer::Level::Warning,
        "find all with tag: undeclared tag \"" + std::string(tag) + "\"");
  return out;
}

std::vector<SceneObject*> World::objects() const {
  return order();
}

const std::vector<SceneObject*>& World::order() const {
  if (orderDirty_) {
    order_.clear();
    order_.reserve(objects_.size());
    for (const auto& [cn, o] : objects_) order_.push_back(o.get());
    orderDirty_ = false;
  }
  return order_;
}

void World::markSurvivor(SceneObject& root) {
  if (root.transform_.parent_) {
    log_.add(LogBuffer::Level::Warning,
             "survive scene loads: \"" + root.name_ + "\" is not a root object; ignored");
    return;
  }
  root.survivor_ = true;
}

void World::destroy(SceneObject& o, float delaySeconds) {
  if (delaySeconds > 0.0f) {
    timedDestroys_.push_back({o.handle_, T_ + toUnits(delaySeconds)});
    return;
  }
  if (o.pendingDestroy_) return;
  markPending(o);
  destroyQueue_.push_back(o.handle_);
}

void World::destroy(Component& c) {
  if (c.pendingDestroy_) return;
  c.pendingDestroy_ = true;
  componentDestroyQueue_.push_back(c.handle_);
}

void World::markPending(SceneObject& o) {
  o.pendingDestroy_ = true;
  for (auto& c : o.components_) c->pendingDestroy_ = true;
  for (Transform* ch : o.transform_.children_) markPending(*ch->object_);
}

// --- Activation ------------------------------------------------------------------

template <class F>
void World::callHook(Component& c, const char* hook, F&& f) {
  if (hookLogging_)
    hookEvents_.push_back({hook, c.object_->creationNumber_, c.attachIndex_, frame_, phase_});
  f();
}

void World::createComponent(Component& c) {
  c.created_ = true;
  // Eligible from the moment its object is active: queued before any nested activation.
  if (c.enabled_ && c.object_->activeInHierarchy_) queueStart(c);
  callHook(c, "created", [&] { c.onCreated(); });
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
  if (c.started_ || c.queuedForStart_) return;
  c.queuedForStart_ = true;
  startQueue_.push_back(c.handle_);
}

void World::setActive(SceneObject& o, bool on) {
  if (on) o.shownNumber_ = ++showCalls_;
  if (o.activeSelf_ == on) return;
  o.activeSelf_ = on;
  if (o.building_) return;
  const Transform* p = o.transform_.parent_;
  const bool now = on && (!p || p->object_->activeInHierarchy_);
  if (now == o.activeInHierarchy_) return;
  if (now)
    activateSubtree(o);
  else
    deactivateSubtree(o);
}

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
  std::unordered_set<const SceneObject*> set(nodes.begin(), nodes.end());
  for (auto& e : sequences_)
    if (e->alive && set.count(e->ownerObject)) stopEntry(*e);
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
  o.components_.push_back(std::move(owned));
  if (physics_) physics_->componentAdded(c);
  if (auto* a = dynamic_cast<Animator*>(&c)) animators_.push_back(a->handle());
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

// --- Destroy -----------------------------------------------------------------------

void World::destroyNow(SceneObject& root) {
  std::vector<SceneObject*> post;  // children before parents
  std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    for (Transform* c : o.transform_.children_) collect(*c->object_);
    post.push_back(&o);
  };
  collect(root);
  phase_ = phase_ == Phase::Load ? Phase::Load : Phase::Destroy;
  for (SceneObject* o : post)
    for (auto c = o->components_.rbegin(); c != o->components_.rend(); ++c) becameIneligible(**c);
  std::unordered_set<const SceneObject*> set(post.begin(), post.end());
  for (auto& e : sequences_)
    if (e->alive && set.count(e->ownerObject)) stopEntry(*e);
  for (auto& call : calls_)
    if (call->alive) {
      auto* c = static_cast<Component*>(handles::resolve(call->owner));
      if (c && set.count(c->object_)) call->alive = false;
    }
  if (physics_)
    for (SceneObject* o : post)
      for (auto& c : o->components_) physics_->componentRemoved(*c);
  for (SceneObject* o : post)
    for (auto c = o->components_.rbegin(); c != o->components_.rend(); ++c)
      if ((*c)->created_) {
        Component& comp = **c;
        callHook(comp, "destroyed", [&] { comp.onDestroyed(); });
      }
  if (Transform* p = root.transform_.parent_) {
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform_), siblings.end());
    root.transform_.parent_ = nullptr;
  }
  for (SceneObject* o : post) {
    for (auto& c : o->components_) handles::release(c->handle_);
    handles::release(o->handle_);
    o->transform_.children_.clear();
    objects_.erase(o->creationNumber_);
    orderDirty_ = true;
  }
}

void World::destroyComponentNow(Component& c) {
  SceneObject& o = *c.object_;
  becameIneligible(c);
  for (auto& e : sequences_)
    if (e->alive && e->owner == c.handle_) stopEntry(*e);
  for (auto& call : calls_)
    if (call->owner == c.handle_) call->alive = false;
  if (physics_) physics_->componentRemoved(c);
  if (c.created_) callHook(c, "destroyed", [&] { c.onDestroyed(); });
  handles::release(c.handle_);
  auto& list = o.components_;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }),
             list.end());
}

void World::destroyFlush() {
  const Phase saved = phase_;
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (Handle h : objs)
      if (auto* o = static_cast<SceneObject*>(handles::resolve(h))) destroyNow(*o);
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Handle h : comps)
      if (auto* c = static_cast<Component*>(handles::resolve(h))) destroyComponentNow(*c);
  }
  phase_ = saved;
  calls_.erase(
      std::remove_if(calls_.begin(), calls_.end(), [](const auto& c) { return !c->alive; }),
      calls_.end());
}

// --- Sequences -------------------------------------------------------------------

SequenceId World::startSequence(Component& owner, Sequence s, std::string_view name) {
  if (!owner.object_->activeInHierarchy_) {
    log_.add(LogBuffer::Level::Warning,
             "timed sequence refused: \"" + owner.object_->name_ + "\" is inactive");
    return {};
  }
  auto entry = std::make_unique<SeqEntry>();
  entry->owner = owner.handle_;
  entry->ownerObject = owner.object_;
  entry->handle = s.release();
  entry->id = nextSequenceId_++;
  entry->name = std::string(name);
  SeqEntry& e = *entry;
  sequences_.push_back(std::move(entry));
  resumeSequence(e);
  return {e.id};
}

void World::stopEntry(SeqEntry& e) {
  e.alive = false;
  // A running sequence is freed when it next suspends (resumeSequence sees it dead).
  if (!e.running && e.handle) {
    e.handle.destroy();
    e.handle = {};
  }
}

void World::resumeSequence(SeqEntry& e) {
  e.running = true;
  e.handle.resume();
  e.running = false;
  if (!e.alive || e.handle.done()) {
    e.alive = false;
    e.handle.destroy();
    e.handle = {};
    return;
  }
  finishWait(e);
}

void World::finishWait(SeqEntry& e) {
  e.wait = e.handle.promise().wait;
  e.waitSeq = ++waitCounter_;
  e.waitFrame = frame_;
  e.waitT = T_;
  e.waitU = U_;
  e.waitStep = F_ / options_.physicsStep;
}

void World::stopSequence(Component& owner, std::string_view name) {
  for (auto& e : sequences_)
    if (e->alive && e->owner == owner.handle_ && e->name == name) {
      stopEntry(*e);
      return;
    }
}

void World::stopSequence(Component& owner, SequenceId id) {
  for (auto& e : sequences_)
    if (e->alive && e->owner == owner.handle_ && e->id == id.value) stopEntry(*e);
}

void World::stopAllSequences(Component& owner) {
  for (auto& e : sequences_)
    if (e->alive && e->owner == owner.handle_) stopEntry(*e);
}

int World::liveSequenceCount() const {
  int n = 0;
  for (const auto& e : sequences_) n += e->alive ? 1 : 0;
  return n;
}

void World::compactSequences() {
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                  [](const auto& e) { return !e->alive && !e->running; }),
                   sequences_.end());
}

void World::sequencePass() {
  phase_ = Phase::Sequences;
  std::vector<SeqEntry*> due;
  for (auto& e : sequences_) {
    if (!e->alive || e->running || e->waitFrame >= frame_) continue;
    switch (e->wait.kind) {
      case WaitKind::NextFrame:
        due.push_back(e.get());
        break;
      case WaitKind::Scaled:
        if (T_ >= e->waitT + e->wait.duration) due.push_back(e.get());
        break;
      case WaitKind::Unscaled:
        if (U_ >= e->waitU + e->wait.duration) due.push_back(e.get());
        break;
      case WaitKind::PhysicsStep:
        break;
    }
  }
  std::sort(due.begin(), due.end(),
            [](const SeqEntry* a, const SeqEntry* b) { return a->waitSeq < b->waitSeq; });
  for (SeqEntry* e : due)
    if (e->alive && !e->running) resumeSequence(*e);
  compactSequences();
}

// --- Delayed calls -----------------------------------------------------------------

void World::callLater(Component& owner, std::string_view op, float seconds, float repeat) {
  const OperationDesc* desc = owner.componentType().operation(op);
  if (!desc || desc->arg != ArgKind::None) {
    log_.add(LogBuffer::Level::Warning, "delayed call: " + owner.componentType().name +
                                            " has no operation \"" + std::string(op) +
                                            "\" without arguments; nothing scheduled");
    return;
  }
  if (repeat < 0.0f)
    log_.add(LogBuffer::Level::Warning,
             "delayed call \"" + std::string(op) + "\": negative repeat period; not repeating");
  auto e = std::make_unique<CallEntry>();
  e->owner = owner.handle_;
  e->op = desc;
  e->due = T_ + toUnits(std::max(0.0f, seconds));
  e->period = repeat > 0.0f ? toUnits(repeat) : 0;
  e->order = ++callCounter_;
  calls_.push_back(std::move(e));
}

void World::cancelCalls(Component& owner, std::string_view op) {
  for (auto& c : calls_)
    if (c->alive && c->owner == owner.handle_ && (op.empty() || c->op->name == op))
      c->alive = false;
}

bool World::isCallPending(const Component& owner, std::string_view op) const {
  for (const auto& c : calls_)
    if (c->alive && c->owner == owner.handle_ && (op.empty() || c->op->name == op)) return true;
  return false;
}

void World::delayedCallPass() {
  phase_ = Phase::DelayedCalls;
  std::vector<CallEntry*> due;
  for (auto& c : calls_)
    if (c->alive && c->due <= T_) due.push_back(c.get());
  std::sort(due.begin(), due.end(), [](const CallEntry* a, const CallEntry* b) {
    return a->due != b->due ? a->due < b->due : a->order < b->order;
  });
  for (CallEntry* c : due) {
    if (!c->alive) continue;
    auto* comp = static_cast<Component*>(handles::resolve(c->owner));
    if (!comp) {
      c->alive = false;
      continue;
    }
    if (c->period > 0) {
      while (c->due <= T_) c->due += c->period;
    } else {
      c->alive = false;
    }
    const OperationDesc* op = c->op;
    op->call(*comp, {});
  }
  calls_.erase(
      std::remove_if(calls_.begin(), calls_.end(), [](const auto& c) { return !c->alive; }),
      calls_.end());
  // Timed destroys that fell due become ordinary pending destroys.
  std::vector<TimedDestroy> keep;
  for (const auto& td : timedDestroys_) {
    if (td.due <= T_) {
      if (auto* o = static_cast<SceneObject*>(handles::resolve(td.object))) destroy(*o);
    } else {
      keep.push_back(td);
    }
  }
  timedDestroys_ = std::move(keep);
}

// --- The tick ------------------------------------------------------------------------

void World::setTimeScale(float s) {
  if (!(s >= 0.0f)) {
    log_.add(LogBuffer::Level::Warning, "time scale: negative value refused");
    return;
  }
  timeScale_ = std::min(s, 100.0f);
}

float World::deltaTime() const {
  return static_cast<float>(toSeconds(inPhysics_ ? options_.physicsStep : d_));
}

float World::randomRange(float min, float max) {
  if (max < min) std::swap(min, max);
  std::uniform_real_distribution<float> dist(min, std::nextafter(max, max + 1.0f));
  return std::min(dist(random_), max);
}

void World::setPrefs(std::unique_ptr<PrefsStore> p) {
  prefs_ = std::move(p);
}

void World::setPhysics(std::unique_ptr<PhysicsBackend> p) {
  physics_ = std::move(p);
  if (!physics_) return;
  for (auto& [cn, o] : objects_)
    for (auto& c : o->components_) physics_->componentAdded(*c);
}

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
  while (F_ + options_.physicsStep <= T_) {
    startFlush();
    F_ += options_.physicsStep;
    inPhysics_ = true;
    phase_ = Phase::Physics;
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
    const std::int64_t stepNow = F_ / options_.physicsStep;
    std::vector<SeqEntry*> due;
    for (auto& e : sequences_)
      if (e->alive && !e->running && e->wait.kind == WaitKind::PhysicsStep && e->waitStep < stepNow)
        due.push_back(e.get());
    std::sort(due.begin(), due.end(),
              [](const SeqEntry* a, const SeqEntry* b) { return a->waitSeq < b->waitSeq; });
    for (SeqEntry* e : due)
      if (e->alive && !e->running) resumeSequence(*e);
    inPhysics_ = false;
    ++stepsLastTick_;
  }
}

void World::deliverContacts(std::vector<ContactEvent> events) {
  struct Delivery {
    int kind;
    std::uint64_t receiver;
    std::uint64_t other;
    std::size_t order;
    SceneObject* object;
    Collider* otherCollider;
    Collision collision;
  };
  std::vector<Delivery> list;
  std::size_t order = 0;
  auto add = [&](const ContactEvent& e, Collider* self, Collider* other, Vec3 normal) {
    Collision col{other, e.point, normal, e.relativeSpeed};
    SceneObject* own = &self->object();
    list.push_back({static_cast<int>(e.kind), own->creationNumber_, other->object().creationNumber_,
                    order++, own, other, col});
    // The solid colliders of a compound body speak for the body; a trigger on a child (a
    // sensor, a tool's working volume) is no part of it and is heard on its own object only,
    // so a machine in a zone counts once however many sensors it carries.
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->object() != own && !self->isTrigger())
      list.push_back({static_cast<int>(e.kind), rb->object().creationNumber_,
                      other->object().creationNumber_, order++, &rb->object(), other, col});
  };
  for (const auto& e : events) {
    add(e, e.a, e.b, e.normal);
    add(e, e.b, e.a, -e.normal);
  }
  std::sort(list.begin(), list.end(), [](const Delivery& x, const Delivery& y) {
    if (x.kind != y.kind) return x.kind < y.kind;
    if (x.receiver != y.receiver) return x.receiver < y.receiver;
    if (x.other != y.other) return x.other < y.other;
    return x.order < y.order;
  });
  const Phase saved = phase_;
  phase_ = Phase::Contacts;
  for (auto& d : list) {
    if (!d.object->activeInHierarchy_) continue;
    for (std::size_t i = 0; i < d.object->components_.size(); ++i) {
      if (!d.object->activeInHierarchy_) break;
      Component& c = *d.object->components_[i];
      switch (static_cast<ContactEvent::Kind>(d.kind)) {
        case ContactEvent::Kind::Enter:
          callHook(c, "triggerEnter", [&] { c.onTriggerEnter(*d.otherCollider); });
          break;
        case ContactEvent::Kind::Stay:
          callHook(c, "triggerStay", [&] { c.onTriggerStay(*d.otherCollider); });
          break;
        case ContactEvent::Kind::Leave:
          callHook(c, "triggerLeave", [&] { c.onTriggerLeave(*d.otherCollider); });
          break;
        case ContactEvent::Kind::CollisionBegin:
          callHook(c, "collisionBegin", [&] { c.onCollisionBegin(d.collision); });
          break;
      }
    }
  }
  phase_ = saved;
}

void World::frameStep() {
  phase_ = Phase::Frame;
  for (Component* c : snapshot())
    if (c->eligible_) callHook(*c, "frame", [&] { c->onFrame(); });
}

void World::lateStep() {
  phase_ = Phase::Late;
  for (Component* c : snapshot())
    if (c->eligible_) callHook(*c, "late", [&] { c->onLateFrame(); });
}

void World::tick(int n) {
  for (int i = 0; i < n; ++i) runTick(options_.fixedFrame);
}

void World::tickWith(TimeUnits rawDelta) {
  runTick(std::max<TimeUnits>(0, rawDelta));
}

void World::runStages(const std::vector<std::function<void()>>& stages) {
  // By index, on copies: a stage that adds stages must not pull the list from under us.
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const std::function<void()> stage = stages[i];
    stage();
  }
}

void World::heldTick() {
  ++frame_;
  u_ = d_ = 0;
  stepsLastTick_ = 0;
  physicsSecondsLastTick_ = 0.0;
  runStages(heldStages_);
  prefs_->flush();
  runStages(endStages_);
}

void World::runTick(TimeUnits raw) {
  // What the player gives this tick: a recorder notes it, a replay replaces it.
  if (inputTap_) inputTap_->beginTick(raw, service<InputState>());
  D_ += raw;
  if (held_) return heldTick();
  // T0: clocks. The time scale is sampled once, here.
  if (pendingStep_ > 0) {
    options_.physicsStep = pendingStep_;
    pendingStep_ = 0;
  }
  u_ = raw;
  U_ += raw;
  const TimeUnits capped = std::min(raw, options_.maxFrame);
  d_ = static_cast<TimeUnits>(std::llround(static_cast<double>(capped) * timeScale_));
  T_ += d_;
  ++frame_;
  stepsLastTick_ = 0;
  audio_->advance(U_);

  startFlush();  // T1
  {              // T2; its wall time is for the window's debug overlay only
    const auto started = std::chrono::steady_clock::now();
    physicsLoop();
    physicsSecondsLastTick_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  startFlush();           // T3
  phase_ = Phase::Input;  // T4
  runStages(inputStages_);
  frameStep();                // T5
  sequencePass();             // T6
  delayedCallPass();          // T7
  phase_ = Phase::Animation;  // T8
  animationPass(false, static_cast<float>(toSeconds(d_)));
  startFlush();    // T9
  lateStep();      // T10
  destroyFlush();  // T11
  prefs_->flush();
  runStages(endStages_);  // T12
  sceneLoadFlush();       // T13
}

}  // namespace quarry
