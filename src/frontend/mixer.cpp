// SPDX-License-Identifier: MIT
#include "frontend/mixer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "frontend/synth.h"
#include "runtime/audio/audio_state.h"
#include "runtime/core/digest.h"

namespace quarry::frontend {

void Mixer::setVoices(const std::vector<MixVoice>& voices, float listenerVolume) {
  std::vector<Playing> next;
  next.reserve(voices.size());
  for (const MixVoice& v : voices) {
    if (!v.samples || v.samples->empty()) continue;
    auto it = std::find_if(playing_.begin(), playing_.end(),
                           [&](const Playing& p) { return p.voice.id == v.id; });
    if (it != playing_.end()) {
      Playing p = *it;
      p.voice.volume = v.volume;
      p.voice.loop = v.loop;
      p.voice.paused = v.paused;
      p.voice.samples = v.samples;
      next.push_back(std::move(p));
    } else {
      std::size_t cursor = static_cast<std::size_t>(std::max(0.0, v.offsetSeconds) * kSampleRate);
      if (v.loop) cursor %= v.samples->size();
      if (cursor >= v.samples->size()) continue;  // already over
      next.push_back({v, cursor});
    }
  }
  playing_ = std::move(next);
  listener_ = std::clamp(listenerVolume, 0.0f, 1.0f);
}

void Mixer::mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  for (Playing& p : playing_) {
    if (p.voice.paused) continue;
    const auto& s = *p.voice.samples;
    for (int i = 0; i < frames; ++i) {
      if (p.cursor >= s.size()) {
        if (!p.voice.loop) break;
        p.cursor = 0;
      }
      out[i] += static_cast<float>(s[p.cursor++]) * kSampleUnit * p.voice.volume;
    }
  }
  playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                [](const Playing& p) {
                                  return !p.voice.loop && p.cursor >= p.voice.samples->size();
                                }),
                 playing_.end());
  // Listener volume glides over the buffer; a soft limiter keeps many voices from clipping.
  const float from = appliedListener_, to = listener_;
  for (int i = 0; i < frames; ++i) {
    const float g = from + (to - from) * (static_cast<float>(i + 1) / static_cast<float>(frames));
    const float v = out[i] * g;
    out[i] = v / (1.0f + std::fabs(v) * 0.25f);
  }
  appliedListener_ = to;
}

Samples toSamples(const std::vector<float>& samples) {
  auto out = std::make_shared<std::vector<std::int16_t>>(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    (*out)[i] =
        static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

namespace {

/// What a cached sound depends on besides its recipe: this build of the game (its size and
/// modification time), whose synthesis made it.
std::string executableIdentity() {
#ifdef __EMSCRIPTEN__
  // A WebAssembly module has no executable file of its own (under node /proc/self/exe is
  // node's): its sounds are made at each start, never kept.
  return {};
#else
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const auto size = std::filesystem::file_size(exe, ec);
  const auto time = std::filesystem::last_write_time(exe, ec);
  if (ec) return {};
  return exe.string() + "|" + std::to_string(size) + "|" +
         std::to_string(time.time_since_epoch().count());
#endif
}

}  // namespace

Samples ClipBank::make(const AudioClip& clip, bool& known) const {
  known = true;
  std::filesystem::path file;
  if (!cacheFolder_.empty()) {
    static const std::string build = executableIdentity();
    // A sound of an unknown recipe is not kept: its beep is made again, and reported.
    if (!build.empty() && std::find(synthRecipes().begin(), synthRecipes().end(), clip.synth) !=
                              synthRecipes().end()) {
      Digest d;
      d.add(build).add("|").add(clip.synth).add("|").add(std::to_string(clip.length)).add("|");
      d.add(std::to_string(kSampleRate));
      file = cacheFolder_ / "sounds" / (d.hex() + ".s16");
      std::ifstream in(file, std::ios::binary);
      std::error_code ec;
      const auto bytes = in ? std::filesystem::file_size(file, ec) : 0;
      if (in && !ec && bytes > 0 && bytes % sizeof(std::int16_t) == 0) {
        auto samples = std::make_shared<std::vector<std::int16_t>>(bytes / sizeof(std::int16_t));
        if (in.read(reinterpret_cast<char*>(samples->data()), static_cast<std::streamsize>(bytes)))
          return samples;
      }
    }
  }
  Samples s = toSamples(synthesize(clip.synth, clip.length, &known));
  if (!file.empty()) {
    // Written whole under another name, then renamed: a reader never sees half a sound.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const auto part = file.string() + ".part" + std::to_string(::getpid());
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(s->data()),
                static_cast<std::streamsize>(s->size() * sizeof(std::int16_t)));
      if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
  }
  return s;
}

ClipBank::~ClipBank() {
  waitForBackground();
}

std::string ClipBank::keyOf(const AudioClip& clip) {
  return clip.synth + "/" + std::to_string(clip.length);
}

void ClipBank::add(const std::string& key, const std::string& recipe, Samples samples, bool known) {
  std::lock_guard lock(mutex_);
  if (!known) unknown_.push_back(recipe);
  clips_.emplace(key, std::move(samples));
  making_.erase(key);
}

void ClipBank::makeInBackground(std::vector<AudioClip> clips) {
  if (worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    for (auto it = clips.begin(); it != clips.end();)
      if (clips_.count(keyOf(*it)) || !making_.insert(keyOf(*it)).second)
        it = clips.erase(it);
      else
        ++it;
  }
  auto make = [this, clips = std::move(clips)] {
    for (const AudioClip& c : clips) {
      bool known = true;
      Samples s = this->make(c, known);
      add(keyOf(c), c.synth, std::move(s), known);
    }
  };
#ifdef __EMSCRIPTEN__
  make();  // the web build has no threads: the clips are made now, before the first frame
#else
  worker_ = std::thread(std::move(make));
#endif
}

void ClipBank::waitForBackground() {
  if (worker_.joinable()) worker_.join();
}

Samples ClipBank::samplesFor(const AudioClip& clip) {
  const std::string key = keyOf(clip);
  {
    std::lock_guard lock(mutex_);
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    if (making_.count(key)) return nullptr;
  }
  bool known = true;
  Samples s = make(clip, known);
  add(key, clip.synth, s, known);
  return s;
}

std::size_t ClipBank::size() const {
  std::lock_guard lock(mutex_);
  return clips_.size();
}

std::vector<std::string> ClipBank::unknownRecipes() const {
  std::lock_guard lock(mutex_);
  return unknown_;
}

std::vector<MixVoice> ClipBank::voicesOf(const AudioState& audio, float musicVolume) {
  std::vector<MixVoice> out;
  out.reserve(audio.voices().size());
  for (const auto& v : audio.voices()) {
    if (!v.clip) continue;
    Samples samples = samplesFor(*v.clip);
    if (!samples) continue;  // still being made: it joins at its place once it is
    const TimeUnits at = v.paused ? v.pausedAt : audio.now();
    const float volume = v.volume * (v.music ? std::clamp(musicVolume, 0.0f, 1.0f) : 1.0f);
    out.push_back({v.id, std::move(samples), toSeconds(at - v.start), volume, v.loop, v.paused});
  }
  return out;
}

}  // namespace quarry::frontend
