// SPDX-License-Identifier: MIT
#include "app/autopilot.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "level/game_controller.h"
#include "level/game_play.h"
#include "level/ui_handler.h"
#include "menus/level_selection.h"
#include "platform/engine.h"
#include "platform/vehicle.h"
#include "runtime/core/input_state.h"
#include "runtime/core/world.h"
#include "runtime/scene_io/assets.h"
#include "runtime/ui/ui_system.h"
#include "state/game_constants.h"
#include "state/pref_keys.h"

namespace quarry::app {

namespace {

constexpr double kPi = 3.14159265358979323846;

/// Frames to let a screen settle before pressing on it (as a person would look first).
constexpr int kLookFrames = 20;

}  // namespace

/// The walkthrough of the level being played and where we are in it.
struct Autopilot::Steps {
  Walkthrough walk;
  // Points at a list obtained from walk, so it is set only after walk has its final value.
  const std::vector<Step>* list = nullptr;
  std::size_t index = 0;
  int stepFrames = 0;  // frames spent in the current step
  int pathIndex = 0;   // next waypoint of a drive step
  // The vehicle in control when the current step began; a Handover condition compares against it.
  Ref<GameController> vehicleAtStart;
  TimeUnits levelStart = 0;
  // heldSliders and heldValues run in parallel: entry i of one belongs to entry i of the other, so
  // both are always extended and erased together.
  std::vector<Ref<Slider>> heldSliders;
  std::vector<float> heldValues;
  Ref<SceneObject> heldButton;
};

Autopilot::Autopilot(World& world, std::string assetsDir, int first, int last)
    : world_(world), assetsDir_(std::move(assetsDir)), first_(first), last_(last), current_(first) {
  Assets& assets = world_.service<Assets>();
  // A negative last means the whole table: ten levels give last_ = 9.
  if (last_ < 0) last_ = static_cast<int>(assets.loadLevelTable().size()) - 1;
  for (const auto& scene : assets.loadBuildOrder()) {
    if (scene.name == "MainMenu") menuScene_ = scene.build;
    if (scene.name == "LevelSelection") selectionScene_ = scene.build;
    if (scene.name == "Gameplay") gameplayScene_ = scene.build;
  }
  // Raises the stored progress to the starting level but never lowers it: with first = 5, a stored
  // 2 becomes 5 and a stored 8 stays.
  if (first > 0 && prefs::getInt(keys::kLevels) < first) prefs::setInt(keys::kLevels, first);
}

// Compares with the size of the range, not the number of results, so a run that stopped early is
// not complete. Levels 3 to 5 need three completed results.
bool Autopilot::allCompleted() const {
  int done = 0;
  for (const auto& r : results_) done += r.completed ? 1 : 0;
  return done == last_ - first_ + 1;
}

Autopilot::~Autopilot() = default;

// Resolves two kinds of path. Without a leading slash it is relative to the current level's root;
// with one, the first part names a scene root, so "/Canvas/Panel/Ok" looks up "Canvas" and then
// its descendant "Panel/Ok". An empty path or a missing piece gives null, which callers must
// expect.
SceneObject* Autopilot::at(const std::string& path) const {
  if (path.empty()) return nullptr;
  if (path[0] != '/') {
    // The level's root as the gameplay scene's GamePlay lists it.
    GamePlay* gp = GamePlay::manager.get();
    const auto k = static_cast<std::size_t>(current_);
    Transform* root = gp && k < gp->Levels.size() ? gp->Levels[k].get() : nullptr;
    Transform* t = root ? root->findChild(path) : nullptr;
    return t ? &t->object() : nullptr;
  }
  const auto second = path.find('/', 1);
  // Roots have names of their own; find() sees only active ones, which is all a player sees.
  // Asked for every frame, a root is looked up by name once and kept while it stays active.
  const std::string name =
      path.substr(1, second == std::string::npos ? std::string::npos : second - 1);
  // The first request for a name creates an empty entry here, which fails the test below and so
  // triggers the search.
  Ref<SceneObject>& known = roots_[name];
  SceneObject* root = known.get();
  if (!root || !root->activeInHierarchy()) {
    root = world_.find(name);
    known = Ref<SceneObject>(root);
  }
  if (!root || root->transform().parent() || second == std::string::npos) return root;
  Transform* t = root->transform().findChild(path.substr(second + 1));
  return t ? &t->object() : nullptr;
}

// Returns the first active, interactable button whose click calls op. A set under limits the
// search to that object and its descendants; an empty one allows the whole scene.
SceneObject* Autopilot::buttonCalling(std::string_view op, const Ref<SceneObject>& under) const {
  auto inside = [&](const SceneObject& o) {
    if (!under) return true;
    // The climb starts at the button's own object, so under itself also qualifies.
    for (const Transform* t = &o.transform(); t; t = t->parent())
      if (&t->object() == under.get()) return true;
    return false;
  };
  for (SceneObject* o : world_.objects())
    if (o->activeInHierarchy())
      if (const Button* b = o->getComponent<Button>();
          b && b->interactable() && b->onClick.calls(op) && inside(*o))
        return o;
  return nullptr;
}

// Returns true once the level is decided. Without a HUD, completed is left untouched, so callers
// initialise it to false. Completion is tested before the failures, and the specific offers before
// the plain Fail panel, which would otherwise hide the more exact reason.
bool Autopilot::outcomeShown(bool& completed, std::string& reason) const {
  UIHandler* hud = UIHandler::manager.get();
  if (!hud) return false;
  auto up = [](const auto& ref) {
    const auto* c = ref.get();
    return c && c->object().activeInHierarchy();
  };
  auto upObject = [](const Ref<SceneObject>& ref) {
    const SceneObject* o = ref.get();
    return o && o->activeInHierarchy();
  };
  completed = upObject(hud->Complete) || upObject(hud->RateUs);
  if (completed) return true;
  if (upObject(hud->TimeFail))
    reason = "the countdown ran out: time-out offer";
  else if (upObject(hud->HealthFail))
    reason = "the machine was damaged: repair offer";
  else if (up(hud->renchFill))  // its ring is on the failure panel's skip offer
    reason = "an accident: skip offer";
  else if (upObject(hud->Fail))
    reason = "the level was lost";
  return !reason.empty();
}

bool Autopilot::shown(const std::string& path) const {
  SceneObject* o = at(path);
  return o && o->activeInHierarchy();
}

// A target that cannot be found is passed over silently, and a Click step still counts as done.
void Autopilot::click(const std::string& path) {
  if (SceneObject* o = at(path)) UiSystem::current().click(*o);
}

// Needs steps_ to be still in place, since it holds the button that must be let go.
void Autopilot::releaseAll() {
  auto& ui = UiSystem::current();
  if (steps_) {
    if (SceneObject* b = steps_->heldButton.get()) ui.release(*b);
    steps_->heldButton.reset();
    steps_->heldSliders.clear();
    steps_->heldValues.clear();
  }
  auto& in = world_.service<InputState>();
  in.throttle = in.steering = 0.0f;
  // Full brake lasts only until the next beforeFrame that is not held, which zeroes the inputs
  // again.
  in.brake = 1.0f;
}

void Autopilot::beforeFrame() {
  // A full-screen ad holds the game: wait for it to end (the networks answer by themselves).
  if (world_.held()) return;
  auto& in = world_.service<InputState>();
  // Inputs start from zero each time, so a drive step has to write them anew every frame.
  in.throttle = in.steering = in.brake = 0.0f;
  // While waiting, no phase runs, so step timers, held sliders and outcome checks stand still too.
  // A wait of 20 set in one frame lets the phase run again on the 21st frame after it.
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  switch (phase_) {
    case Phase::Menu:
      menu();
      break;
    case Phase::Selection:
      selection();
      break;
    case Phase::Level:
      level();
      break;
    case Phase::Outcome:
      outcome();
      break;
    case Phase::Done:
      break;
  }
}

// Leaving the menu scene is the proof that the press worked; until then the press is repeated
// after each wait.
void Autopilot::menu() {
  if (world_.activeSceneBuildNumber() != menuScene_) {
    phase_ = Phase::Selection;
    waitFrames_ = kLookFrames;
    return;
  }
  // The consent, when it is asked for, comes first; then PLAY.
  SceneObject* b = buttonCalling("PrivacyPolicy.Accept");
  if (!b) b = buttonCalling("Main.Play");
  if (b) UiSystem::current().click(*b);
  waitFrames_ = kLookFrames;
}

void Autopilot::selection() {
  if (world_.activeSceneBuildNumber() == gameplayScene_) {
    phase_ = Phase::Level;
    // Dropping the old steps makes level() load the walkthrough of the new level.
    steps_.reset();
    return;
  }
  if (world_.activeSceneBuildNumber() == menuScene_) {  // went back: press play again
    phase_ = Phase::Menu;
    return;
  }
  // Any other scene is simply waited out.
  if (world_.activeSceneBuildNumber() != selectionScene_) return;
  // The level's tile, as the level selection lists its buttons.
  SceneObject* o = nullptr;
  for (SceneObject* s : world_.objects())
    if (const auto* ls = s->getComponent<LevelSelection>())
      if (static_cast<std::size_t>(current_) < ls->Levels.size())
        o = ls->Levels[static_cast<std::size_t>(current_)].get();
  Button* b = o ? o->getComponent<Button>() : nullptr;
  // A missing tile, a tile without a Button and a locked one all end here, and with them the run.
  if (!b || !b->interactable()) {
    finishLevel(false, "its button on the level selection is locked");
    return;
  }
  UiSystem::current().click(*o);
  waitFrames_ = kLookFrames;
}

// The first call in the gameplay scene loads the walkthrough and returns; each later call checks
// the outcome and then works on one step.
void Autopilot::level() {
  // The load happens at the end of a frame.
  if (world_.activeSceneBuildNumber() != gameplayScene_) return;
  if (!steps_) {
    steps_ = std::make_unique<Steps>();
    const std::string file =
        world_.service<Assets>().loadLevelTable().at(static_cast<std::size_t>(current_)).file;
    std::string error;
    std::optional<Walkthrough> walk;
    if (auto it = overrides_.find(current_); it != overrides_.end()) {
      // An override holds only the walkthrough value, so it is wrapped in an object to suit the
      // same reader as the file.
      walk = readWalkthrough("{\"walkthrough\": " + it->second + "}",
                             "the walkthrough of level " + std::to_string(current_), error);
    } else {
      // A file that cannot be opened yields empty text, and judging it is left to readWalkthrough.
      std::ifstream in(assetsDir_ + "/" + file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      walk = readWalkthrough(text.str(), file, error);
    }
    if (!walk) {
      finishLevel(false, error);
      return;
    }
    steps_->walk = std::move(*walk);
    // A level played two ways (level 0) is played its first way while no level was ever
    // completed, as the level itself decides.
    steps_->list = &steps_->walk.steps(prefs::getInt(keys::kLevels) == 0);
    // The reported time counts from here, so menus and loading are not part of it.
    steps_->levelStart = world_.gameTime();
    waitFrames_ = kLookFrames;
    return;
  }
  Steps& s = *steps_;
  bool completed = false;
  std::string why;
  // Checked before any step, so a level that is decided midway ends at once, whatever step is
  // running.
  if (outcomeShown(completed, why)) return finishLevel(completed, why);
  if (s.index >= s.list->size()) {
    // After the last step the level gets 3600 frames, a minute at 60 per second, to show its
    // outcome.
    if (++s.stepFrames > 60 * 60) finishLevel(false, "the walkthrough ended without completing");
    return;
  }
  // Keep held sliders where they are: the arms creep forward by themselves, so the
  // finger drags them back every frame.
  auto& ui = UiSystem::current();
  for (std::size_t i = 0; i < s.heldSliders.size(); ++i)
    if (Slider* sl = s.heldSliders[i].get()) ui.dragSlider(*sl, s.heldValues[i]);

  const Step& step = (*s.list)[s.index];
  // stepFrames is zero only on a step's first frame, so the vehicle is recorded before the step
  // can change it.
  if (s.stepFrames == 0) {
    s.vehicleAtStart = GameController::instance;
    log::debug("autopilot: level " + std::to_string(current_) + " step " +
               std::to_string(s.index + 1) + ": " + step.name + " (" + step.where + ")");
  }
  if (s.stepFrames % 120 == 0) {
    if (GameController* gc = GameController::instance.get()) {
      const Vec3 p = gc->transform().position();
      const auto* vc = gc->object().getComponent<VehicleController>();
      log::debug("autopilot: at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                 std::to_string(p.z) + ") speed " + std::to_string(vc ? vc->speed() : 0.0f));
    }
  }
  // Counted before the step runs, so its first frame is number 1, which Hold relies on to press
  // just once.
  ++s.stepFrames;
  auto next = [&] {
    ++s.index;
    s.stepFrames = 0;
    s.pathIndex = 0;
  };
  // A timeout of 10 allows frames 1 to 600 and fails on 601. Callers test the step's own condition
  // first, so success on the last frame still counts.
  auto timedOut = [&] {
    if (s.stepFrames > static_cast<int>(step.timeout * 60)) {
      finishLevel(false, "step " + std::to_string(s.index + 1) + " (" + step.name + ") timed out");
      return true;
    }
    return false;
  };

  switch (step.kind) {
    case Step::Kind::Ok:
      if (UIHandler* hud = UIHandler::manager.get())
        if (SceneObject* ok = buttonCalling("UIHandler.OK", hud->Objective)) ui.click(*ok);
      next();
      // Two idle frames give the press time to act before the next step looks at the screen.
      waitFrames_ = 2;
      break;
    case Step::Kind::Wait:
      if (s.stepFrames >= static_cast<int>(step.seconds * 60)) next();
      break;
    case Step::Kind::Click:
      click(step.target);
      next();
      waitFrames_ = 2;
      break;
    // The step ends at once but the slider stays held: the loop above drags it back every frame
    // until a LetGo step or the end of the level. This allows several sliders to be held while
    // later steps run.
    case Step::Kind::Slider: {
      SceneObject* o = at(step.target);
      if (Slider* sl = o ? o->getComponent<Slider>() : nullptr) {
        s.heldSliders.push_back(sl);
        s.heldValues.push_back(step.value);
        ui.dragSlider(*sl, step.value);
      }
      next();
      break;
    }
    case Step::Kind::LetGo: {
      SceneObject* o = at(step.target);
      for (std::size_t i = 0; i < s.heldSliders.size(); ++i)
        if (s.heldSliders[i].get() && o && &s.heldSliders[i]->object() == o) {
          s.heldSliders.erase(s.heldSliders.begin() + static_cast<long>(i));
          s.heldValues.erase(s.heldValues.begin() + static_cast<long>(i));
          // Stopping here matters, because the erase has shifted the remaining indices.
          break;
        }
      next();
      break;
    }
    // Presses on the first frame and releases when the condition holds. On a timeout the release
    // comes from finishLevel through releaseAll.
    case Step::Kind::Hold: {
      SceneObject* b = at(step.target);
      if (b && s.stepFrames == 1) {
        ui.press(*b);
        s.heldButton = b;
      }
      if (condition(step.until)) {
        if (SceneObject* held = s.heldButton.get()) ui.release(*held);
        s.heldButton.reset();
        next();
      } else {
        timedOut();
      }
      break;
    }
    case Step::Kind::Drive: {
      bool arrived = false;
      drive(step, arrived);
      // Arrive uses the flag drive has just set; any other condition can end the drive before the
      // path does.
      if (step.until.kind == Until::Kind::Arrive ? arrived : condition(step.until))
        next();
      else
        timedOut();
      break;
    }
  }
}

// Seconds counts from the start of the current step, as stepFrames restarts with each one.
bool Autopilot::condition(const Until& until) {
  Steps& s = *steps_;
  bool completed = false;
  std::string why;
  switch (until.kind) {
    case Until::Kind::Arrive:
      return false;  // a drive step's own business
    case Until::Kind::Complete:
      return outcomeShown(completed, why) && completed;
    case Until::Kind::Handover:
      // Losing the vehicle altogether also counts as a change.
      return GameController::instance.get() != s.vehicleAtStart.get();
    case Until::Kind::Seconds:
      return s.stepFrames >= until.seconds * 60;
    case Until::Kind::Active:
      return shown(until.path);
    case Until::Kind::Inactive:
      // An object that cannot be found counts as inactive.
      return !shown(until.path);
  }
  return false;
}

// Steers towards the next waypoint and picks a speed for the distance and the bend ahead.
// Waypoints are ground positions whose second coordinate is world z, and the path must hold at
// least one. arrived is set only at the end of the path; without a vehicle nothing is written and
// the step runs into its timeout.
void Autopilot::drive(const Step& step, bool& arrived) {
  Steps& s = *steps_;
  auto& in = world_.service<InputState>();
  GameController* gc = GameController::instance.get();
  if (!gc) return;
  Transform& t = gc->transform();
  const std::vector<Vec2>& path = step.path;
  const bool reverse = step.reverse;
  const float maxSpeed = step.speed;
  const Vec3 pos = t.position();
  Vec3 fwd = t.rotation() * Vec3(0, 0, 1);
  // From here on fwd is the direction of travel, so the waypoint logic serves both gears.
  if (reverse) fwd = -fwd;
  fwd.y = 0;
  // A vehicle pointing almost straight up or down has no usable heading on the ground, and
  // normalising would divide by nearly zero.
  if (glm::length(fwd) < 1e-4f) return;
  fwd = glm::normalize(fwd);
  const Vec3 right(-fwd.z, 0, fwd.x);  // forward x up: where positive steering turns

  // Advance past waypoints that are reached or already behind us.
  const int last = static_cast<int>(path.size()) - 1;
  auto point = [&](int i) {
    const Vec2 p = path[static_cast<std::size_t>(i)];
    return Vec3(p.x, 0, p.y);
  };
  // The index only moves forward and stops at the last waypoint, which has its own, tighter
  // arrival test below.
  while (s.pathIndex < last) {
    Vec3 d = point(s.pathIndex) - Vec3(pos.x, 0, pos.z);
    if (glm::length(d) < 6.0f || glm::dot(d, fwd) < 0)
      ++s.pathIndex;
    else
      break;
  }
  const Vec3 target = point(s.pathIndex);
  Vec3 d = target - Vec3(pos.x, 0, pos.z);
  const float dist = glm::length(d);
  // Distance to the end along the path, not in a straight line: 5 to the next waypoint plus legs
  // of 10 and 8 makes 23.
  const float remaining = dist + [&] {
    float r = 0;
    for (int i = s.pathIndex; i < last; ++i) r += glm::length(point(i + 1) - point(i));
    return r;
  }();
  const auto* vc = gc->object().getComponent<VehicleController>();
  const float speed = vc ? std::abs(vc->speed()) : 0.0f;

  // Overshooting the last waypoint also counts as the end, so the vehicle brakes there instead of
  // circling back.
  const bool atEnd = s.pathIndex == last && (dist < 1.2f || glm::dot(d, fwd) < 0);
  if (atEnd) {
    in.brake = 1.0f;
    // Being at the spot is not enough: the step waits until the vehicle has almost stopped.
    arrived = speed < 0.3f;
    return;
  }
  const float angle = std::atan2(glm::dot(d, right), glm::dot(d, fwd));
  // Full lock is reached at 30 degrees off course, so 15 degrees gives 0.5.
  float steer = std::clamp(static_cast<float>(angle / (30.0 * kPi / 180.0)), -1.0f, 1.0f);
  // Slow down for the stop and for sharp turns.
  const float stopSpeed = std::sqrt(2.0f * 2.0f * std::max(0.0f, remaining - 1.0f));
  const float turnSpeed = maxSpeed * (1.0f - 0.7f * std::min(1.0f, std::abs(angle) / 1.2f));
  // The lowest limit wins. With maxSpeed 10, remaining 10 and an angle of 0.6, stopSpeed is the
  // root of 4 times 9, or 6, and turnSpeed is 6.5, so 6 is wanted.
  const float want = std::min({maxSpeed, stopSpeed, turnSpeed});
  const float err = want - speed;
  // An error of 2.5 or more gives full throttle or full brake, and smaller ones scale down.
  float throttle = std::clamp(err * 0.4f, -1.0f, 1.0f);
  if (reverse) {
    // The angle was measured along the flipped heading, so steering is mirrored. Driving backwards
    // takes negative throttle, while brake stays positive: 0.4 becomes throttle -0.4, and -0.4
    // becomes brake 0.4.
    steer = -steer;
    in.throttle = throttle > 0 ? -throttle : 0.0f;
    in.brake = throttle < 0 ? -throttle : 0.0f;
  } else {
    in.throttle = std::max(0.0f, throttle);
    in.brake = throttle < 0 ? -throttle : 0.0f;
  }
  in.steering = steer;
}

// Changes phase_ and lets go of the controls, so callers return without working on the step any
// further.
void Autopilot::finishLevel(bool completed, std::string reason) {
  Result r;
  r.level = current_;
  r.completed = completed;
  // There are no steps when the level could not be entered from the selection, and the time is
  // then zero.
  r.gameSeconds = steps_ ? toSeconds(world_.gameTime() - steps_->levelStart) : 0.0;
  r.reason = std::move(reason);
  results_.push_back(r);
  releaseAll();
  // A failed level leaves the next one locked: the run ends there.
  phase_ = completed ? Phase::Outcome : Phase::Done;
  waitFrames_ = kLookFrames;
}

// Keeps pressing until the gameplay scene is left, and only then moves on to the next level or
// ends the run.
void Autopilot::outcome() {
  if (world_.activeSceneBuildNumber() != gameplayScene_) {
    steps_.reset();
    ++current_;
    phase_ = current_ <= last_ ? Phase::Selection : Phase::Done;
    return;
  }
  // The rating request over the completion panel first, then the completion's NEXT.
  if (UIHandler* hud = UIHandler::manager.get()) {
    SceneObject* b = buttonCalling("UIHandler.RateLater", hud->RateUs);
    if (!b) b = buttonCalling("UIHandler.OnNext", hud->Complete);
    if (b) UiSystem::current().click(*b);
  }
  waitFrames_ = kLookFrames;
}

std::string Autopilot::report() const {
  std::ostringstream out;
  int done = 0;
  for (const auto& r : results_) {
    if (r.completed) {
      ++done;
      out << "level " << r.level << ": completed in " << std::lround(r.gameSeconds)
          << " s game time\n";
    } else {
      out << "level " << r.level << ": failed (" << r.reason << ")\n";
    }
  }
  // The total is the requested range: levels 0 to 9 with a failure at level 3 report 3 of 10.
  out << "autoplay: " << done << " of " << (last_ - first_ + 1) << " levels completed\n";
  return out.str();
}

}  // namespace quarry::app
