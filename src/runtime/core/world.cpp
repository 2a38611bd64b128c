// SPDX-License-Identifier: MIT
// The world's own part: the object table (creation, construction, finding, destroys),
// scenes and their loads, services, and the tick that runs every stage in order. The
// passes over components: world_passes.cpp; activation: world_activation.cpp; contact
// delivery: world_contacts.cpp; sequences and delayed calls: scheduler.cpp.

#include "runtime/core/world.h"

#include <algorithm>
#include <atomic>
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
// Set for the whole life of the one running World; the free functions reach it through current().
World* gCurrent = nullptr;
}

World::World() : World(Options{}) {}

World::World(Options options) : options_(options), random_(options.randomSeed) {
  assert(gCurrent == nullptr && "only one World may run at a time");
  gCurrent = this;
  log_.setVerbose(options.verboseLog);
  log_.setQuiet(options.quietLog);
  // Preferences live in memory until setPrefs puts another store in place.
  prefs_ = std::make_unique<PrefsStore>(std::make_unique<MemoryPrefsBackend>());
  audio_ = std::make_unique<AudioState>();
  for (const char* t : {"Untagged", "Player", "MainCamera", "EditorOnly"}) tags_.insert(t);
  clocks_.physicsStep = options_.physicsStep;
  // Every run starts from the game statics' initial values.
  StaticResets::instance().runAll();
}

World::~World() {
  // Sequences first: their frames may refer to components.
  scheduler_.clear();
  // Roots are gathered first because destroyNow erases from objects_; children go with their root.
  std::vector<SceneObject*> roots;
  for (auto& [cn, o] : objects_)
    if (!o->transform_.parent_) roots.push_back(o.get());
  for (auto* r : roots) destroyNow(*r);
  // After the destroyed hooks, so that preferences written in them are flushed too.
  if (prefs_) prefs_->flush();
  physics_.reset();
  serviceSlots_.clear();
  services_.clear();
  gCurrent = nullptr;
}

std::size_t World::nextServiceSlot() {
  // One counter for the whole process, so a slot number is not handed out twice, whichever World
  // uses it.
  static std::atomic<std::size_t> next{0};
  return next++;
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
  stage_ = Stage::Boot;
  // Set before the load, so the scene's source and its created hooks already see the new scene as
  // active.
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
  // The bracket holds back created hooks until the whole scene is built, so a hook can find
  // objects made after its own. The flush at the end carries out destroys those hooks asked for.
  beginConstruction();
  if (scenes_[buildNumber].source) scenes_[buildNumber].source(*this);
  endConstruction();
  destroyFlush();
}

void World::sceneLoadFlush() {
  if (pendingLoad_ < 0) return;
  const int n = pendingLoad_;
  // Cleared before loading, so a request made by a hook of the new scene is kept for the next
  // tick.
  pendingLoad_ = -1;
  stage_ = Stage::Load;
  destroyFlush();
  std::vector<SceneObject*> doomed;
  // Only roots are tested: whatever hangs below a survivor stays with it.
  for (auto& [cn, o] : objects_)
    if (!o->transform_.parent_ && !o->survivor_) doomed.push_back(o.get());
  for (auto* o : doomed) destroyNow(*o);
  scheduler_.compact();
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
  order_.push_back(&o);
  orderNumbers_.push_back(o.creationNumber_);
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
  // Only the outermost end goes on, so a template instantiated while a scene is being built joins
  // the scene's batch.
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
    // An object built under one that existed before takes that parent's current state: below an
    // inactive parent it stays inactive whatever its own flag.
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
    // By index, with the size read anew, because a hook may attach components and move the
    // vector's storage.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      // Both tests are repeated for each component, as the previous hook may have deactivated the
      // object or had this component created already.
      if (!c.created_ && o->activeInHierarchy_) createComponent(c);
    }
  }
}

SceneObject* World::instantiate(const Template& t, Vec3 position, Quat rotation) {
  beginConstruction();
  SceneObject& root = t.build(*this);
  // The pose is set inside the bracket, so created hooks see the final place. The parent goes
  // first, which makes the local position and rotation given next the world ones; the template's
  // scale stays.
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
  // Warned of only when nothing matched: an undeclared tag that an active object carries passes
  // without a word.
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
  if (orderHoles_) {
    // The destroyed left holes (nullptr) in place: close them, keeping the order.
    std::size_t k = 0;
    for (std::size_t i = 0; i < order_.size(); ++i)
      if (order_[i]) {
        order_[k] = order_[i];
        orderNumbers_[k++] = orderNumbers_[i];
      }
    order_.resize(k);
    orderNumbers_.resize(k);
    orderHoles_ = false;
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
    // Held by handle, so an object destroyed earlier by other means is simply dropped when the
    // time comes.
    timedDestroys_.push_back({o.handle_, clocks_.gameTime + toUnits(delaySeconds)});
    return;
  }
  if (o.pendingDestroy_) return;
  // The whole subtree is marked but only its root is queued, since destroyNow takes the children
  // along. Destroying a marked child afterwards without a delay does nothing more.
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

// --- Destroy -----------------------------------------------------------------------

void World::destroyNow(SceneObject& root) {
  std::vector<SceneObject*> post;  // children before parents
  std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    for (Transform* c : o.transform_.children_) collect(*c->object_);
    post.push_back(&o);
  };
  collect(root);
  stage_ = stage_ == Stage::Load ? Stage::Load : Stage::Destroy;
  for (SceneObject* o : post)
    for (auto c = o->components_.rbegin(); c != o->components_.rend(); ++c) becameIneligible(**c);
  const std::unordered_set<const SceneObject*> set(post.begin(), post.end());
  scheduler_.stopOwnedBy(set);
  scheduler_.cancelOwnedBy(set);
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
    dropSteppers(*o);
    handles::release(o->handle_);
    o->transform_.children_.clear();
    // Creation numbers rise along the order: found by halving, left as a hole.
    const auto at =
        std::lower_bound(orderNumbers_.begin(), orderNumbers_.end(), o->creationNumber_);
    if (at != orderNumbers_.end() && *at == o->creationNumber_) {
      order_[static_cast<std::size_t>(at - orderNumbers_.begin())] = nullptr;
      orderHoles_ = true;
    }
    objects_.erase(o->creationNumber_);
  }
}

void World::destroyComponentNow(Component& c) {
  SceneObject& o = *c.object_;
  becameIneligible(c);
  scheduler_.stopAll(c.handle_);
  scheduler_.cancel(c.handle_, {});
  if (physics_) physics_->componentRemoved(c);
  if (c.created_) callHook(c, "destroyed", [&] { c.onDestroyed(); });
  handles::release(c.handle_);
  dropSteppers(o, &c);
  auto& list = o.components_;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }),
             list.end());
}

void World::destroyFlush() {
  const Stage saved = stage_;
  // Repeats because destroyed hooks may queue more; the queues are moved out first so that those
  // additions do not disturb the loop.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    // When both a child and its parent were queued, the one freed along with the other resolves to
    // null here.
    for (Handle h : objs)
      if (auto* o = static_cast<SceneObject*>(handles::resolve(h))) destroyNow(*o);
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Handle h : comps)
      if (auto* c = static_cast<Component*>(handles::resolve(h))) destroyComponentNow(*c);
  }
  // destroyNow changes the stage, so the caller's is put back.
  stage_ = saved;
  scheduler_.dropDeadCalls();
}

// --- Sequences and delayed calls ---------------------------------------------------------

SequenceId World::startSequence(Component& owner, Sequence s, std::string_view name) {
  if (!owner.object_->activeInHierarchy_) {
    log_.add(LogBuffer::Level::Warning,
             "timed sequence refused: \"" + owner.object_->name_ + "\" is inactive");
    return {};
  }
  return scheduler_.start(owner.handle_, owner.object_, std::move(s), name);
}

void World::stopSequence(Component& owner, std::string_view name) {
  scheduler_.stop(owner.handle_, name);
}

void World::stopSequence(Component& owner, SequenceId id) {
  scheduler_.stop(owner.handle_, id);
}

void World::stopAllSequences(Component& owner) {
  scheduler_.stopAll(owner.handle_);
}

int World::liveSequenceCount() const {
  return scheduler_.liveSequences();
}

void World::callLater(Component& owner, std::string_view op, float seconds, float repeat) {
  const OperationDesc* desc = owner.componentType().operation(op);
  // runDueCalls passes an empty argument, so an operation that expects one is refused here.
  if (!desc || desc->arg != ArgKind::None) {
    log_.add(LogBuffer::Level::Warning, "delayed call: " + owner.componentType().name +
                                            " has no operation \"" + std::string(op) +
                                            "\" without arguments; nothing scheduled");
    return;
  }
  if (repeat < 0.0f)
    log_.add(LogBuffer::Level::Warning,
             "delayed call \"" + std::string(op) + "\": negative repeat period; not repeating");
  // A negative delay becomes 0; a positive repeat under half a clock unit rounds to 0 and so runs
  // once.
  scheduler_.callLater(owner.handle_, owner.object_, *desc, toUnits(std::max(0.0f, seconds)),
                       repeat > 0.0f ? toUnits(repeat) : 0);
}

void World::cancelCalls(Component& owner, std::string_view op) {
  scheduler_.cancel(owner.handle_, op);
}

bool World::isCallPending(const Component& owner, std::string_view op) const {
  return scheduler_.pending(owner.handle_, op);
}

void World::timedDestroyPass() {
  // Timed destroys that fell due become ordinary pending destroys.
  std::vector<TimedDestroy> keep;
  for (const auto& td : timedDestroys_) {
    if (td.due <= clocks_.gameTime) {
      if (auto* o = static_cast<SceneObject*>(handles::resolve(td.object))) destroy(*o);
    } else {
      keep.push_back(td);
    }
  }
  timedDestroys_ = std::move(keep);
}

// --- Services and the tick -------------------------------------------------------------

void World::setTimeScale(float s) {
  // Written this way round so that NaN is refused as well.
  if (!(s >= 0.0f)) {
    log_.add(LogBuffer::Level::Warning, "time scale: negative value refused");
    return;
  }
  timeScale_ = std::min(s, 100.0f);
}

float World::deltaTime() const {
  return static_cast<float>(toSeconds(inPhysics_ ? options_.physicsStep : clocks_.frameDelta));
}

float World::randomRange(float min, float max) {
  if (max < min) std::swap(min, max);
  // The distribution leaves out its upper bound, so the bound is moved one float up to make max
  // reachable; the min on the result caps it.
  std::uniform_real_distribution<float> dist(min, std::nextafter(max, max + 1.0f));
  return std::min(dist(random_), max);
}

void World::setPrefs(std::unique_ptr<PrefsStore> p) {
  // A ticking world needs a store here, since endOfFrameStage flushes through it on every tick.
  prefs_ = std::move(p);
}

void World::setPhysics(std::unique_ptr<PhysicsBackend> p) {
  physics_ = std::move(p);
  if (!physics_) return;
  for (auto& [cn, o] : objects_)
    for (auto& c : o->components_) physics_->componentAdded(*c);
}

void World::tick(int n) {
  for (int i = 0; i < n; ++i) runTick(options_.fixedFrame);
}

void World::tickWith(TimeUnits rawDelta) {
  runTick(std::max<TimeUnits>(0, rawDelta));
}

void World::advanceClocks(TimeUnits raw) {
  // A pending step length is taken up here, before the physics loop, not in the middle of one.
  if (pendingStep_ > 0) {
    options_.physicsStep = pendingStep_;
    pendingStep_ = 0;
  }
  clocks_.physicsStep = options_.physicsStep;
  clocks_.unscaledDelta = raw;
  // Real time takes the full delta, while game time gets the capped and scaled one: a raw delta of
  // 500 with a limit of 100 and scale 0.5 adds 500 here and 50 to gameTime.
  clocks_.unscaledTime += raw;
  // The time scale is sampled once, here.
  const TimeUnits capped = std::min(raw, options_.maxFrame);
  clocks_.frameDelta =
      static_cast<TimeUnits>(std::llround(static_cast<double>(capped) * timeScale_));
  clocks_.gameTime += clocks_.frameDelta;
  ++clocks_.frame;
  stepsLastTick_ = 0;
  // Audio follows the unscaled clock, so a time scale of 0 does not stop it.
  audio_->advance(clocks_.unscaledTime);
}

void World::runStages(const std::vector<std::function<void()>>& stages) {
  // A stage may add stages (a service made on first use): call copies, by index.
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const std::function<void()> stage = stages[i];
    stage();
  }
}

void World::inputStage() {
  runStages(inputStages_);
}

void World::endOfFrameStage() {
  prefs_->flush();
  runStages(endStages_);
}

void World::heldTick() {
  // The game's clocks stand still: nothing of it runs; the device's own work does.
  ++clocks_.frame;
  // A pending scene load is not served in a held tick; it waits until the hold ends.
  clocks_.unscaledDelta = clocks_.frameDelta = 0;
  stepsLastTick_ = 0;
  physicsSecondsLastTick_ = 0.0;
  stage_ = Stage::Input;
  runStages(heldStages_);
  stage_ = Stage::EndOfFrame;
  endOfFrameStage();
}

void World::runTick(TimeUnits raw) {
  // What the player gives this tick: a recorder notes it, a replay replaces it.
  if (inputTap_) inputTap_->beginTick(raw, service<InputState>());
  // Counted before the held test, so this clock runs on while the game's stand still.
  deviceTime_ += raw;
  if (held_) return heldTick();
  stage_ = Stage::Clocks;
  advanceClocks(raw);
  stage_ = Stage::StartFlush;
  startFlush();
  {
    // Its wall time is for the window's debug overlay only.
    const auto started = std::chrono::steady_clock::now();
    physicsLoop();
    physicsSecondsLastTick_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  stage_ = Stage::StartFlush;
  startFlush();
  stage_ = Stage::Input;
  inputStage();
  stage_ = Stage::Frame;
  frameStep();
  stage_ = Stage::Sequences;
  // Waits that began in this tick's frame step are not met here, as their frame number equals the
  // current one.
  scheduler_.resumeDue();
  stage_ = Stage::DelayedCalls;
  scheduler_.runDueCalls();
  // Runs ahead of the destroy stage, so objects that fall due here go in the same tick.
  timedDestroyPass();
  stage_ = Stage::Animation;
  animationPass(false, static_cast<float>(toSeconds(clocks_.frameDelta)));
  stage_ = Stage::StartFlush;
  startFlush();
  stage_ = Stage::Late;
  lateStep();
  stage_ = Stage::Destroy;
  // Objects destroyed by the stages above last until here, so pointers to them hold through the
  // late step.
  destroyFlush();
  stage_ = Stage::EndOfFrame;
  endOfFrameStage();
  // Last of all, so no stage runs on a half-replaced scene.
  sceneLoadFlush();  // Stage::Load when a load is pending
}

}  // namespace quarry
