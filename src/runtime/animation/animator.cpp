// SPDX-License-Identifier: MIT
// Animator states and clips: play requests are stored and applied at the next
// evaluation; evaluation poses the tracked child transforms by linear interpolation.

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace quarry {

namespace {

// Holds the first key before the track starts and the last one after it ends, so the search below
// has a key on both sides. With keys at 0, 1 and 3, time 1.5 finds hi at 3 and lo at 1, and f is
// 0.5 / 2 = 0.25.
PoseKey sample(const PoseTrack& t, float time) {
  if (t.keys.empty()) return {};
  if (time <= t.keys.front().time) return t.keys.front();
  if (time >= t.keys.back().time) return t.keys.back();
  auto hi = std::upper_bound(t.keys.begin(), t.keys.end(), time,
                             [](float v, const PoseKey& k) { return v < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  const float f = span > 0 ? (time - lo->time) / span : 0.0f;
  PoseKey k;
  k.time = time;
  k.position = glm::mix(lo->position, hi->position, f);
  // Rotation is mixed as plain angles per axis, not by the shorter way round: halfway from 350 to
  // 10 degrees is 180.
  k.rotation = glm::mix(lo->rotation, hi->rotation, f);
  return k;
}

}  // namespace

// layers_ and requests_ must keep the same length, one entry per controller layer, as evaluate
// indexes both alike. Without a controller, a fresh animator stays uninitialised, so play or
// evaluate can set it up once one is assigned.
void Animator::resetToDefaults() {
  layers_.clear();
  requests_.clear();
  if (!controller) return;
  for (const auto& layer : controller->layers) {
    LayerRun run;
    // -1 marks a layer with no states. Otherwise the index is clamped: default 5 of 3 states
    // becomes 2.
    run.state = layer.states.empty()
                    ? -1
                    : std::clamp(layer.defaultState, 0, static_cast<int>(layer.states.size()) - 1);
    layers_.push_back(run);
  }
  requests_.resize(layers_.size());
  initialised_ = true;
}

void Animator::onCreated() {
  resetToDefaults();
}

void Animator::onEnabled() {
  // Entering again after the object was switched off starts from the default states.
  if (!initialised_ || (!keepStateOnDeactivate && wasDeactivated_)) resetToDefaults();
  wasDeactivated_ = false;
}

// Only an object gone inactive counts as switched off; disabling the component alone keeps the
// running state.
void Animator::onDisabled() {
  if (!object().activeInHierarchy()) wasDeactivated_ = true;
}

// A negative layer searches them all and takes the first that has the state. The request waits for
// evaluate, and a later one for the same layer overwrites it.
void Animator::play(std::string_view state, int layer, float normalizedTime) {
  if (!controller) return;
  if (!initialised_) resetToDefaults();
  for (int l = 0; l < static_cast<int>(controller->layers.size()); ++l) {
    if (layer >= 0 && l != layer) continue;
    const auto& states = controller->layers[static_cast<std::size_t>(l)].states;
    for (int s = 0; s < static_cast<int>(states.size()); ++s)
      if (states[static_cast<std::size_t>(s)].name == state) {
        requests_[static_cast<std::size_t>(l)] = {true, s, normalizedTime};
        return;
      }
    if (layer >= 0) break;
  }
  log::warning("animator on \"" + object().name() + "\": no state \"" + std::string(state) + "\"");
}

std::vector<AnimationClipInfo> Animator::currentClipInfo(int layer) const {
  if (!controller || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  if (run.state < 0) return {};
  const AnimatorState& st = controller->layers[static_cast<std::size_t>(layer)]
                                .states[static_cast<std::size_t>(run.state)];
  if (st.clip < 0 || st.clip >= static_cast<int>(controller->clips.size())) return {};
  const AnimationClip& clip = controller->clips[static_cast<std::size_t>(st.clip)];
  return {{clip.name, clip.length, 1.0f}};
}

std::string Animator::currentStateName(int layer) const {
  if (!controller || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  if (run.state < 0) return {};
  return controller->layers[static_cast<std::size_t>(layer)]
      .states[static_cast<std::size_t>(run.state)]
      .name;
}

// The result isn't wrapped, so 5 seconds into a 2-second clip gives 2.5, two full passes and a
// half.
float Animator::normalizedTime(int layer) const {
  const auto info = currentClipInfo(layer);
  if (info.empty() || info[0].length <= 0) return 0.0f;
  return static_cast<float>(layers_[static_cast<std::size_t>(layer)].seconds / info[0].length);
}

void Animator::evaluate(float dt) {
  if (!controller) return;
  if (!initialised_) resetToDefaults();
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    LayerRun& run = layers_[l];
    Request& req = requests_[l];
    const auto& layer = controller->layers[l];
    // A request uses up this evaluation: dt isn't added, so a newly entered state is posed exactly
    // at its starting time.
    if (req.pending) {
      req.pending = false;
      const bool sameState = req.state == run.state;
      // NaN stands for no given time: another state starts from 0, while the running state goes on
      // from where it is.
      if (std::isnan(req.normalizedTime)) {
        if (!sameState) {
          run.state = req.state;
          run.seconds = 0.0;
        }
      } else {
        run.state = req.state;
        const AnimatorState& st = layer.states[static_cast<std::size_t>(run.state)];
        const float len =
            st.clip >= 0 ? controller->clips[static_cast<std::size_t>(st.clip)].length : 0.0f;
        // 0.5 of a 2-second clip starts at 1.0 second; a state without a clip starts at 0.
        run.seconds = static_cast<double>(req.normalizedTime) * len;
      }
    } else if (run.state >= 0) {
      const AnimatorState& st = layer.states[static_cast<std::size_t>(run.state)];
      run.seconds += static_cast<double>(dt) * st.speed * speed;
    }
  }
  pose();
}

void Animator::pose() {
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    const LayerRun& run = layers_[l];
    if (run.state < 0) continue;
    const AnimatorState& st = controller->layers[l].states[static_cast<std::size_t>(run.state)];
    if (st.clip < 0) continue;
    const AnimationClip& clip = controller->clips[static_cast<std::size_t>(st.clip)];
    float t = static_cast<float>(run.seconds);
    // At 5 seconds a looping 2-second clip is posed at 1, and one that doesn't loop stays at 2.
    if (clip.loop && clip.length > 0) t = std::fmod(t, clip.length);
    t = std::clamp(t, 0.0f, clip.length);
    for (const auto& track : clip.tracks) {
      // An empty path means the animator's own transform; a path with no matching child is
      // skipped, and the other tracks still play.
      Transform* target = track.path.empty() ? &transform() : transform().findChild(track.path);
      if (!target) continue;
      const PoseKey k = sample(track, t);
      if (track.animatesPosition) target->setLocalPosition(k.position);
      if (track.animatesRotation) target->setLocalRotation(eulerDegrees(k.rotation));
    }
  }
}

QUARRY_DESCRIBE(Animator) {
  d.field("controller", &Animator::controller);
  d.field("updateMode", &Animator::updateMode);
  d.field("keepStateOnDeactivate", &Animator::keepStateOnDeactivate);
  d.field("speed", &Animator::speed);
}

}  // namespace quarry
