// SPDX-License-Identifier: MIT
#include "frontend/audio_out_sdl.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "frontend/synth.h"
#include "runtime/audio/audio_state.h"

namespace quarry::frontend {

AudioOutSdl::~AudioOutSdl() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (initialized_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

#ifndef __EMSCRIPTEN__
/// Sound cards the kernel shows (ALSA prints a page of errors when asked without one).
bool soundCards() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec))
    if (e.path().filename().string().rfind("pcm", 0) == 0) return true;
  return false;
}
#endif

}  // namespace

bool AudioOutSdl::open(std::string& note) {
  // A sound server first; the card directly only when there is one; else silence.
  std::vector<std::string> drivers;
  if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen && *chosen) {
    drivers.push_back(chosen);
  } else {
#ifdef __EMSCRIPTEN__
    drivers = {"emscripten"};  // the page's Web Audio
#else
    drivers = {"pipewire", "pulseaudio"};
    if (soundCards()) drivers.push_back("alsa");
#endif
  }
  for (const auto& d : drivers) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, d.c_str());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      initialized_ = true;
      break;
    }
  }
  if (!initialized_) {
    note = "no audio device; the game runs silent";
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioOutSdl::callback;
  want.userdata = this;
  // No allowed changes: SDL converts to whatever the device wants behind the callback.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    note = std::string("no audio device (") + SDL_GetError() + "); the game runs silent";
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutSdl::update(const AudioState& audio, const ListenerPose& listener,
                         const MixLevels& levels) {
  const auto voices = bank_.voicesOf(audio, listener, levels);  // synthesizes outside the lock
  lastVoices_ = voices.size();
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_.setVoices(voices);
  mixer_.setEcho(audio.echo());
  SDL_UnlockAudioDevice(device_);
}

void AudioOutSdl::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (!device_) return;
  // The mix fades out and stands still; the device keeps pulling (silence) meanwhile.
  SDL_LockAudioDevice(device_);
  mixer_.setHeld(paused);
  SDL_UnlockAudioDevice(device_);
}

void AudioOutSdl::callback(void* self, std::uint8_t* stream, int bytes) {
  auto* out = static_cast<AudioOutSdl*>(self);
  out->mixer_.mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace quarry::frontend
