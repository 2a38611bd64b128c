// SPDX-License-Identifier: MIT
#pragma once
// Mixes the run's voices into one output stream. The game thread hands over the list of
// voices after each frame (setVoices); the audio thread pulls samples (mix). The caller
// keeps the two apart (the SDL output locks its device around setVoices).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quarry {
struct AudioClip;
class AudioState;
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
  float volume = 1.0f;
  bool loop = false;
  bool paused = false;
};

class Mixer {
 public:
  /// Replaces the voice list: known ids keep their play position, new ids start at
  /// their offset, missing ids stop.
  void setVoices(const std::vector<MixVoice>& voices, float listenerVolume);
  /// Adds `frames` mono samples into nothing: `out` is overwritten.
  void mix(float* out, int frames);
  std::size_t playingCount() const { return playing_.size(); }

 private:
  struct Playing {
    MixVoice voice;
    std::size_t cursor = 0;
  };
  std::vector<Playing> playing_;
  float listener_ = 1.0f;
  float appliedListener_ = 1.0f;  // ramps towards listener_ to avoid clicks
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
  void makeInBackground(std::vector<AudioClip> clips);
  /// Waits until the worker has made every clip it was given.
  void waitForBackground();
  /// The clip's samples; null while the worker is still making them.
  Samples samplesFor(const AudioClip& clip);
  /// The runtime's voices at `now` (unscaled), ready for the mixer; the music's voices
  /// at `musicVolume` (0..1) of their own volume.
  std::vector<MixVoice> voicesOf(const AudioState& audio, float musicVolume = 1.0f);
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
  std::filesystem::path cacheFolder_;
};

}  // namespace quarry::frontend
