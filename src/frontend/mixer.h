#pragma once
// Mixes the run's voices into one output stream. The game thread hands over the list of
// voices after each frame (setVoices); the audio thread pulls samples (mix). The caller
// keeps the two apart (the SDL output locks its device around setVoices).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quarry {
struct AudioClip;
class AudioState;
}  // namespace quarry

namespace quarry::frontend {

using Samples = std::shared_ptr<const std::vector<float>>;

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

/// The synthesized samples of each clip, made once per recipe and length.
class ClipBank {
 public:
  Samples samplesFor(const AudioClip& clip);
  /// The runtime's voices at `now` (unscaled), ready for the mixer; the music's voices
  /// at `musicVolume` (0..1) of their own volume.
  std::vector<MixVoice> voicesOf(const AudioState& audio, float musicVolume = 1.0f);
  std::size_t size() const { return clips_.size(); }
  /// Recipes that were asked for but unknown (each reported once).
  const std::vector<std::string>& unknownRecipes() const { return unknown_; }

 private:
  std::map<std::string, Samples> clips_;
  std::vector<std::string> unknown_;
};

}  // namespace quarry::frontend
