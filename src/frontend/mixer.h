// SPDX-License-Identifier: MIT
#pragma once
// The run's voices as sound: the clips' samples (ClipBank), each voice's place and bus
// (placeVoice) and the stereo mix with its limiter (Mixer).

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/audio/audio_state.h"

namespace quarry {
class World;
}  // namespace quarry

namespace quarry::frontend {

/// A clip's mono samples, 16 bits each (half the room of floats; the synthesis is made in
/// floats and rounded once): a sample's value is the integer times kSampleUnit.
using Samples = std::shared_ptr<const std::vector<std::int16_t>>;
inline constexpr float kSampleUnit = 1.0f / 32767.0f;
/// Samples in -1..1 (clamped) as a clip's 16-bit samples.
Samples toSamples(const std::vector<float>& samples);

/// One sounding voice as the mixer sees it.
struct MixVoice {
  std::uint64_t id = 0;  ///< the runtime's voice id: the same voice across frames
  Samples samples;
  double offsetSeconds = 0;  ///< how far into the clip it already is when first seen
  float gainLeft = 1.0f;     ///< its volume in each ear: bus, distance and pan folded in
  float gainRight = 1.0f;
  float pitch = 1.0f;  ///< playback rate
  bool loop = false;
  bool paused = false;
  bool echoes = false;  ///< an effect: the place's echo takes it up
};

/// The volumes the player and the game set, per bus (each 0..1).
struct MixLevels {
  float master = 1.0f;       ///< the SETTINGS screen's master volume
  float music = 1.0f;        ///< its music volume
  float effects = 1.0f;      ///< its effects volume
  float listener = 1.0f;     ///< the game's listener volume (0 behind the pause and failure panels)
  float soundSwitch = 1.0f;  ///< SOUND ON / OFF, which alone rules the interface bus
  /// The gain of a voice on `bus` before its own volume and place.
  float busGain(AudioBus bus) const;
};

/// Where the listener stands: the active camera (its right is its -x).
struct ListenerPose {
  Vec3 position{0.0f};
  Vec3 right{-1.0f, 0.0f, 0.0f};
};
/// The listener of the world's active camera (the enabled one of highest priority).
ListenerPose listenerOf(World& world);
/// A voice's gains in the two ears: its volume on its bus, and for a spatial voice the fall
/// with distance from the listener (full within minDistance, then as minDistance / d, gone
/// at maxDistance) and an equal-power pan by its side.
void placeVoice(const AudioState::Voice& v, const Vec3& at, const ListenerPose& listener,
                const MixLevels& levels, float& left, float& right);

/// Mixes voices into interleaved stereo. The game thread hands over the voice list after
/// each frame (setVoices); the audio thread pulls samples (mix). The caller keeps the two
/// apart (the SDL output locks its device around setVoices).
///
/// Every gain glides (a full swing takes kGlideSeconds), so a voice that stops, pauses or
/// changes volume never clicks; a peak limiter keeps the sum below kCeiling, so no sample
/// ever reaches full scale.
class Mixer {
 public:
  static constexpr float kGlideSeconds = 0.012f;
  static constexpr float kCeiling = 0.891f;  ///< -1 dBFS
  /// Replaces the voice list: known ids keep their play position and glide to their new
  /// gains, new ids start at their offset, missing ids fade out and stop.
  void setVoices(const std::vector<MixVoice>& voices);
  /// Held (a full-screen ad in front of the game): the whole output fades out and stands
  /// still, each voice keeping its place, and fades back in when let go.
  void setHeld(bool held) { held_ = held; }
  /// How much of the effects comes back as an echo (a cave's 1, none 0); glides there.
  void setEcho(float amount) { echoWanted_ = std::clamp(amount, 0.0f, 1.0f); }
  /// Writes `frames` stereo frames (2 x frames floats, left first) into `out`.
  void mix(float* out, int frames);
  /// Voices sounding or fading out.
  std::size_t playingCount() const { return playing_.size(); }

 private:
  void addEcho(float* out, std::size_t n);
  struct Playing {
    MixVoice voice;
    double cursor = 0.0;              ///< in samples of the clip
    float left = 0.0f, right = 0.0f;  ///< the gains applied now, gliding to the voice's
    bool leaving = false;             ///< left the list: fading out
  };
  std::vector<Playing> playing_;
  bool held_ = false;
  float holdGain_ = 1.0f;
  float limiterGain_ = 1.0f;
  float echoWanted_ = 0.0f, echo_ = 0.0f;
  std::vector<float> send_;      ///< this buffer's effects, for the echo
  std::vector<float> echoLine_;  ///< the echo's delay line, stereo
  std::size_t echoAt_ = 0;
};

/// The synthesized samples of each clip, made once per recipe and length: on a worker thread
/// for the clips handed to makeInBackground, else on first use.
class ClipBank {
 public:
  ClipBank() = default;
  ~ClipBank();  ///< waits for the worker
  ClipBank(const ClipBank&) = delete;
  ClipBank& operator=(const ClipBank&) = delete;

  /// Keeps what it synthesizes in `folder` (made when missing), one file a sound named by a
  /// digest of its recipe, length and sample rate and of the executable, and reads it from
  /// there on later starts. Empty (the default): no files.
  void setCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
  /// Starts synthesizing `clips` on a worker thread (once; later calls are ignored). Until
  /// a clip is made, samplesFor gives none for it: its voices join at their place once it is.
  /// (The page, without threads, makes them one a frame instead, from voicesOf.)
  void makeInBackground(std::vector<AudioClip> clips);
  /// Waits until the worker has made every clip it was given.
  void waitForBackground();
  /// Makes the next clip of the page's list, if any is left.
  void makeOnePending();
  /// The clip's samples; null while the worker is still making them.
  Samples samplesFor(const AudioClip& clip);
  /// The runtime's voices at its clock, ready for the mixer: each at its place around
  /// `listener` and at the `levels` of its bus.
  std::vector<MixVoice> voicesOf(const AudioState& audio, const ListenerPose& listener,
                                 const MixLevels& levels);
  std::size_t size() const;
  /// Recipes that were asked for but unknown (each reported once), so far.
  std::vector<std::string> unknownRecipes() const;

 private:
  static std::string keyOf(const AudioClip& clip);
  /// The clip's samples from the cache folder, else synthesized (and stored there).
  Samples make(const AudioClip& clip, bool& known) const;
  void add(const std::string& key, const std::string& recipe, Samples samples, bool known);

  mutable std::mutex mutex_;  ///< guards the three below against the worker
  std::map<std::string, Samples> clips_;
  std::set<std::string> making_;  ///< keys the worker has yet to make
  std::vector<std::string> unknown_;
  std::thread worker_;
  std::vector<AudioClip> pending_;  ///< the page's clips still to make, one a frame
  std::filesystem::path cacheFolder_;
};

}  // namespace quarry::frontend
