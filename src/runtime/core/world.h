// SPDX-License-Identifier: MIT
#pragma once
// The run's object world: the object table, scenes and build order, the clocks, destroys
// and scene loads, and the tick that drives every stage in the documented order
// (engine-semantics.md, section 3). Its parts live in files of their own: activation and
// the start queue (world_activation.cpp), the delivery of contact events to components
// (world_contacts.cpp), and the timed sequences and delayed calls (scheduler.h).

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/engine.h"
#include "runtime/core/log_buffer.h"
#include "runtime/core/scheduler.h"

namespace quarry {

class PhysicsBackend;
class PrefsStore;
class AudioState;
class InputTap;

/// A blueprint that builds an object tree (scene files provide them; tests may too).
struct Template {
  std::string name;
  /// Creates the tree's objects (no hooks run yet) and returns its root.
  std::function<SceneObject&(World&)> build;
};

/// Builds the objects of one scene (no hooks run yet).
using SceneSource = std::function<void(World&)>;

/// The stages of a tick, in their order (T0..T13 of the runtime contract), and where we
/// are in it; the hook log records it.
enum class Stage : std::uint8_t {
  Boot,          ///< before the first tick: the boot scene being built
  Clocks,        ///< T0: the clocks advance, the time scale is sampled
  StartFlush,    ///< T1, T3, T9 and before each physics step: started hooks
  Physics,       ///< T2: physics-step hooks, physics animation, the simulation
  Contacts,      ///< T2: trigger and collision hooks of the step
  Input,         ///< T4: pointer and UI dispatch, the ad networks' pass
  Frame,         ///< T5: frame hooks
  Sequences,     ///< T6: timed sequences
  DelayedCalls,  ///< T7: delayed calls, then timed destroys that fell due
  Animation,     ///< T8: animators in normal and unscaled modes
  Late,          ///< T10: late hooks (cameras)
  Destroy,       ///< T11: pending destroys
  EndOfFrame,    ///< T12: presentation, the preference store
  Load           ///< T13: a pending scene load
};

/// One recorded hook call (optional, for tests of exact orders).
struct HookEvent {
  std::string hook;
  std::uint64_t object = 0;  ///< creation number
  int component = 0;         ///< attachment index
  std::int64_t frame = 0;
  Stage stage = Stage::Boot;
};

struct ContactEvent {
  enum class Kind : std::uint8_t { Enter = 0, Stay = 1, Leave = 2, CollisionBegin = 3 };
  Kind kind = Kind::Enter;
  Collider* a = nullptr;
  Collider* b = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  ///< from b towards a
  float relativeSpeed = 0.0f;
};

class World {
 public:
  struct Options {
    bool fixedClock = true;          ///< tests and headless runs: 1/60 s frames
    TimeUnits fixedFrame = 50'000;   ///< 1/60 s
    TimeUnits physicsStep = 60'000;  ///< 0.02 s
    TimeUnits maxFrame = 1'000'000;  ///< 1/3 s cap on the raw delta
    std::uint32_t randomSeed = 12345;
    bool verboseLog = false;
    bool quietLog = false;  ///< keep warnings and errors off stderr too
  };

  World();
  explicit World(Options options);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world of the running application (there is at most one at a time).
  static World* current();

  // --- Scenes ------------------------------------------------------------------
  /// Appends a scene to the build order; its build number is its position.
  int addScene(std::string name, SceneSource source);
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  /// Loads build number 0 (or `buildNumber`) before the first tick.
  void boot(int buildNumber = 0);
  void requestSceneLoad(int buildNumber);
  int activeSceneBuildNumber() const { return activeScene_; }
  /// Scene loads so far (the boot's included): tells a reload of the same scene apart.
  std::uint64_t sceneLoads() const { return sceneLoads_; }
  const std::string& activeSceneName() const;

  // --- Objects -----------------------------------------------------------------
  /// A new object (registered, findable). Hooks wait until construction ends: call
  /// inside a scene source, a template's build, or between begin/endConstruction.
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  void beginConstruction();
  /// Runs the created hooks of everything built since beginConstruction.
  void endConstruction();
  SceneObject* instantiate(const Template& t, Vec3 position, Quat rotation);
  SceneObject* find(std::string_view name) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  void destroy(SceneObject& o, float delaySeconds = 0.0f);
  void destroy(Component& c);
  void markSurvivor(SceneObject& root);
  /// Every live object in creation order (pending destroys included).
  std::vector<SceneObject*> objects() const;
  /// The same without a copy, for a pass that creates and destroys nothing while it goes
  /// through them (drawing): the list changes with the next creation or destroy.
  const std::vector<SceneObject*>& objectsInOrder() const { return order(); }
  std::size_t objectCount() const { return objects_.size(); }
  void declareTag(std::string tag) { tags_.insert(std::move(tag)); }

  // --- The tick --------------------------------------------------------------
  /// Runs `n` frames on the fixed clock.
  void tick(int n = 1);
  /// Runs one frame with a measured raw delta (the window's clock).
  void tickWith(TimeUnits rawDelta);
  std::int64_t frame() const { return clocks_.frame; }
  TimeUnits gameTime() const { return clocks_.gameTime; }
  TimeUnits fixedTime() const { return clocks_.fixedTime; }
  TimeUnits unscaledTime() const { return clocks_.unscaledTime; }
  /// The device's clock since boot: it runs on while the game is held (below).
  TimeUnits deviceTime() const { return deviceTime_; }
  int physicsStepsLastTick() const { return stepsLastTick_; }
  /// Wall-clock seconds the last tick spent in its physics loop (display only, never game logic).
  double physicsSecondsLastTick() const { return physicsSecondsLastTick_; }
  Stage stage() const { return stage_; }
  bool inPhysics() const { return inPhysics_; }
  TimeUnits physicsStepUnits() const { return options_.physicsStep; }
  void setPhysicsStep(TimeUnits h) { pendingStep_ = h; }

  float timeScale() const { return timeScale_; }
  void setTimeScale(float s);
  float deltaTime() const;
  float unscaledDeltaTime() const { return static_cast<float>(toSeconds(clocks_.unscaledDelta)); }
  double now() const { return toSeconds(inPhysics_ ? clocks_.fixedTime : clocks_.gameTime); }

  // --- Sequences and delayed calls (used by Component) -------------------------
  SequenceId startSequence(Component& owner, Sequence s, std::string_view name);
  void stopSequence(Component& owner, std::string_view name);
  void stopSequence(Component& owner, SequenceId id);
  void stopAllSequences(Component& owner);
  int liveSequenceCount() const;
  void callLater(Component& owner, std::string_view op, float seconds, float repeat);
  void cancelCalls(Component& owner, std::string_view op);
  bool isCallPending(const Component& owner, std::string_view op) const;

  // --- Activation (used by SceneObject and Component) --------------------------
  void setActive(SceneObject& o, bool on);
  void setEnabled(Component& c, bool on);
  Component& attach(SceneObject& o, std::unique_ptr<Component> c);
  void reparented(SceneObject& o);

  // --- Services --------------------------------------------------------------
  LogBuffer& log() { return log_; }
  float randomRange(float min, float max);
  std::uint32_t randomSeed() const { return options_.randomSeed; }
  /// Restarts the random source from `seed` (a replay, before its boot).
  void setRandomSeed(std::uint32_t seed) {
    options_.randomSeed = seed;
    random_.seed(seed);
  }
  /// Whether anything shows this world (a window, a page, a render of its sound heard from
  /// the camera): a headless run says no, and what only places the picture (the cameras)
  /// is left undone.
  bool drawn() const { return drawn_; }
  void setDrawn(bool on) { drawn_ = on; }
  int qualityLevel() const { return quality_; }
  void setQualityLevel(int q) { quality_ = q; }
  PrefsStore& prefs() { return *prefs_; }
  void setPrefs(std::unique_ptr<PrefsStore> p);
  AudioState& audio() { return *audio_; }
  PhysicsBackend* physics() { return physics_.get(); }
  void setPhysics(std::unique_ptr<PhysicsBackend> p);
  /// Work of the input stage (pointer and UI dispatch); the UI system registers itself here.
  void addInputStage(std::function<void()> stage) { inputStages_.push_back(std::move(stage)); }
  /// Work at the end of every frame, after the destroy flush (presentation, prefs).
  void addEndOfFrameStage(std::function<void()> stage) { endStages_.push_back(std::move(stage)); }

  // --- Held behind the device's own screen ---------------------------------------
  /// While held (a full-screen ad covers the game, as a phone holds an app behind one),
  /// a tick only advances the device clock and runs the held stages and the end-of-frame
  /// stage: the game's clocks, physics, input, frame steps, sequences, delayed calls,
  /// animation and late steps stand still, and the time scale stays what the game set.
  /// A hold set during a tick starts with the next one; a tick after the release runs whole.
  void setHeld(bool held) { held_ = held; }
  bool held() const { return held_; }
  /// Work of a held tick (what runs on the device clock: the ad networks' timers).
  void addHeldStage(std::function<void()> stage) { heldStages_.push_back(std::move(stage)); }
  /// Something the run owns beside the world (UI state, ad networks, OS services).
  /// Made on first use; found again by the type's slot (per-frame paths ask for services).
  template <class T>
  T& service() {
    const std::size_t k = serviceSlot<T>();
    if (k < serviceSlots_.size() && serviceSlots_[k])
      return static_cast<Holder<T>*>(serviceSlots_[k])->value;
    auto h = std::make_unique<Holder<T>>();
    T& ref = h->value;
    if (k >= serviceSlots_.size()) serviceSlots_.resize(k + 1, nullptr);
    serviceSlots_[k] = h.get();
    services_.push_back(std::move(h));
    return ref;
  }
  /// A recorder or a replay at the player's input (nullptr: none); the world does not own it.
  void setInputTap(InputTap* tap) { inputTap_ = tap; }
  InputTap* inputTap() const { return inputTap_; }
  bool quitRequested() const { return quit_; }
  void requestQuit() { quit_ = true; }

  // --- Test harness ------------------------------------------------------------
  void setHookLogging(bool on) { hookLogging_ = on; }
  const std::vector<HookEvent>& hookEvents() const { return hookEvents_; }
  void clearHookEvents() { hookEvents_.clear(); }
  /// Delivers contact events as the physics loop does (physics backends call this).
  void deliverContacts(const std::vector<ContactEvent>& events);

 private:
  struct Scene {
    std::string name;
    SceneSource source;
  };
  struct TimedDestroy {
    Handle object;
    TimeUnits due;
  };
  /// One contact event for one receiving object, in delivery order.
  struct ContactDelivery {
    int kind;
    std::uint64_t receiver;
    std::uint64_t other;
    std::size_t order;
    SceneObject* object;
    Collider* otherCollider;
    Collision collision;
  };
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder : HolderBase {
    T value;
  };
  /// A number for each service type, the same in every world of the process.
  static std::size_t nextServiceSlot();
  template <class T>
  static std::size_t serviceSlot() {
    static const std::size_t k = nextServiceSlot();
    return k;
  }

  void runTick(TimeUnits rawDelta);
  void advanceClocks(TimeUnits rawDelta);
  void inputStage();
  void endOfFrameStage();
  void heldTick();
  /// Runs stages in order; a stage may add stages (a service made on first use).
  static void runStages(const std::vector<std::function<void()>>& stages);
  void startFlush();
  void physicsLoop();
  void frameStep();
  void lateStep();
  void sequencePass();
  void delayedCallPass();
  void animationPass(bool physicsMode, float dt);
  void destroyFlush();
  void sceneLoadFlush();
  void loadScene(int buildNumber);

  void activateSubtree(SceneObject& o);
  void deactivateSubtree(SceneObject& o);
  void becameEligible(Component& c);
  void becameIneligible(Component& c);
  void createComponent(Component& c);
  void queueStart(Component& c);
  void destroyNow(SceneObject& o);
  void destroyComponentNow(Component& c);
  void markPending(SceneObject& o);
  void timedDestroyPass();
  /// Calls a hook of `c` (`f`), noting it in the hook log when that is on.
  template <class F>
  void callHook(Component& c, const char* hook, F&& f) {
    if (hookLogging_)
      hookEvents_.push_back(
          {hook, c.object_->creationNumber_, c.attachIndex_, clocks_.frame, stage_});
    f();
  }
  /// Started and eligible components in creation order (cached until that set changes).
  const std::vector<Component*>& snapshot();
  /// The snapshot's components that have step `step` (0 physics, 1 frame, 2 late): those
  /// whose type left the step at its default drop out once it has run.
  const std::vector<Component*>& stepList(int step);
  /// Runs step `step` over its list (rule 2.6: ineligible ones are skipped at their turn).
  template <class Hook>
  void runStep(int step, const char* hook, std::uint8_t noneBit, Hook&& run);
  /// Live objects in creation order (rebuilt after destroys).
  const std::vector<SceneObject*>& order() const;
  void changed() { ++eligibility_; }
  static constexpr std::uint8_t kNoSteps =
      Component::kNoFrameStep | Component::kNoLateStep | Component::kNoPhysicsStep;

  Options options_;
  std::vector<Scene> scenes_;
  int activeScene_ = -1;
  int pendingLoad_ = -1;
  std::uint64_t sceneLoads_ = 0;

  std::map<std::uint64_t, std::unique_ptr<SceneObject>> objects_;
  mutable std::vector<SceneObject*> order_;          ///< objects_ in order, nullptr: destroyed
  mutable std::vector<std::uint64_t> orderNumbers_;  ///< their creation numbers, rising
  mutable bool orderHoles_ = false;
  // Every component that may have a step, in the snapshot's order (its object's creation,
  // then attachment); nullptr: destroyed. Those found to have none leave at the next snapshot.
  std::vector<Component*> steppers_;
  std::vector<std::uint64_t> stepperNumbers_;  ///< their objects' creation numbers, rising
  /// Leaves holes where the components of `o` (all, or only `only`) are in steppers_.
  void dropSteppers(const SceneObject& o, const Component* only = nullptr);
  std::vector<Component*> snapshot_;
  std::uint64_t eligibility_ = 1, snapshotOf_ = 0;
  std::vector<Component*> stepLists_[3];
  std::uint64_t stepListsOf_ = 0;  ///< the snapshot the lists were made from (0: remake)
  std::uint64_t nextCreation_ = 1;
  std::uint64_t showCalls_ = 0;  ///< setActive(true) calls so far (SceneObject::shownNumber)
  int constructing_ = 0;
  std::vector<SceneObject*> constructed_;
  std::unordered_set<std::string> tags_;

  std::vector<Handle> startQueue_;
  std::vector<Handle> animators_;
  std::vector<Handle> destroyQueue_;  // objects
  std::vector<Handle> componentDestroyQueue_;
  std::vector<TimedDestroy> timedDestroys_;

  Clocks clocks_;
  Scheduler scheduler_{clocks_};
  int stepsLastTick_ = 0;
  double physicsSecondsLastTick_ = 0.0;
  float timeScale_ = 1.0f;
  TimeUnits pendingStep_ = 0;
  Stage stage_ = Stage::Boot;
  bool inPhysics_ = false;
  bool quit_ = false;
  bool held_ = false;
  TimeUnits deviceTime_ = 0;

  LogBuffer log_;
  std::mt19937 random_;
  int quality_ = 6;
  bool drawn_ = true;
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<AudioState> audio_;
  std::unique_ptr<PhysicsBackend> physics_;
  std::vector<std::function<void()>> inputStages_;
  std::vector<std::function<void()>> endStages_;
  std::vector<std::function<void()>> heldStages_;
  std::vector<std::unique_ptr<HolderBase>> services_;  ///< in the order they were made
  std::vector<HolderBase*> serviceSlots_;              ///< by serviceSlot<T>()
  std::vector<ContactEvent> contactEvents_;            ///< the physics step's, kept for their room
  std::vector<ContactDelivery> deliveries_;
  InputTap* inputTap_ = nullptr;

  bool hookLogging_ = false;
  std::vector<HookEvent> hookEvents_;
};

/// The physics world behind Rigidbody and Collider (runtime/physics implements it).
class PhysicsBackend {
 public:
  virtual ~PhysicsBackend() = default;
  /// A component was attached to an object (any type; keep what concerns you).
  virtual void componentAdded(Component& c) = 0;
  /// The component is about to be freed: forget it without sending any event.
  virtual void componentRemoved(Component& c) = 0;
  /// Advances the simulation by `h` seconds and reports this step's contact events.
  virtual void step(float h, std::vector<ContactEvent>& events) = 0;
};

}  // namespace quarry
