// SPDX-License-Identifier: MIT
#pragma once
// The animator: states with keyframed clips that pose named child transforms.

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace quarry {

/// One keyframe of a track: local position and rotation (Euler degrees) at `time` seconds.
struct PoseKey {
  float time = 0.0f;
  Vec3 position{0.0f};
  Vec3 rotation{0.0f};
};

/// The keys of one transform, found by its path below the animator's object ("" = itself).
struct PoseTrack {
  std::string path;
  bool animatesPosition = true;
  bool animatesRotation = true;
  std::vector<PoseKey> keys;  ///< ascending time; linear interpolation, held at the ends
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  ///< seconds
  bool loop = false;
  std::vector<PoseTrack> tracks;
};

struct AnimatorState {
  std::string name;
  int clip = -1;  ///< index into AnimatorController::clips, -1 for a state without a clip
  float speed = 1.0f;
};

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  int defaultState = 0;
};

/// An animator's states and clips; an asset owned by the run.
struct AnimatorController {
  std::string name;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorLayer> layers;
};

struct AnimationClipInfo {
  std::string clip;
  float length = 0.0f;
  float weight = 1.0f;
};

class Animator : public Component {
  QUARRY_COMPONENT(Animator)
 public:
  static constexpr float kNoTime = std::numeric_limits<float>::quiet_NaN();
  enum class UpdateMode { Normal = 0, Physics = 1, Unscaled = 2 };

  const AnimatorController* controller = nullptr;
  UpdateMode updateMode = UpdateMode::Normal;
  bool keepStateOnDeactivate = false;
  float speed = 1.0f;

  /// Plays `state` on `layer` (-1: the first layer that has it) from `normalizedTime`;
  /// without a time a state that is already playing is not restarted. Applied at the
  /// animator's next evaluation (the same frame), not at once.
  void play(std::string_view state, int layer = -1, float normalizedTime = kNoTime);
  /// The clip of the current state of `layer`; empty when it has none.
  std::vector<AnimationClipInfo> currentClipInfo(int layer) const;
  std::string currentStateName(int layer) const;
  /// Normalized time of the current state of `layer`.
  float normalizedTime(int layer) const;

  void onCreated() override;
  void onEnabled() override;
  void onDisabled() override;

  /// Applies pending requests, poses the parts and advances by `dt` (runtime use).
  void evaluate(float dt);

 private:
  struct LayerRun {
    int state = -1;
    double seconds = 0.0;
  };
  struct Request {
    bool pending = false;
    int state = -1;
    float normalizedTime = kNoTime;
  };
  void resetToDefaults();
  void pose();

  std::vector<LayerRun> layers_;
  std::vector<Request> requests_;
  bool initialised_ = false;
  bool wasDeactivated_ = false;
};

}  // namespace quarry
