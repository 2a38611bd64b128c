// SPDX-License-Identifier: MIT
#pragma once
// The run's sounding voices and the listener volume. Headless, voices only keep time
// (on the unscaled clock, at their pitch); the frontend mixes the same voices into the
// audio device, and the listening tool into a file.
//
// Voices belong to a component: an AudioSource (the game's play and one-shot calls) or one
// of the machines' sound components, which start voices here and change their volume and
// pitch every frame. A voice goes with its component.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine.h"

namespace quarry {

class AudioState {
 public:
  /// How a voice sounds; a component that owns voices sets it at the start and after.
  struct Settings {
    float volume = 1.0f;
    float pitch = 1.0f;  ///< playback rate, 0.05..4
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
    bool spatial = false;  ///< placed at its component's object (or at `position`)
    bool placed = false;   ///< spatial at `position` instead (an impact where it happened)
    Vec3 position{0.0f};
    float minDistance = 6.0f;
    float maxDistance = 120.0f;
  };
  struct Voice {
    std::uint64_t id = 0;
    Handle source;  ///< the component that owns it
    const AudioClip* clip = nullptr;
    TimeUnits start = 0;  ///< unscaled clock when it started
    double played = 0.0;  ///< seconds of the clip played so far (at its pitch; wraps on a loop)
    Settings settings;
    float volumeScale = 1.0f;  ///< a one-shot's own factor on its source's volume
    bool oneShot = false;
    bool paused = false;
  };

  float listenerVolume() const { return listenerVolume_; }
  void setListenerVolume(float v);
  /// The sound switch (0 off .. 1 on) that the interface bus follows instead of the
  /// listener volume; the run installs it (the player's stored choice). Unset: on.
  void setSoundSwitch(std::function<float()> read) { soundSwitch_ = std::move(read); }
  float soundSwitch() const;
  /// How much of the effects comes back as an echo (0 none .. 1 a cave's): the place's
  /// ambience sets it every frame it wants one; it fades when nobody asks any more.
  void askEcho(float amount) { echoAsked_ = std::max(echoAsked_, amount); }
  float echo() const { return echo_; }

  /// Moves the clock on: voices advance at their pitch, finished ones and those whose
  /// component is gone are let go, AudioSource voices take their source's volume and pitch.
  void advance(TimeUnits unscaledNow);

  // --- The calls of AudioSource --------------------------------------------------------
  void playMain(AudioSource& s);
  /// Adds a one-shot unless the source already sounds `clip` with more than a short
  /// overlap left (see startsStacked): a clip started every frame keeps one copy going
  /// back to back, at a rate that does not depend on the frame rate.
  void playOneShot(AudioSource& s, const AudioClip* clip, float volumeScale);
  void stop(const AudioSource& s);
  void pause(const AudioSource& s);
  bool isPlaying(const AudioSource& s) const;

  // --- Voices owned by other components ------------------------------------------------
  /// Starts `clip` for `owner`; 0 when there is no clip or it would stack (as playOneShot).
  std::uint64_t start(const Component& owner, const AudioClip* clip, const Settings& s);
  /// The voice while it sounds, else null (a finished one-shot, a stopped voice).
  Voice* voice(std::uint64_t id);
  void stopVoice(std::uint64_t id);

  const std::vector<Voice>& voices() const { return voices_; }
  TimeUnits now() const { return now_; }
  /// Voices started since the run began (for tests and the debug overlay).
  std::uint64_t voicesStarted() const { return nextId_ - 1; }
  /// Starts refused because the same clip of the same component still sounded.
  std::uint64_t startsHeldBack() const { return heldBack_; }
  /// Seconds before the end of a sounding copy from which the same clip of the same
  /// component may start again: short, so that a held drill sounds as one.
  static double restartWindow(const AudioClip& clip);

 private:
  bool finished(const Voice& v) const;
  bool wouldStack(Handle owner, const AudioClip* clip) const;
  std::uint64_t add(Handle owner, const AudioClip* clip, const Settings& s, bool oneShot,
                    float volumeScale);
  std::vector<Voice> voices_;
  TimeUnits now_ = 0;
  float listenerVolume_ = 1.0f;
  std::function<float()> soundSwitch_;
  float echo_ = 0.0f, echoAsked_ = 0.0f;
  std::uint64_t nextId_ = 1;
  std::uint64_t heldBack_ = 0;
};

}  // namespace quarry
