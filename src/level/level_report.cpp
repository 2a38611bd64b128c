// SPDX-License-Identifier: MIT
#include "level/level_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "level/game_controller.h"
#include "level/ui_handler.h"
#include "platform/vehicle.h"
#include "state/game_constants.h"

namespace quarry {

namespace {

/// More points than a plot can show: beyond it the samples thin out to every other one.
constexpr std::size_t kMaxSamples = 1200;
constexpr float kKmhPerMs = 3.6f;

std::array<int, 4> taskCounters() {
  return {GameConstants::HoleCount, GameConstants::BigStone, GameConstants::RadCount,
          GameConstants::StoneCount};
}

bool shown(const Ref<SceneObject>& o) {
  const SceneObject* p = o.get();
  return p && p->activeInHierarchy();
}

void setText(const Ref<Text>& t, std::string s) {
  if (Text* p = t.get()) p->setText(std::move(s));
}

template <class T>
void thin(std::vector<T>& v) {
  // Works in place: k never overtakes i, so no value is overwritten before it is read. 1201
  // samples shrink to 601, the first one kept.
  std::size_t k = 0;
  for (std::size_t i = 0; i < v.size(); i += 2) v[k++] = v[i];
  v.resize(k);
}

}  // namespace

std::string formatRecordTime(float seconds) {
  // Rounding to whole tenths comes before the split, so a carry reaches the minutes: 59.96 s
  // becomes 600 tenths and shows as 1:00.0, not 0:60.0.
  const long tenths = std::lround(std::max(0.0f, seconds) * 10.0f);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return buf;
}

float LevelReport::machineSpeed() const {
  const GameController* gc = GameController::instance.get();
  const VehicleController* vc = gc ? gc->object().getComponent<VehicleController>() : nullptr;
  // Reversing counts as speed too, and a missing controller or component reads as standing still.
  return vc ? std::fabs(vc->speed()) * kKmhPerMs : 0.0f;
}

void LevelReport::onFrame() {
  if (reported_) return;
  if (shown(complete) || shown(rateUs)) {
    report();
    return;
  }
  watch();
}

void LevelReport::watch() {
  const double now = time::now();
  // The first frame sets the baseline, so counts already standing in the counters do not become
  // cycles of this run. Its start time stays in force if the countdown never runs.
  if (!started_) {
    started_ = true;
    start_ = now;
    counters_ = taskCounters();
    if (const Image* h = health.get()) lastHealth_ = h->fillAmount();
  }
  if (!watching_ && UIHandler::timeCheck) {
    // The countdown ran in this frame: the level's time starts at the frame's beginning.
    watching_ = true;
    start_ = now - time::deltaTime();
    nextSample_ = start_;
  }
  // Health lost counts; a repair or a fresh machine's full bar does not give it back.
  if (const Image* h = health.get()) {
    // Losses add up across repairs: a bar going 1.0, 0.7, 1.0, 0.8 gives 0.5, reported as 50 %.
    damage_ += std::max(0.0f, lastHealth_ - h->fillAmount());
    lastHealth_ = h->fillAmount();
  }
  // A counter that went up is a finished cycle; a task resetting its counter is none.
  const std::array<int, 4> now4 = taskCounters();
  for (std::size_t i = 0; i < now4.size(); ++i) {
    if (now4[i] > counters_[i]) {
      cycles_ += now4[i] - counters_[i];
      lastCycleAt_ = now;
    }
  }
  counters_ = now4;
  if (!watching_) return;
  // A frame longer than the step pushes several points with the same speed, so a slow frame leaves
  // no gap in the plot.
  while (now >= nextSample_) {
    const float speed = machineSpeed();
    topSpeed_ = std::max(topSpeed_, speed);
    speeds_.push_back(speed);
    healths_.push_back(lastHealth_);
    nextSample_ += sampleEvery_;
    if (speeds_.size() > kMaxSamples) {
      // Both lists are thinned together so that an index means the same moment in each.
      thin(speeds_);
      thin(healths_);
      sampleEvery_ *= 2.0;
    }
  }
}

void LevelReport::report() {
  reported_ = true;
  const double end = time::now();
  run_.seconds = static_cast<float>(std::max(0.0, end - start_));
  run_.countdownLeft = std::max(0.0f, UIHandler::time);
  run_.damage = damage_;
  run_.cycles = cycles_;
  run_.secondsPerCycle =
      cycles_ > 0 ? static_cast<float>(std::max(0.0, lastCycleAt_ - start_) / cycles_) : 0.0f;
  const int level = GameConstants::CurrentLevel;
  newBest_ = records::addRun(level, run_);
  const auto record = records::get(level);
  log::debug("report: level " + std::to_string(level) + " in " + formatRecordTime(run_.seconds) +
             (newBest_ ? " (new best)" : "") + " at frame " + std::to_string(time::frameCount()));

  setText(timeValue, formatRecordTime(run_.seconds));
  setText(countdownValue, UIHandler::TimeFormat(run_.countdownLeft));
  setText(damageValue, std::to_string(std::lround(run_.damage * 100.0f)) + " %");
  // Only a level of work cycles reports them (level 14 keeps the arm panel up for a drive).
  if (SceneObject* row = cyclesRow.get()) row->setActive(run_.cycles > 0);
  char cycles[64];
  std::snprintf(cycles, sizeof cycles, "%d  (%.1f s each)", run_.cycles, run_.secondsPerCycle);
  setText(cyclesValue, cycles);
  setText(bestValue, formatRecordTime(record ? record->bestSeconds : run_.seconds));
  if (SceneObject* mark = newBest.get()) mark->setActive(newBest_);

  // Speed from standing to a little over the level's top speed (at least 20 km/h);
  // health from nothing to a full bar.
  const float top = std::max(20.0f, std::ceil(topSpeed_ * 1.1f / 10.0f) * 10.0f);
  if (Plot* p = plot.get())
    p->series = {{speeds_, 0.0f, top, speedColor}, {healths_, 0.0f, 1.0f, healthColor}};
  setText(speedKey, "SPEED (0-" + std::to_string(std::lround(top)) + " km/h)");
}

QUARRY_DESCRIBE(LevelReport) {
  d.field("complete", &LevelReport::complete);
  d.field("rateUs", &LevelReport::rateUs);
  d.field("health", &LevelReport::health);
  d.field("timeValue", &LevelReport::timeValue);
  d.field("countdownValue", &LevelReport::countdownValue);
  d.field("damageValue", &LevelReport::damageValue);
  d.field("cyclesValue", &LevelReport::cyclesValue);
  d.field("bestValue", &LevelReport::bestValue);
  d.field("cyclesRow", &LevelReport::cyclesRow);
  d.field("newBest", &LevelReport::newBest);
  d.field("plot", &LevelReport::plot);
  d.field("speedKey", &LevelReport::speedKey);
  d.field("speedColor", &LevelReport::speedColor);
  d.field("healthColor", &LevelReport::healthColor);
}

}  // namespace quarry
