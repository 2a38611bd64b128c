// SPDX-License-Identifier: MIT
#pragma once
// Sound output through SDL audio: a callback pulls the stereo mix. Without a device (a
// headless machine, Xvfb) it stays silent and says so once.

#include <cstdint>
#include <string>

#include "frontend/mixer.h"

namespace quarry {
class AudioState;
}

namespace quarry::frontend {

class AudioOutSdl {
 public:
  AudioOutSdl() = default;
  ~AudioOutSdl();
  AudioOutSdl(const AudioOutSdl&) = delete;
  AudioOutSdl& operator=(const AudioOutSdl&) = delete;

  /// Opens the default device; false (and `note` says why) leaves it silent.
  bool open(std::string& note);
  /// Hands the runtime's voices of this frame to the mixer (game thread, after the tick),
  /// placed around `listener` at the `levels` of their buses.
  void update(const AudioState& audio, const ListenerPose& listener = {},
              const MixLevels& levels = {});
  /// Holds the sound where it is (the game is held behind a full-screen ad), fading it out
  /// and back in, or lets it go on.
  void setPaused(bool paused);
  bool active() const { return device_ != 0; }
  std::size_t voicesPlaying() const { return lastVoices_; }
  ClipBank& clips() { return bank_; }

 private:
  static void callback(void* self, std::uint8_t* stream, int bytes);
  std::uint32_t device_ = 0;
  bool initialized_ = false;
  Mixer mixer_;
  ClipBank bank_;
  std::size_t lastVoices_ = 0;
  bool paused_ = false;
};

}  // namespace quarry::frontend
