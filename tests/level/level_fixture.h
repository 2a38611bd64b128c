// SPDX-License-Identifier: MIT
#pragma once
// Small gameplay scenes for the level-flow tests: the HUD with every panel UIHandler
// drives, vehicles with their controllers, tagged zones, and a scripted contact source
// that reports trigger and collision events from inside the physics step, the way the
// physics world does.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/ads_manager.h"
#include "level/game_controller.h"
#include "level/game_play.h"
#include "level/ui_handler.h"
#include "platform/minimap.h"
#include "runtime/ads/ads_simulated.h"
#include "runtime/audio/audio_state.h"
#include "runtime/os/os_services.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"
#include "support/world_fixture.h"

namespace quarry::test {

/// Contacts chosen by the test, reported at each physics step: a pair entered with
/// `enter` gets Enter at the next step and Stay at every step after, until `leave`
/// reports Leave; `hit` reports one collision begin at the next step.
class ScriptedContacts : public PhysicsBackend {
 public:
  void enter(Collider& a, Collider& b) { entering_.push_back({&a, &b}); }
  void leave(Collider& a, Collider& b) {
    auto pair = std::make_pair(&a, &b);
    std::erase(inside_, pair);
    std::erase(entering_, pair);
    leaving_.push_back(pair);
  }
  void hit(Collider& a, Collider& b) { hits_.push_back({&a, &b}); }
  bool inside(Collider& a, Collider& b) const {
    return std::find(inside_.begin(), inside_.end(), std::make_pair(&a, &b)) != inside_.end();
  }

  void componentAdded(Component&) override {}
  void componentRemoved(Component& c) override {
    auto involves = [&](const Pair& p) {
      return static_cast<Component*>(p.first) == &c || static_cast<Component*>(p.second) == &c;
    };
    std::erase_if(inside_, involves);
    std::erase_if(entering_, involves);
    std::erase_if(leaving_, involves);
    std::erase_if(hits_, involves);
  }
  void step(float, std::vector<ContactEvent>& events) override {
    for (auto& p : entering_) events.push_back({ContactEvent::Kind::Enter, p.first, p.second});
    for (auto& p : inside_) events.push_back({ContactEvent::Kind::Stay, p.first, p.second});
    for (auto& p : leaving_) events.push_back({ContactEvent::Kind::Leave, p.first, p.second});
    for (auto& p : hits_) events.push_back({ContactEvent::Kind::CollisionBegin, p.first, p.second});
    inside_.insert(inside_.end(), entering_.begin(), entering_.end());
    entering_.clear();
    leaving_.clear();
    hits_.clear();
  }

 private:
  using Pair = std::pair<Collider*, Collider*>;
  std::vector<Pair> inside_, entering_, leaving_, hits_;
};

/// The heads-up display and its panels, as the gameplay scene has them.
struct Hud {
  UIHandler* ui = nullptr;
  SceneObject *excav = nullptr, *damper = nullptr, *loader = nullptr, *complete = nullptr,
              *fail = nullptr, *pause = nullptr, *objective = nullptr, *rateUs = nullptr,
              *timeFail = nullptr, *healthFail = nullptr, *drill = nullptr, *drillImage = nullptr;
  Text *timerVal = nullptr, *statement = nullptr;
  Image *dumperInst = nullptr, *timeFill = nullptr, *healthFill = nullptr, *renchFill = nullptr;
  Image *touch = nullptr, *touch1 = nullptr, *steering = nullptr, *steering1 = nullptr;
  AudioSource *completeSound = nullptr, *failSound = nullptr;

  bool page(int i) const { return fail->transform().child(i).object().activeSelf(); }
  /// The failure panel's page shown: 0 final, 1 skip offer, 2 no video; -1 none or many.
  int failPage() const {
    int shown = -1, count = 0;
    for (int i = 0; i < 3; ++i)
      if (page(i)) shown = i, ++count;
    return count == 1 ? shown : -1;
  }
};

/// A drivable vehicle: rigid body, box collider, driving controller, GameController and
/// its content child 0 (inactive until a pick-up).
struct Vehicle {
  SceneObject* object = nullptr;
  Rigidbody* body = nullptr;
  Collider* collider = nullptr;
  VehicleController* driver = nullptr;
  GameController* controller = nullptr;
  SceneObject* content = nullptr;
};

class LevelTest : public WorldTest {
 protected:
  static constexpr int kGameplay = 2;

  LevelTest() {
    auto backend = std::make_unique<ScriptedContacts>();
    contacts = backend.get();
    world.setPhysics(std::move(backend));
    clip.name = "jingle";
    clip.length = 1.0f;
  }

  ScriptedContacts* contacts = nullptr;
  AudioClip clip;
  Hud hud;
  /// Run by every load of the gameplay scene after the HUD is built.
  std::function<void(World&)> extra;
  /// When false the gameplay scene has no HUD (no UIHandler).
  bool withHud = true;
  /// When false the run has no ads manager: every interstitial request is an error line.
  bool withAds = true;

  /// Sets CurrentLevel, "Levels" and "Sound", and boots the gameplay scene (build 2)
  /// after an empty main menu (0) and level selection (1).
  void bootLevel(int level, int levels, std::function<void(World&)> more = {}) {
    GameConstants::CurrentLevel = level;
    prefs::setInt(keys::kLevels, levels);
    prefs::setFloat(keys::kSound, 1.0f);
    extra = std::move(more);
    world.addScene("MainMenu", [](World&) {});
    world.addScene("LevelSelection", [](World&) {});
    world.addScene("Gameplay", [this](World& w) {
      // Later copies of the ads manager destroy themselves; the first survives loads.
      if (withAds) w.createObject("AdsManager").addComponent<AdsManager>();
      if (withHud) buildHud(w);
      if (extra) extra(w);
    });
    world.boot(kGameplay);
  }

  /// Loads the gameplay scene again for `level` with "Levels" at `levels`; the new scene
  /// is created when this returns and starts at the next tick.
  void reload(int level, int levels) {
    GameConstants::CurrentLevel = level;
    prefs::setInt(keys::kLevels, levels);
    world.requestSceneLoad(kGameplay);
    tick();
  }

  SceneObject& obj(World& w, std::string name, SceneObject* parent = nullptr, bool active = true) {
    SceneObject& o = w.createObject(std::move(name), parent);
    o.setActive(active);
    return o;
  }

  void buildHud(World& w) {
    hud = {};
    SceneObject& canvas = obj(w, "HUD");
    auto panel = [&](const char* name, bool active = false) {
      return &obj(w, name, &canvas, active);
    };
    hud.excav = panel("Excav");
    for (const char* c : {"ArmSliders", "DrillButton", "BucketPage"}) obj(w, c, hud.excav, false);
    hud.damper = panel("Damper");
    hud.loader = panel("RadLoader");
    hud.complete = panel("Complete");
    hud.fail = panel("Fail");
    for (const char* c : {"FinalPage", "SkipOffer", "NoVideo"}) obj(w, c, hud.fail, false);
    hud.pause = panel("Pause");
    hud.objective = panel("Objective");
    hud.rateUs = panel("RateUs");
    hud.timeFail = panel("TimeFail");
    hud.healthFail = panel("HealthFail");
    hud.timerVal = &obj(w, "Timer", &canvas).addComponent<Text>();
    hud.statement = &obj(w, "Statement", &canvas).addComponent<Text>();
    hud.dumperInst = &panel("DumperInst")->addComponent<Image>();
    hud.timeFill = &obj(w, "TimeRing", hud.timeFail).addComponent<Image>();
    hud.healthFill = &obj(w, "HealthRing", hud.healthFail).addComponent<Image>();
    hud.renchFill =
        &obj(w, "SkipRing", &hud.fail->transform().child(1).object()).addComponent<Image>();
    hud.drill = panel("Drill", true);
    hud.drill->addComponent<Image>();
    hud.drillImage = panel("DrillImage", true);
    hud.drillImage->addComponent<Image>();
    hud.touch = &obj(w, "Touch", &canvas).addComponent<Image>();
    hud.steering = &obj(w, "Steering", &canvas).addComponent<Image>();
    hud.touch1 = &obj(w, "Touch1", hud.pause).addComponent<Image>();
    hud.steering1 = &obj(w, "Steering1", hud.pause).addComponent<Image>();
    for (Image* m : {hud.touch, hud.steering, hud.touch1, hud.steering1}) m->setEnabled(false);
    for (Image* ring : {hud.timeFill, hud.healthFill, hud.renchFill}) ring->setFillAmount(0.3f);

    hud.completeSound = &obj(w, "LevelCompleteSound").addComponent<AudioSource>();
    hud.failSound = &obj(w, "LevelFailSound").addComponent<AudioSource>();
    hud.completeSound->clip = &clip;
    hud.failSound->clip = &clip;

    UIHandler& ui = obj(w, "UIHandler", &canvas).addComponent<UIHandler>();
    hud.ui = &ui;
    ui.Excav = hud.excav;
    ui.Damper = hud.damper;
    ui.RadLoader = hud.loader;
    ui.Complete = hud.complete;
    ui.Fail = hud.fail;
    ui.Pause = hud.pause;
    ui.Objective = hud.objective;
    ui.RateUs = hud.rateUs;
    ui.timerVal = hud.timerVal;
    ui.Statement = hud.statement;
    ui.DumperInst = hud.dumperInst;
    ui.TimeFail = hud.timeFail;
    ui.HealthFail = hud.healthFail;
    ui.timeFill = hud.timeFill;
    ui.healthFill = hud.healthFill;
    ui.renchFill = hud.renchFill;
    ui.Drill = hud.drill;
    ui.DrillImage = hud.drillImage;
    ui.touchControl = hud.touch;
    ui.touchControl1 = hud.touch1;
    ui.steeringControl = hud.steering;
    ui.steeringControl1 = hud.steering1;
  }

  /// A vehicle as the scene has it; `active` false for vehicles later in the chain.
  Vehicle vehicle(World& w, std::string name, bool active = true) {
    Vehicle v;
    v.object = &obj(w, std::move(name), nullptr, active);
    v.body = &v.object->addComponent<Rigidbody>();
    v.collider = &v.object->addComponent<Collider>();
    v.driver = &v.object->addComponent<VehicleController>();
    v.controller = &v.object->addComponent<GameController>();
    v.content = &obj(w, "Content", v.object, false);
    return v;
  }

  /// A trigger zone tagged `tag`.
  Collider& zone(World& w, std::string name, const std::string& tag,
                 SceneObject* parent = nullptr) {
    SceneObject& o = obj(w, std::move(name), parent);
    o.setTag(tag);
    w.declareTag(tag);
    auto& c = o.addComponent<Collider>();
    c.setTrigger(true);
    return c;
  }

  /// An image on an object of its own (fills, fades, warning panels).
  Image& image(World& w, std::string name, bool active = false) {
    return obj(w, std::move(name), nullptr, active).addComponent<Image>();
  }

  /// Ticks until `n` more physics steps have run.
  void steps(int n) {
    while (n > 0) {
      tick();
      n -= world.physicsStepsLastTick();
    }
  }

  /// Interstitial requests so far. With the ads manager: every ShowInterstitial asks
  /// exactly one network whether an ad is ready. Without it: each request of `op` is one
  /// error line.
  std::size_t interstitialsAsked(const std::string& op) const {
    if (withAds) {
      const auto& ads = adsim::SimulatedAds::current();
      return ads.count(adsim::Network::Primary, "InterstitialAd.isLoaded") +
             ads.count(adsim::Network::Secondary, "isReady");
    }
    return const_cast<World&>(world).log().count(op + ": no AdsManager.instance, step skipped");
  }
  OsServices& os() { return OsServices::current(); }
  std::uint64_t soundsStarted() const { return const_cast<World&>(world).audio().voicesStarted(); }
  float volume() const { return audio::listenerVolume(); }
  float scale() const { return world.timeScale(); }
};

}  // namespace quarry::test
