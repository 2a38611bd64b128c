// SPDX-License-Identifier: MIT
#pragma once
// The run's sounding voices and the listener volume. Headless, voices only keep time
// (on the unscaled clock); the frontend mixes the same voices into the audio device.

#include <cstdint>
#include <vector>

#include "platform/engine.h"

namespace quarry {

class AudioState {
 public:
  struct Voice {
    std::uint64_t id = 0;
    Handle source;
    const AudioClip* clip = nullptr;
    TimeUnits start = 0;  ///< unscaled clock when it started (shifted while paused)
    float volume = 1.0f;
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    TimeUnits pausedAt = 0;
    bool music = false;  ///< its source's object is tagged "Music" (the music volume)
  };

  float listenerVolume() const { return listenerVolume_; }
  void setListenerVolume(float v);

  /// Moves the clock on and lets finished voices go.
  void advance(TimeUnits unscaledNow);
  void playMain(AudioSource& s);
  void playOneShot(AudioSource& s, const AudioClip* clip, float volumeScale);
  void stop(const AudioSource& s);
  void pause(const AudioSource& s);
  bool isPlaying(const AudioSource& s) const;
  const std::vector<Voice>& voices() const { return voices_; }
  TimeUnits now() const { return now_; }
  /// Voices started since the run began (for tests and the debug overlay).
  std::uint64_t voicesStarted() const { return nextId_ - 1; }

 private:
  bool finished(const Voice& v) const;
  std::vector<Voice> voices_;
  TimeUnits now_ = 0;
  float listenerVolume_ = 1.0f;
  std::uint64_t nextId_ = 1;
};

}  // namespace quarry
