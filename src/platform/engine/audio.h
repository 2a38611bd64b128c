// SPDX-License-Identifier: MIT
#pragma once
// Audio sources and clips. Playback follows the unscaled clock: a voice ends when its
// clip has played through at its pitch in real time.

#include <string>

#include "platform/engine/object.h"

namespace quarry {

/// A sound asset, owned by the run: its length and how the frontend synthesizes it.
struct AudioClip {
  std::string name;
  float length = 1.0f;  ///< seconds
  std::string synth;    ///< recipe name for the synthesizer ("engine", "drill", "click", ...)
};

/// Where a voice is mixed. Effects and music follow the listener volume (the pause and
/// failure panels silence them); the interface (clicks, typing, the outcome jingles) is
/// heard over those panels while the sound is switched on, and silenced when it is off.
/// A source whose object is tagged "Music" is on the music bus whatever it says.
enum class AudioBus { Effects = 0, Music = 1, Interface = 2 };

class AudioSource : public Component {
  QUARRY_COMPONENT(AudioSource)
 public:
  const AudioClip* clip = nullptr;
  float volume = 1.0f;
  /// Playback rate of its voices (1 as recorded, 2 an octave up); read every frame.
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  AudioBus bus = AudioBus::Effects;
  /// Placed at its object in the world: panned and quieter with distance from the camera.
  bool spatial = false;
  float minDistance = 6.0f;    ///< m within which it sounds at full volume
  float maxDistance = 120.0f;  ///< m beyond which it is not heard

  /// Starts the assigned clip from the beginning (restarting it if it plays).
  void play();
  void stop();
  /// Halts the main clip keeping its position; is-playing reads false meanwhile.
  void pause();
  /// Plays `c` in addition to whatever already sounds; does not change `clip`. A clip
  /// that this source started a moment ago is not stacked on itself (see AudioState).
  void playOneShot(const AudioClip* c, float volumeScale = 1.0f);
  /// The main clip or any one-shot of this source is sounding.
  bool isPlaying() const;

  void onStarted() override;
  void onDisabled() override;
};

}  // namespace quarry
