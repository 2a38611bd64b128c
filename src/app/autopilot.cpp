#include "app/autopilot.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/walkthrough.h"
#include "level/game_controller.h"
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
  nlohmann::json list = nlohmann::json::array();
  std::size_t index = 0;
  int stepFrames = 0;  // frames spent in the current step
  int pathIndex = 0;   // next waypoint of a drive step
  Ref<GameController> vehicleAtStart;
  TimeUnits levelStart = 0;
  std::vector<Ref<Slider>> heldSliders;
  std::vector<float> heldValues;
  Ref<SceneObject> heldButton;
};

Autopilot::Autopilot(World& world, std::string assetsDir, int first, int last)
    : world_(world), assetsDir_(std::move(assetsDir)), first_(first), last_(last), current_(first) {
  if (last_ < 0) last_ = static_cast<int>(world_.service<Assets>().loadLevelTable().size()) - 1;
  if (first > 0 && prefs::getInt(keys::kLevels) < first) prefs::setInt(keys::kLevels, first);
}

bool Autopilot::allCompleted() const {
  int done = 0;
  for (const auto& r : results_) done += r.completed ? 1 : 0;
  return done == last_ - first_ + 1;
}

Autopilot::~Autopilot() = default;

SceneObject* Autopilot::at(const std::string& path) const {
  std::string p = path;
  if (!p.empty() && p[0] != '/') p = "/Level" + std::to_string(current_) + "/" + p;
  const auto second = p.find('/', 1);
  // Roots have names of their own; find() sees only active ones, which is all a player sees.
  SceneObject* root =
      world_.find(p.substr(1, second == std::string::npos ? std::string::npos : second - 1));
  if (!root || root->transform().parent() || second == std::string::npos) return root;
  Transform* t = root->transform().findChild(p.substr(second + 1));
  return t ? &t->object() : nullptr;
}

bool Autopilot::shown(const std::string& path) const {
  SceneObject* o = at(path);
  return o && o->activeInHierarchy();
}

void Autopilot::click(const std::string& path) {
  if (SceneObject* o = at(path)) UiSystem::current().click(*o);
}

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
  in.brake = 1.0f;
}

void Autopilot::beforeFrame() {
  auto& in = world_.service<InputState>();
  in.throttle = in.steering = in.brake = 0.0f;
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

void Autopilot::menu() {
  if (world_.activeSceneBuildNumber() != 0) {
    phase_ = Phase::Selection;
    waitFrames_ = kLookFrames;
    return;
  }
  if (shown("/MenuCanvas/Consent")) {
    click("/MenuCanvas/Consent/Accept");
  } else {
    click("/MenuCanvas/Play");
  }
  waitFrames_ = kLookFrames;
}

void Autopilot::selection() {
  if (world_.activeSceneBuildNumber() == 2) {
    phase_ = Phase::Level;
    steps_.reset();
    return;
  }
  if (world_.activeSceneBuildNumber() == 0) {  // went back: press play again
    phase_ = Phase::Menu;
    return;
  }
  const std::string tile = "/SelectionCanvas/Grid/Level" + std::to_string(current_);
  SceneObject* o = at(tile);
  Button* b = o ? o->getComponent<Button>() : nullptr;
  if (!b || !b->interactable()) {
    finishLevel(false, "its button on the level selection is locked");
    return;
  }
  UiSystem::current().click(*o);
  waitFrames_ = kLookFrames;
}

void Autopilot::level() {
  if (world_.activeSceneBuildNumber() != 2) return;  // the load happens at the end of a frame
  if (!steps_) {
    steps_ = std::make_unique<Steps>();
    const std::string file =
        world_.service<Assets>().loadLevelTable().at(static_cast<std::size_t>(current_)).file;
    std::ifstream in(assetsDir_ + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    std::optional<nlohmann::json> walk;
    if (auto it = overrides_.find(current_); it != overrides_.end()) {
      if (checkWalkthrough(it->second, "the walkthrough of level " + std::to_string(current_),
                           error))
        walk = it->second;
    } else {
      walk = readWalkthrough(text.str(), file, error);
    }
    if (!walk) {
      finishLevel(false, error);
      return;
    }
    if (walk->is_object()) {
      // Level 0 has one walkthrough for the first play and one for later plays.
      walk = shown("FirstPlay") ? (*walk)["first"] : (*walk)["replay"];
    }
    steps_->list = std::move(*walk);
    steps_->levelStart = world_.gameTime();
    waitFrames_ = kLookFrames;
    return;
  }
  Steps& s = *steps_;
  if (shown("/HUD/Complete") || shown("/HUD/RateUs")) {
    finishLevel(true, {});
    return;
  }
  if (shown("/HUD/TimeFail")) return finishLevel(false, "the countdown ran out: time-out offer");
  if (shown("/HUD/HealthFail")) return finishLevel(false, "the machine was damaged: repair offer");
  if (shown("/HUD/Fail/SkipOffer")) return finishLevel(false, "an accident: skip offer");
  if (shown("/HUD/Fail")) return finishLevel(false, "the level was lost");
  if (s.index >= s.list.size()) {
    if (++s.stepFrames > 60 * 60) finishLevel(false, "the walkthrough ended without completing");
    return;
  }
  // Keep held sliders where they are: the arms creep forward by themselves, so the
  // finger drags them back every frame.
  auto& ui = UiSystem::current();
  for (std::size_t i = 0; i < s.heldSliders.size(); ++i)
    if (Slider* sl = s.heldSliders[i].get()) ui.dragSlider(*sl, s.heldValues[i]);

  const nlohmann::json& step = s.list[s.index];
  const std::string what = step.value("do", "");
  if (s.stepFrames == 0) {
    s.vehicleAtStart = GameController::instance;
    log::debug("autopilot: level " + std::to_string(current_) + " step " +
               std::to_string(s.index + 1) + ": " + step.dump());
  }
  if (s.stepFrames % 120 == 0) {
    if (GameController* gc = GameController::instance.get()) {
      const Vec3 p = gc->transform().position();
      const auto* vc = gc->object().getComponent<VehicleController>();
      log::debug("autopilot: at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                 std::to_string(p.z) + ") speed " + std::to_string(vc ? vc->speed() : 0.0f));
    }
  }
  ++s.stepFrames;
  const double timeout = step.value("timeout", 120.0);
  auto next = [&] {
    ++s.index;
    s.stepFrames = 0;
    s.pathIndex = 0;
  };
  auto timedOut = [&] {
    if (s.stepFrames > static_cast<int>(timeout * 60)) {
      finishLevel(false, "step " + std::to_string(s.index + 1) + " (" + what + ") timed out");
      return true;
    }
    return false;
  };

  if (what == "ok") {
    click("/HUD/Objective/OK");
    next();
    waitFrames_ = 2;
  } else if (what == "wait") {
    if (s.stepFrames >= static_cast<int>(step.value("seconds", 0.0) * 60)) next();
  } else if (what == "click") {
    click(step.value("button", ""));
    next();
    waitFrames_ = 2;
  } else if (what == "slider") {
    SceneObject* o = at(step.value("slider", ""));
    if (Slider* sl = o ? o->getComponent<Slider>() : nullptr) {
      s.heldSliders.push_back(sl);
      s.heldValues.push_back(step.value("value", 0.0f));
      ui.dragSlider(*sl, s.heldValues.back());
    }
    next();
  } else if (what == "let_go") {
    SceneObject* o = at(step.value("slider", ""));
    for (std::size_t i = 0; i < s.heldSliders.size(); ++i)
      if (s.heldSliders[i].get() && o && &s.heldSliders[i]->object() == o) {
        s.heldSliders.erase(s.heldSliders.begin() + static_cast<long>(i));
        s.heldValues.erase(s.heldValues.begin() + static_cast<long>(i));
        break;
      }
    next();
  } else if (what == "hold") {
    SceneObject* b = at(step.value("button", ""));
    if (b && s.stepFrames == 1) {
      ui.press(*b);
      s.heldButton = b;
    }
    if (condition(step.value("until", ""))) {
      if (SceneObject* held = s.heldButton.get()) ui.release(*held);
      s.heldButton.reset();
      next();
    } else {
      timedOut();
    }
  } else if (what == "drive") {
    bool arrived = false;
    drive(step, arrived);
    const std::string until = step.value("until", "arrive");
    if ((until == "arrive" && arrived) || (until != "arrive" && condition(until)))
      next();
    else
      timedOut();
  } else {
    finishLevel(false, "unknown walkthrough step \"" + what + "\"");
  }
}

bool Autopilot::condition(const std::string& what) {
  Steps& s = *steps_;
  if (what == "complete") return shown("/HUD/Complete") || shown("/HUD/RateUs");
  if (what == "handover") return GameController::instance.get() != s.vehicleAtStart.get();
  if (what.rfind("seconds:", 0) == 0) return s.stepFrames >= std::stod(what.substr(8)) * 60;
  if (what.rfind("active:", 0) == 0) return shown(what.substr(7));
  if (what.rfind("inactive:", 0) == 0) return !shown(what.substr(9));
  return false;
}

void Autopilot::drive(const nlohmann::json& step, bool& arrived) {
  Steps& s = *steps_;
  auto& in = world_.service<InputState>();
  GameController* gc = GameController::instance.get();
  if (!gc) return;
  Transform& t = gc->transform();
  const auto& path = step["path"];
  if (!path.is_array() || path.empty()) return;
  const bool reverse = step.value("reverse", false);
  const float maxSpeed = step.value("speed", 10.0f);
  const Vec3 pos = t.position();
  Vec3 fwd = t.rotation() * Vec3(0, 0, 1);
  if (reverse) fwd = -fwd;
  fwd.y = 0;
  if (glm::length(fwd) < 1e-4f) return;
  fwd = glm::normalize(fwd);
  const Vec3 right(-fwd.z, 0, fwd.x);  // forward x up: where positive steering turns

  // Advance past waypoints that are reached or already behind us.
  const int last = static_cast<int>(path.size()) - 1;
  auto point = [&](int i) { return Vec3(path[i][0].get<float>(), 0, path[i][1].get<float>()); };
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
  const float remaining = dist + [&] {
    float r = 0;
    for (int i = s.pathIndex; i < last; ++i) r += glm::length(point(i + 1) - point(i));
    return r;
  }();
  const auto* vc = gc->object().getComponent<VehicleController>();
  const float speed = vc ? std::abs(vc->speed()) : 0.0f;

  const bool atEnd = s.pathIndex == last && (dist < 1.2f || glm::dot(d, fwd) < 0);
  if (atEnd) {
    in.brake = 1.0f;
    arrived = speed < 0.3f;
    return;
  }
  const float angle = std::atan2(glm::dot(d, right), glm::dot(d, fwd));
  float steer = std::clamp(static_cast<float>(angle / (30.0 * kPi / 180.0)), -1.0f, 1.0f);
  // Slow down for the stop and for sharp turns.
  const float stopSpeed = std::sqrt(2.0f * 2.0f * std::max(0.0f, remaining - 1.0f));
  const float turnSpeed = maxSpeed * (1.0f - 0.7f * std::min(1.0f, std::abs(angle) / 1.2f));
  const float want = std::min({maxSpeed, stopSpeed, turnSpeed});
  const float err = want - speed;
  float throttle = std::clamp(err * 0.4f, -1.0f, 1.0f);
  if (reverse) {
    steer = -steer;
    in.throttle = throttle > 0 ? -throttle : 0.0f;
    in.brake = throttle < 0 ? -throttle : 0.0f;
  } else {
    in.throttle = std::max(0.0f, throttle);
    in.brake = throttle < 0 ? -throttle : 0.0f;
  }
  in.steering = steer;
}

void Autopilot::finishLevel(bool completed, std::string reason) {
  Result r;
  r.level = current_;
  r.completed = completed;
  r.gameSeconds = steps_ ? toSeconds(world_.gameTime() - steps_->levelStart) : 0.0;
  r.reason = std::move(reason);
  results_.push_back(r);
  releaseAll();
  // A failed level leaves the next one locked: the run ends there.
  phase_ = completed ? Phase::Outcome : Phase::Done;
  waitFrames_ = kLookFrames;
}

void Autopilot::outcome() {
  if (world_.activeSceneBuildNumber() != 2) {
    steps_.reset();
    ++current_;
    phase_ = current_ <= last_ ? Phase::Selection : Phase::Done;
    return;
  }
  click(shown("/HUD/RateUs") ? "/HUD/RateUs/Later" : "/HUD/Complete/Next");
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
  out << "autoplay: " << done << " of " << (last_ - first_ + 1) << " levels completed\n";
  return out.str();
}

}  // namespace quarry::app
