// SPDX-License-Identifier: MIT
#pragma once
// Audio sources and clips. Playback follows the unscaled clock: a voice ends when its
// clip's length has passed in real time.

#include <string>

#include "platform/engine/object.h"

namespace quarry {

/// A sound asset, owned by the run: its length and how the frontend synthesizes it.
struct AudioClip {
  std::string name;
  float length = 1.0f;  ///< seconds
  std::string synth;    ///< recipe name for the synthesizer ("engine", "drill", "click", ...)
};

class AudioSource : public Component {
  QUARRY_COMPONENT(AudioSource)
 public:
  const AudioClip* clip = nullptr;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;

  /// Starts the assigned clip from the beginning (restarting it if it plays).
  void play();
  void stop();
  /// Halts the main clip keeping its position; is-playing reads false meanwhile.
  void pause();
  /// Plays `c` in addition to whatever already sounds; does not change `clip`.
  void playOneShot(const AudioClip* c, float volumeScale = 1.0f);
  /// The main clip or any one-shot of this source is sounding.
  bool isPlaying() const;

  void onStarted() override;
  void onDisabled() override;
};

}  // namespace quarry
